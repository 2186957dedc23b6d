/*
 * Turns small CSV tables and line-based text files into records and maps, and checks what each
 * reader accepts and rejects. A lookup goes from a name, through the index in ConfigCsv.txt, to a
 * CSV path, and its rows from the third on fill the fields registered by Reflect. The finished
 * table is then kept in a static dictionary under the requested name. Since that dictionary and
 * the resource manager outlive a test, the table fixture clears both before and after. The last
 * tests drive the sectioned and flat parsers directly and through the caching factory.
 */
#include <clocale>
#include <locale>
#include <string>
#include <vector>

#include "config/CharacterStatusConfigurationReader.h"
#include "config/ConfigurationReaderFactory.h"
#include "config/GameConfigDataBase.h"
#include "config/ResourceManager.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "support/SceneTest.h"

namespace {

// Overrides no file name, so a lookup without a name reads the table that the index lists as
// StateRow. Its four fields cover the conversions under test: 32-bit integer, text, float and
// 64-bit integer.
class StateRow : public GameConfigDataBase {
public:
    int id = 0;
    std::string name;
    float speed = 0;
    int64_t big = 0;
    static void Reflect(engine::Fields<StateRow>& f) {
        f.Field("id", &StateRow::id).Field("name", &StateRow::name).Field("speed", &StateRow::speed).Field("big", &StateRow::big);
    }
};
ENGINE_REGISTER_RECORD(StateRow, "Test.StateRow");

class OtherRow : public GameConfigDataBase {
public:
    std::string key;
    // Sends requests without a name to the index entry Rows, although the class is called
    // OtherRow.
    std::string getFilePath() override { return "Rows"; }
    static void Reflect(engine::Fields<OtherRow>& f) { f.Field("key", &OtherRow::key); }
};
ENGINE_REGISTER_RECORD(OtherRow, "Test.OtherRow");

class ConfigTablesTest : public SceneTest {
protected:
    // The static state is cleared before the index is written, so an index or table kept by an
    // earlier test cannot answer for this one. The entry Missing is left out of the index on
    // purpose, because FailuresLeaveNoTable asks for it.
    ConfigTablesTest() {
        ResourceManager::Reset();
        GameConfigDataBase::ClearAll();
        assets.Write("streaming/ConfigCsv.txt",
                     "StateRow = tables/StateRow\nRows = tables/Rows\nBad = tables/Bad\nShort = tables/Short\n"
                     "Dup = tables/Dup\nNoField = tables/NoField\n");
    }
    ~ConfigTablesTest() override {
        ResourceManager::Reset();
        GameConfigDataBase::ClearAll();
    }
    TempAssets assets;
};

TEST_F(ConfigTablesTest, RowsFromTheThirdBecomeRecordsByTheirIdText) {
    // Line one names the columns and line two is skipped unread, which is why it may hold text
    // that no number field could take. 9000000000 does not fit in 32 bits, so it shows that big is
    // read at full width.
    assets.Write("tables/StateRow.csv", "id,name,speed,big\nint,text,not a number,x\n7,Chase,1.5,9000000000\n8,Idle,oops,1\n");
    auto seven = GameConfigDataBase::GetConfigData<StateRow>("7");
    EXPECT_EQ(seven->name, "Chase");
    EXPECT_FLOAT_EQ(seven->speed, 1.5f);
    EXPECT_EQ(seven->big, 9000000000LL);
    EXPECT_FLOAT_EQ(GameConfigDataBase::GetConfigData<StateRow>("8")->speed, 0);
    // The second lookup must give the very same record, which shows that the table is kept and not
    // read again.
    EXPECT_EQ(GameConfigDataBase::GetConfigData<StateRow>("7"), seven);
    try {
        // Keys are compared as text. The cell holds 7, so 07 finds nothing even though both would
        // read as the same integer.
        GameConfigDataBase::GetConfigData<StateRow>("07");
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_EQ(std::string(e.what()), "no this config");
    }
    EXPECT_EQ(GameConfigDataBase::GetConfigDatas<StateRow>().size(), 2u);
}

TEST_F(ConfigTablesTest, FloatsReadWithAPointWhateverTheLocale) {
    // Copied into a string because a later setlocale call may overwrite the buffer that the
    // returned pointer refers to.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    assets.Write("tables/StateRow.csv", "id,speed\n-\n1,2.25\n");
    EXPECT_FLOAT_EQ(GameConfigDataBase::GetConfigData<StateRow>("1")->speed, 2.25f);
    std::setlocale(LC_NUMERIC, before.c_str());
}

// A decimal comma, as some device locales have.
struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST_F(ConfigTablesTest, NumberCellsAreWholeNumbersOrZeroForFloats) {
    // Each case rewrites the same path, so the index, the engine's resource cache and the parsed
    // tables are all dropped first. With one of them kept, a case could be judged on the rows of
    // the case before it.
    const auto table = [&](const std::string& csv) {
        ResourceManager::Reset();
        engine::Resources::ClearCache();
        GameConfigDataBase::ClearAll();
        assets.Write("tables/StateRow.csv", csv);
    };
    // The new locale takes ownership of the facet and deletes it with its last reference, so no
    // delete is needed here. The call returns the previous global locale, which is put back after
    // the float cases.
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    struct Case {
        std::string speed;
        float expected;
    };
    // Beyond the float range a cell has no float value, so it reads as 0 like any other text.
    const std::vector<Case> floats = {{"2.5", 2.5f}, {" -0.25 ", -0.25f}, {"1e39", 0}, {"-1e39", 0},
                                      {"3e38", 3e38f}, {"2,5", 0}, {"1.5x", 0}};
    for (size_t i = 0; i < floats.size(); ++i) {
        // The cell is quoted so that 2,5 stays one cell. Unquoted, the comma would split it and
        // speed would read as 2. Quoted, the whole text 2,5 is not a number with a point, so speed
        // is 0 even while the global locale uses a decimal comma.
        table("id,speed\n-\n1,\"" + floats[i].speed + "\"\n");
        EXPECT_FLOAT_EQ(GameConfigDataBase::GetConfigData<StateRow>("1")->speed, floats[i].expected)
            << floats[i].speed;
    }
    std::locale::global(before);
    const std::vector<std::pair<std::string, bool>> ids = {{"+7", true}, {" 12 ", true}, {"-3", true},
                                                           {"+-5", false}, {"--5", false}, {"1.0", false},
                                                           {"2147483648", false}};
    // Unlike a float, an integer cell that cannot be read throws instead of giving 0. One sign and
    // outer spaces are accepted, two signs or a decimal point are not, and 2147483648 is one more
    // than a 32-bit int can hold.
    for (const auto& [id, reads] : ids) {
        table("id\n-\n" + id + "\n");
        if (reads) EXPECT_NO_THROW(GameConfigDataBase::GetConfigDatas<StateRow>()) << id;
        else EXPECT_THROW(GameConfigDataBase::GetConfigDatas<StateRow>(), std::runtime_error) << id;
    }
}

TEST_F(ConfigTablesTest, AShortRowGivesEmptyTextButFailsAnIntegerCell) {
    // The row has one cell for two columns: name gets "only" and id gets empty text, which is no
    // integer. The whole table is then refused, and no entry for Short stays behind.
    assets.Write("tables/Short.csv", "name,id\n-\nonly\n");
    EXPECT_THROW(GameConfigDataBase::GetConfigDatas<StateRow>(std::string("Short")), std::runtime_error);
    EXPECT_EQ(GameConfigDataBase::dataDic.count("Short"), 0u);
    // The third line is blank but still counts as a row with one empty cell. It becomes a record
    // whose key is empty text, hence two records and not one.
    assets.Write("tables/Rows.csv", "key\n-\n\nb\n");
    auto rows = GameConfigDataBase::GetConfigDatas<OtherRow>(std::string("Rows"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->key, "");
}

TEST_F(ConfigTablesTest, FailuresLeaveNoTable) {
    // The failures come from different stages: a repeated key, a column with no registered field,
    // a quote that never closes, and a name the index does not list. Callers see a runtime_error
    // for each.
    assets.Write("tables/Dup.csv", "id\n-\n1\n1\n");
    assets.Write("tables/NoField.csv", "id,wings\n-\n1,2\n");
    assets.Write("tables/Bad.csv", "id\n-\n\"1\n");
    EXPECT_THROW(GameConfigDataBase::GetConfigDatas<StateRow>(std::string("Dup")), std::runtime_error);
    EXPECT_THROW(GameConfigDataBase::GetConfigDatas<StateRow>(std::string("NoField")), std::runtime_error);
    EXPECT_THROW(GameConfigDataBase::GetConfigDatas<StateRow>(std::string("Bad")), std::runtime_error);
    EXPECT_THROW(GameConfigDataBase::GetConfigDatas<StateRow>(std::string("Missing")), std::runtime_error);
    EXPECT_TRUE(GameConfigDataBase::dataDic.empty());
    // Each request reads again and fails the same way.
    EXPECT_THROW(GameConfigDataBase::GetConfigDatas<StateRow>(std::string("Dup")), std::runtime_error);
    EXPECT_TRUE(GameConfigDataBase::dataDic.empty());
}

TEST_F(ConfigTablesTest, TwoTypesOnOneFileShareItsTableAndTheSecondFailsToCast) {
    assets.Write("tables/Rows.csv", "key\n-\na\n");
    // This files the table under Rows with OtherRow records. The later StateRow request finds that
    // table by name and does not read the file again, so it fails when the records are cast.
    GameConfigDataBase::ReadConfigData<OtherRow>();
    EXPECT_EQ(GameConfigDataBase::GetConfigData<OtherRow>("a", std::string("Rows"))->key, "a");
    EXPECT_THROW(GameConfigDataBase::GetConfigData<StateRow>("a", std::string("Rows")), std::runtime_error);
}

class ConfigReaderTest : public SceneTest {
protected:
    TempAssets assets;
};

using Sections = std::map<std::string, std::map<std::string, std::string>>;

TEST_F(ConfigReaderTest, SectionedLines) {
    Common::SectionedConfigurationParser p;
    // Outer spaces are trimmed, but those around the arrow stay in the key and value. The blank
    // line is skipped. A line that starts with a bracket loses its first and last characters, so
    // "[Idle" opens section Idl. Of a>b>c only the first two parts are used.
    for (const char* line : {"  [Idle]  ", "  Attack>Chase  ", "Attack > Chase", "", "[Idle", "a>b>c"}) p.BuildMap(line);
    EXPECT_EQ(p.Map.at("Idle").at("Attack"), "Chase");
    EXPECT_EQ(p.Map.at("Idle").at("Attack "), " Chase");
    EXPECT_EQ(p.Map.at("Idl").at("a"), "b");
}

TEST_F(ConfigReaderTest, SectionedFaults) {
    struct Case {
        std::vector<std::string> lines;
    };
    // In order: an entry before any section, a line without an arrow, a repeated section, a
    // repeated key, and a bracket alone.
    const std::vector<Case> cases = {
        {{"Attack>Chase"}}, {{"[A]", "no arrow"}}, {{"[A]", "[A]"}}, {{"[A]", "k>1", "k>2"}}, {{"["}},
    };
    for (const Case& c : cases) {
        Common::SectionedConfigurationParser p;
        EXPECT_THROW(
            for (const auto& line : c.lines) p.BuildMap(line), Common::ConfigurationError)
            << c.lines.back();
    }
}

TEST_F(ConfigReaderTest, FlatFilesAndTheFactoryCache) {
    using Flat = std::map<std::string, std::string>;
    using Factory = Common::ConfigurationReaderFactory<Flat, Common::CharacterStatusConfigurationReader<Flat>>;
    assets.Write("streaming/Hero.txt", "hp=10\nspeed=2=ignored\n");
    const Flat& first = Factory::GetMap("/Hero.txt");
    EXPECT_EQ(first.at("hp"), "10");
    EXPECT_EQ(first.at("speed"), "2");
    // The map was cached on first use, so new file contents go unnoticed and the reference taken
    // earlier still points to the live map.
    assets.Write("streaming/Hero.txt", "hp=99\n");
    EXPECT_EQ(&Factory::GetMap("/Hero.txt"), &first);
    EXPECT_EQ(Factory::GetMap("/Hero.txt").at("hp"), "10");

    // The flat parser rejects a blank line, where the sectioned one skips it. A failed read is not
    // cached, so the same name succeeds once the file is rewritten.
    assets.Write("streaming/Gap.txt", "a=1\n\nb=2\n");
    EXPECT_THROW(Factory::GetMap("/Gap.txt"), Common::ConfigurationError);
    assets.Write("streaming/Gap.txt", "a=1\nb=2\n");
    EXPECT_EQ(Factory::GetMap("/Gap.txt").size(), 2u);
    assets.Write("streaming/Twice.txt", "a=1\na=2");
    EXPECT_THROW(Factory::GetMap("/Twice.txt"), Common::ConfigurationError);

    EXPECT_THROW(Factory::GetMap("/Nope.txt"), Common::ConfigurationError);
    EXPECT_TRUE(log->Contains("/Nope.txt文件不存在", engine::LogLevel::Info));

    using SectionFactory = Common::ConfigurationReaderFactory<Sections, Common::SectionedConfigurationReader>;
    assets.Write("streaming/AI.txt", "[Idle]\nAttack>Chase\n");
    EXPECT_EQ(SectionFactory::GetMap("/AI.txt").at("Idle").at("Attack"), "Chase");
}

}  // namespace
