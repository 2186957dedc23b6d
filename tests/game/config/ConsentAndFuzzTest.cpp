/*
 * Checks how a stored true-or-false flag is loaded and saved as JSON, then feeds random text to
 * the configuration readers. Loading gives a record of its own when the file is readable, and
 * otherwise one shared default, so the tests compare records by identity to tell which path was
 * taken. A broken file also leaves a warning with its reason and is not overwritten. The random
 * test accepts the readers' own error types and nothing else.
 */
#include <filesystem>
#include <random>
#include <string>

#include "config/ConfigurationReader.h"
#include "config/CsvReaderByString.h"
#include "config/ResourceManager.h"
#include "config/shenchadata.h"
#include "engine/core/Files.h"
#include "support/SceneTest.h"

namespace {

class ConsentTest : public SceneTest {
protected:
    // The file lies in the persistent data folder, not among temporary assets, so it is removed
    // before and after each test.
    ConsentTest() {
        ResourceManager::Reset();
        std::filesystem::remove(shenchadata::GetFilePath());
    }
    ~ConsentTest() override {
        std::filesystem::remove(shenchadata::GetFilePath());
        ResourceManager::Reset();
    }
};

TEST_F(ConsentTest, NoFileGivesTheSharedDefaultAndAcceptIsStored) {
    EXPECT_EQ(shenchadata::GetFilePath(), engine::Paths::Join(engine::Paths::PersistentData(), "shenchadata.json"));
    auto first = shenchadata::LoadData();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->tongyi);
    EXPECT_EQ(shenchadata::LoadData(), first);
    first->tongyi = true;
    first->SaveData();
    EXPECT_EQ(engine::Files::ReadAll(shenchadata::GetFilePath()).value_or(""), R"({"tongyi":true})");
    auto next = shenchadata::LoadData();
    EXPECT_NE(next, first);
    EXPECT_TRUE(next->tongyi);
    // The first record is the shared default itself, so its flag is set back. Otherwise a later
    // load that falls back to it could report acceptance with no file present.
    first->tongyi = false;
}

TEST_F(ConsentTest, FileContents) {
    // An absent member reads as false, unknown members are ignored, and spacing does not matter.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"{}", false}, {R"({"tongyi":true,"other":1})", true}, {R"( {"tongyi" : true} )", true}};
    for (const auto& [text, flag] : cases) {
        engine::Files::WriteAtomic(shenchadata::GetFilePath(), text);
        auto record = shenchadata::LoadData();
        ASSERT_TRUE(record) << text;
        EXPECT_EQ(record->tongyi, flag) << text;
    }
}

TEST_F(ConsentTest, ABrokenFileAsksAgainWithAWarningAndIsKept) {
    // Each file and the reason the warning gives; all are treated as absent: the shared default.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"tongyi\": tru", "not valid JSON"},
        {"[true]", "not a JSON object"},
        {"", "not valid JSON"},
        {"1", "not a JSON object"},
        {R"({"tongyi": "yes"})", "tongyi is string, not true or false"},
        {R"({"tongyi": 1})", "tongyi is number, not true or false"},
        {R"({"tongyi": {}})", "tongyi is object, not true or false"},
        {R"({"tongyi": null})", "tongyi is null, not true or false"},
        {std::string(20000, '[') + std::string(20000, ']'), "nest deeper"},
        {"{\"tongyi\":true" + std::string(shenchadata::kMaxFileSize, ' ') + "}", "too large"},
    };
    // Loaded by name up front, so each case can prove that it got this very record and not just an
    // equal one.
    const auto fallback = ResourceManager::Load<shenchadata>("shenchadata");
    for (const auto& [text, reason] : cases) {
        // Cleared for each case, since a warning left by the previous one would satisfy the checks
        // below.
        log->entries.clear();
        engine::Files::WriteAtomic(shenchadata::GetFilePath(), text);
        auto record = shenchadata::LoadData();
        EXPECT_EQ(record, fallback) << text.substr(0, 40);
        EXPECT_TRUE(log->Contains("asking again", engine::LogLevel::Warning)) << text.substr(0, 40);
        EXPECT_TRUE(log->Contains(reason)) << text.substr(0, 40) << " should say " << reason;
        // The substitute "gone" keeps the empty-text case meaningful: an unreadable file would
        // otherwise look the same as an empty one.
        EXPECT_EQ(engine::Files::ReadAll(shenchadata::GetFilePath()).value_or("gone"), text);
    }
}

TEST_F(ConsentTest, AFolderInThePlaceOfTheFileIsReportedAsOne) {
    std::filesystem::create_directories(shenchadata::GetFilePath());
    auto record = shenchadata::LoadData();
    // The folder is removed before the assertions, because a failing ASSERT_TRUE leaves the test
    // at once.
    std::filesystem::remove(shenchadata::GetFilePath());
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->tongyi);
    EXPECT_TRUE(log->Contains("asking again (is a directory)", engine::LogLevel::Warning));
    EXPECT_FALSE(log->Contains("unexpected end of input"));
}

// Random bytes, biased toward the characters the grammars care about.
std::string RandomText(std::mt19937& rng, size_t maxLength) {
    static const std::string special = "\",=[]>\r\n \t";
    std::uniform_int_distribution<size_t> length(0, maxLength);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string s(length(rng), '\0');
    for (char& c : s) {
        const int b = byte(rng);
        // About half the characters come from the ten special ones: a draw of 23 gives index 3,
        // the opening bracket. Draws from 128 up are kept as raw non-ASCII bytes.
        c = b < 128 ? special[static_cast<size_t>(b) % special.size()] : static_cast<char>(b);
    }
    return s;
}

TEST(ReaderFuzzTest, RandomBytesGiveErrorsOnly) {
    // The fixed seed makes a failing text come up again on the next run with the same standard
    // library.
    std::mt19937 rng(20240305);
    for (int i = 0; i < 3000; ++i) {
        // Every tenth text may reach 4000 bytes, the others 120.
        const std::string text = RandomText(rng, i % 10 == 0 ? 4000 : 120);
        try {
            CsvReaderByString csv(text);
            for (int r = 1; r <= csv.RowCount(); ++r)
                for (int c = 1; c <= csv.ColCount(); ++c) (void)csv(r, c);
        } catch (const CsvError&) {
        }
        (void)ResourceManager::ParseIndex(text);
        Common::SectionedConfigurationParser sections;
        Common::FlatConfigurationParser flat;
        try {
            // Each parser has its own try block, so an error in one does not keep the other from
            // seeing the text. ParseIndex above has none, because it must accept any text.
            ResourceManager::Reader(text, [&](const std::string& line) { sections.BuildMap(line); });
        } catch (const Common::ConfigurationError&) {
        }
        try {
            ResourceManager::Reader(text, [&](const std::string& line) { flat.BuildMap(line); });
        } catch (const Common::ConfigurationError&) {
        }
    }
}

}  // namespace
