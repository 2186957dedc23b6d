/*
 * Follows a resource name from index text to a path and on to a loaded object. Three index files
 * are read in the order ConfigMap, ConfigAssets, ConfigCsv, and a load looks up the name there
 * before it reads the asset. Loaded objects are cached by name in static state, so the fixture
 * resets the manager on both sides of each test. Much of the behaviour shows only in the log,
 * whose exact messages are part of what is checked.
 */
#include <string>
#include <vector>

#include "config/ResourceManager.h"
#include "engine/core/Reflection.h"
#include "support/SceneTest.h"

namespace {

// The smallest registered record. The type member in the JSON assets below must match its
// registered name.
struct Flag {
    bool on = false;
    static void Reflect(engine::Fields<Flag>& f) { f.Field("on", &Flag::on); }
};
ENGINE_REGISTER_RECORD(Flag, "Test.Flag");

class ResourceManagerTest : public SceneTest {
protected:
    ResourceManagerTest() { ResourceManager::Reset(); }
    ~ResourceManagerTest() override { ResourceManager::Reset(); }
    TempAssets assets;
};

TEST(ResourceIndexTest, LinesParseWithTrimmingAndExactlyOneEquals) {
    // Only lines with exactly one equals sign count, which drops a=b=c, the comment and the blank
    // line. An empty name or an empty path is still an entry. Within one text the later Coin line
    // wins, and names are case-sensitive, which leaves four entries.
    const auto index = ResourceManager::ParseIndex(
        "Coin   =   Items/Coin \r\n"
        "a=b=c\n"
        "Door=\r"
        "=root\n"
        "# a comment\n"
        "\n"
        "Coin = Items/Coin2\n"
        "coin = lower");
    EXPECT_EQ(index.at("Coin"), "Items/Coin2");
    EXPECT_EQ(index.at("coin"), "lower");
    EXPECT_EQ(index.count("a"), 0u);
    EXPECT_EQ(index.at("Door"), "");
    EXPECT_EQ(index.at(""), "root");
    EXPECT_EQ(index.size(), 4u);
}

TEST(ResourceIndexTest, ReaderSplitsOnEveryLineEnd) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // A carriage return followed by a line feed is one line end, but the reverse order is two, so
    // the last case has an empty line in the middle. A final line end does not add an empty line.
    const std::vector<Case> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"\n\n", {"", ""}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        ResourceManager::Reader(c.text, [&](const std::string& line) { got.push_back(line); });
        EXPECT_EQ(got, c.lines) << "text: " << c.text;
    }
}

TEST_F(ResourceManagerTest, TheFirstFileThatListsANameWins) {
    assets.Write("streaming/ConfigMap.txt", "Thing = a/first\n");
    assets.Write("streaming/ConfigCsv.txt", "Thing = b/second\nOther = b/other\n");
    // Between files the earlier one wins, the opposite of repeated names within one file. Other is
    // found only because the search goes on past the absent ConfigAssets.txt.
    EXPECT_EQ(ResourceManager::PathOf("Thing"), "a/first");
    EXPECT_EQ(ResourceManager::PathOf("Other"), "b/other");
    // The middle file is missing: logged and skipped.
    EXPECT_TRUE(log->Contains("[ResourceManager] 加载配置文件失败：/ConfigAssets.txt\n错误信息：", engine::LogLevel::Error));
    EXPECT_TRUE(log->Contains("[ResourceManager] 无法加载配置文件：/ConfigAssets.txt", engine::LogLevel::Error));
    EXPECT_TRUE(log->Contains("[ResourceManager] 成功加载配置文件：/ConfigMap.txt", engine::LogLevel::Info));
    EXPECT_TRUE(log->Contains("[ResourceManager] 成功读取配置文件：/ConfigCsv.txt", engine::LogLevel::Info));
    EXPECT_TRUE(log->Contains("[ResourceManager] Android 平台，读取文件：" + assets.root() + "/streaming/ConfigMap.txt"));
}

TEST_F(ResourceManagerTest, AnEmptyIndexFileCountsAsUnloaded) {
    assets.Write("streaming/ConfigMap.txt", "");
    EXPECT_FALSE(ResourceManager::PathOf("x"));
    EXPECT_TRUE(log->Contains("[ResourceManager] 无法加载配置文件：/ConfigMap.txt", engine::LogLevel::Error));
}

TEST_F(ResourceManagerTest, LoadsEachKindOnceAndAnswersACachedNameOfAnotherTypeWithNone) {
    // Index paths carry no extension. The requested type decides what is read: .asset.json for a
    // record, .csv for text and .object.json for an object template.
    assets.Write("streaming/ConfigAssets.txt", "Flag = data/Flag\nTable = tables/T\nBox = Items/Box\n");
    assets.Write("data/Flag.asset.json", R"({"type": "Test.Flag", "on": true})");
    assets.Write("tables/T.csv", "a,b\n");
    assets.Write("Items/Box.object.json", R"({"name": "Box"})");
    auto flag = ResourceManager::Load<Flag>("Flag");
    ASSERT_TRUE(flag);
    EXPECT_TRUE(flag->on);
    EXPECT_TRUE(log->Contains("[ResourceManager] 尝试加载资源：Flag，路径：data/Flag", engine::LogLevel::Info));
    EXPECT_TRUE(log->Contains("[ResourceManager] 成功加载资源：Flag", engine::LogLevel::Info));
    EXPECT_EQ(ResourceManager::Load<Flag>("Flag"), flag);
    EXPECT_TRUE(log->Contains("[ResourceManager] 从缓存中加载资源：Flag"));
    // Emptied so that the cache message checked next can only come from the request with the other
    // type. The cache is searched by name alone, and a cached object of a different type gives
    // null instead of a fresh load.
    log->entries.clear();
    EXPECT_EQ(ResourceManager::Load<engine::TextAsset>("Flag"), nullptr);
    EXPECT_TRUE(log->Contains("[ResourceManager] 从缓存中加载资源：Flag", engine::LogLevel::Info));
    ASSERT_TRUE(ResourceManager::Load<engine::TextAsset>("Table"));
    EXPECT_EQ(ResourceManager::Load<engine::TextAsset>("Table")->text, "a,b\n");
    ASSERT_TRUE(ResourceManager::Load<engine::ObjectTemplate>("Box"));
    EXPECT_EQ(ResourceManager::Load<engine::ObjectTemplate>("Box")->name(), "Box");
}

TEST_F(ResourceManagerTest, AFailedLoadIsRetriedAndAnUnknownNameIsNotFound) {
    assets.Write("streaming/ConfigMap.txt", "Late = data/Late\n");
    // The index already lists Late, but its asset does not exist yet. The failure is not cached,
    // so the same call succeeds once the file is written.
    EXPECT_EQ(ResourceManager::Load<Flag>("Late"), nullptr);
    EXPECT_TRUE(log->Contains("[ResourceManager] 无法加载资源，路径：data/Late", engine::LogLevel::Error));
    assets.Write("data/Late.asset.json", R"({"type": "Test.Flag", "on": true})");
    auto late = ResourceManager::Load<Flag>("Late");
    ASSERT_TRUE(late);
    EXPECT_TRUE(late->on);
    // A name that no index lists is logged differently from a listed path that cannot be loaded,
    // which tells the two causes apart.
    EXPECT_EQ(ResourceManager::Load<Flag>("Nobody"), nullptr);
    EXPECT_TRUE(log->Contains("[ResourceManager] 未找到资源：Nobody", engine::LogLevel::Error));
}

}  // namespace
