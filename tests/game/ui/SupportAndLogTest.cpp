/*
 * Exercises the helpers around the UI framework: child lookup, random numbers, messages, resource
 * caching, the file log, JSON configuration and language text. Many cases write an asset or a
 * configuration, have the code load it, then check both the return value and what reached the log.
 * Static state and caches outlive a single step, so they are reset or reloaded before new file
 * contents can count.
 */
#include <set>
#include <string>
#include <vector>

#include "UIFrameworkFixture.h"
#include "engine/core/SceneObject.h"
#include "ui/ConfigManagerByJson.h"
#include "ui/HierarchyHelper.h"
#include "ui/LauguageMgr.h"
#include "ui/Log.h"
#include "ui/MessageCenter.h"
#include "ui/ResourcesMgr.h"

namespace {

using Quorvel::HierarchyHelper;
using Quorvel::Log;

TEST_F(UIFrameworkTest, FindTheChildPrefersADirectChildThenTheFirstBranch) {
    auto* root = scene->CreateObject("root");
    auto* first = scene->CreateObject("first", &root->transform());
    // This X sits two levels down in the branch that comes first, while the other X is a direct
    // child added later. A plain depth-first walk from root would return this one, so the lookup
    // has to try direct children before it descends.
    auto* deep =
        scene->CreateObject("X", &scene->CreateObject("mid", &first->transform())->transform());
    auto* second = scene->CreateObject("X", &root->transform());
    EXPECT_EQ(HierarchyHelper::FindTheChild(root, "X"), &second->transform());
    EXPECT_EQ(HierarchyHelper::FindTheChild(first, "X"), &deep->transform());
    // A name with a slash is followed as a path, here root to first to mid.
    EXPECT_EQ(HierarchyHelper::FindTheChild(root, "first/mid"),
              &deep->transform().parent()->sceneObject().transform());
    EXPECT_EQ(HierarchyHelper::FindTheChild(root, "nothing"), nullptr);
    EXPECT_EQ(HierarchyHelper::GetTheChildComponent<Quorvel::Test>(root, "nothing"), nullptr);
    // Re-adding a component replaces the old ones.
    auto* added = HierarchyHelper::AddTheChildComponent<Quorvel::Test>(root, "X");
    ASSERT_TRUE(added);
    EXPECT_EQ(HierarchyHelper::GetTheChildComponent<Quorvel::Test>(root, "X"), added);
    // The position must be non-zero beforehand, or the check for a zero local position after
    // reparenting would prove nothing.
    second->transform().SetLocalPosition({3, 4, 5});
    HierarchyHelper::AddChildToParent(&first->transform(), &second->transform());
    EXPECT_EQ(second->transform().parent(), &first->transform());
    EXPECT_EQ(second->transform().localPosition(), engine::Vec3(0, 0, 0));
}

TEST(UISupportTest, GetRandomCoversBothEndsWhicheverComesFirst) {
    std::set<int> seen;
    // The bounds are passed high first, and both ends are included, so 5 and 2 must yield exactly
    // 2, 3, 4 and 5. With 400 draws over four values, missing one by chance is practically
    // impossible.
    for (int i = 0; i < 400; ++i) seen.insert(HierarchyHelper::GetRandom(5, 2));
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4, 5}));
}

TEST(UISupportTest, MessagesReachTheListenersOfTheirTypeInOrder) {
    // Listeners are static and could remain from elsewhere, so the list is emptied first. It is
    // emptied again before the end because the lambdas hold a reference to the local vector.
    Quorvel::MessageCenter::RemoveAllMsgListener();
    std::vector<std::string> got;
    auto a = Quorvel::MessageCenter::AddMsgListener(
        "t", [&](const Quorvel::KeyValuesUpdate& kv) { got.push_back("a" + kv.Key()); });
    Quorvel::MessageCenter::AddMsgListener("t", [&](const Quorvel::KeyValuesUpdate& kv) {
        got.push_back("b" + std::to_string(std::any_cast<int>(kv.Values())));
    });
    // The value travels in a std::any, and the second listener's any_cast needs exactly an int.
    // The two listeners run in the order they were added, giving "ak" and then "b7".
    Quorvel::MessageCenter::SendMessage("t", Quorvel::KeyValuesUpdate("k", 7));
    Quorvel::MessageCenter::SendMessage("other", Quorvel::KeyValuesUpdate("k", 7));
    EXPECT_EQ(got, (std::vector<std::string>{"ak", "b7"}));
    Quorvel::MessageCenter::RemoveAllMsgListener();
    auto only = Quorvel::MessageCenter::AddMsgListener(
        "u", [&](const Quorvel::KeyValuesUpdate&) { got.push_back("u"); });
    Quorvel::MessageCenter::RemoveMsgListener("u", only);
    // By now the handle belongs to a listener that is already gone, and removing it again must be
    // harmless.
    Quorvel::MessageCenter::RemoveMsgListener("t", a);
    Quorvel::MessageCenter::SendMessage("u", Quorvel::KeyValuesUpdate("k", 1));
    EXPECT_EQ(got.size(), 2u);
}

TEST_F(UIFrameworkTest, ResourcesAreKeptOnlyWhenAskedTo) {
    assets.Write("Notes/a.txt", "one");
    auto* mgr = Quorvel::ResourcesMgr::GetInstance();
    auto first = mgr->LoadResource<engine::TextAsset>("Notes/a", false);
    ASSERT_TRUE(first);
    EXPECT_TRUE(mgr->ht.empty());
    auto kept = mgr->LoadResource<engine::TextAsset>("Notes/a", true);
    EXPECT_EQ(mgr->ht.size(), 1u);
    // The flag decides only whether a loaded resource is stored. A lookup with false still finds
    // the stored one, hence the same pointer as before.
    EXPECT_EQ(mgr->LoadResource<engine::TextAsset>("Notes/a", false), kept);
    EXPECT_EQ(mgr->LoadResource<engine::TextAsset>("Notes/none", true), nullptr);
    EXPECT_TRUE(log->Contains("/GetInstance()/TResource 提取的资源找不到，请检查。 path=Notes/none",
                              engine::LogLevel::Error));
    EXPECT_EQ(mgr->LoadAsset("Notes/none", false), nullptr);
    EXPECT_TRUE(log->Contains("/LoadAsset()/克隆资源不成功，请检查。 path=Notes/none",
                              engine::LogLevel::Error));
}

TEST_F(UIFrameworkTest, EachStateWritesItsLevels) {
    struct Case {
        const char* state;
        bool high, special, low;
    };
    // Each row lists which levels reach the file in that state. An empty or unknown state such as
    // "Verbose" writes nothing, just like "Stop".
    const std::vector<Case> cases = {
        {"Develop", true, true, true},  {"Speacial", true, true, false},
        {"Deploy", true, false, false}, {"Stop", false, false, false},
        {"", false, false, false},      {"Verbose", false, false, false}};
    for (const Case& c : cases) {
        // A buffer size of 1 puts each accepted line on disk at once, so the file can be read
        // right after the writes.
        Config(c.state, "1");
        // The log file is appended to across states, so without deleting it lines from the
        // previous row would satisfy the searches of this one.
        std::remove(Log::logPath().c_str());
        Log::Write("high", Log::Level::High);
        Log::Write("special", Log::Level::Special);
        // With no level given the line counts as the lowest one, which only Develop lets through.
        Log::Write("low");
        const std::string file = LogFile();
        EXPECT_EQ(file.find("@Important !!! ") != std::string::npos &&
                      file.find("|   high\r\n\n") != std::string::npos,
                  c.high)
            << c.state << "\n"
            << file;
        EXPECT_EQ(file.find("Warning ") != std::string::npos, c.special) << c.state;
        EXPECT_EQ(file.find("|   low") != std::string::npos, c.low) << c.state;
        EXPECT_EQ(Log::QueryLogBufferCount(), 0) << c.state;
    }
}

TEST_F(UIFrameworkTest, TheBufferFlushesEveryNthLine) {
    Config("Develop", "3");
    Log::Write("1");
    Log::Write("2");
    // Two lines are below the limit of 3, so they wait in memory and the file is still empty. The
    // third write flushes all three in order and leaves the count at 0.
    EXPECT_EQ(LogFile(), "");
    EXPECT_EQ(Log::QueryLogBufferCount(), 2);
    Log::Write("3");
    EXPECT_EQ(Log::QueryLogBufferCount(), 0);
    const std::string file = LogFile();
    EXPECT_LT(file.find("|   1\r\n\n"), file.find("|   2\r\n\n"));
    EXPECT_LT(file.find("|   2\r\n\n"), file.find("|   3\r\n\n"));
    // A match at position 0 means the file begins with the state name: a line of the lowest level
    // carries no marker in front.
    EXPECT_EQ(file.rfind("Develop|", 0), 0u);
    // Empty text and lines below the state's level never reach the buffer.
    Log::Write("");
    EXPECT_EQ(Log::QueryAllDateFromLogBuffer(), nullptr);
}

TEST_F(UIFrameworkTest, AFlushSizeBelowOneWritesLineByLine) {
    for (const char* size : {"0", "-4"}) {
        // Sizes of zero or less are raised to 1, and text that is not a number gives 1 as well.
        Config("Develop", size);
        EXPECT_EQ(Log::logBufferMaxNumber(), 1) << size;
        Log::Write(std::string("line") + size);
        EXPECT_NE(LogFile().find(std::string("line") + size), std::string::npos) << size;
    }
    Config("Develop", "many");
    EXPECT_EQ(Log::logBufferMaxNumber(), 1);
    // Config writes no capacity entry, so this is the value used when none is configured.
    EXPECT_EQ(Log::logMaxCapacity(), 2000);
}

TEST_F(UIFrameworkTest, BadConfigurationFilesAreUnreadableAndStopTheLog) {
    const std::string prefix =
        "Quorvel.ConfigManagerByJson/InitAndAnalysisJson()/Json Analysis Exception! ,please Check "
        "Json file Or Json file "
        "Path! Parameter JsonPath= ";
    // In order: a duplicate key, JSON cut off before its end, a missing ConfigInfo list, and a
    // value that is not a string. Each must make the reader throw.
    const std::vector<std::string> texts = {
        R"({"ConfigInfo": [{"Key": "LogState", "Value": "Develop"}, {"Key": "LogState", "Value": "Deploy"}]})",
        R"({"ConfigInfo": [{"Key": "LogState", "Value": "Develop"})",
        R"({"Config": []})",
        R"({"ConfigInfo": [{"Key": "LogState", "Value": 3}]})",
    };
    for (const std::string& text : texts) {
        assets.Write("UI/SysConfigInfo.json", text);
        // Both caches are dropped, since otherwise the text of an earlier round could be served
        // instead of the one just written.
        ResourceManager::Reset();
        engine::Resources::ClearCache();
        try {
            Quorvel::ConfigManagerByJson reader("SysConfigInfo");
            ADD_FAILURE() << "read " << text;
        } catch (const Quorvel::JsonAnalysisException& e) {
            EXPECT_EQ(e.what(), prefix + "SysConfigInfo");
        }
        // The log reads the same broken file, but it must swallow the failure and fall back to
        // Stop instead of passing the exception on.
        Log::Reload();
        EXPECT_EQ(Log::logState(), Log::State::Stop) << text;
    }
    EXPECT_THROW(Quorvel::ConfigManagerByJson("NoSuchConfig"), Quorvel::JsonAnalysisException);
    // An empty name is not an error, unlike an unknown one: the reader is built with no settings
    // at all.
    Quorvel::ConfigManagerByJson empty("");
    EXPECT_EQ(empty.GetAppSettingMaxNumber(), 0);
}

TEST_F(UIFrameworkTest, AMissingLanguageTextIsLoggedAndGivesNone) {
    assets.Write("UI/Lang.json",
                 R"({"ConfigInfo": [{"Key": "a", "Value": "甲"}, {"Key": "blank", "Value": ""}]})");
    // The table is written before the reset, so the next GetInstance builds its dictionary from
    // this file.
    Quorvel::LauguageMgr::Reset();
    auto* lang = Quorvel::LauguageMgr::GetInstance();
    EXPECT_EQ(lang->ShowText("a"), std::optional<std::string>("甲"));
    EXPECT_EQ(lang->ShowText(""), std::nullopt);
    EXPECT_EQ(lang->ShowText("b"), std::nullopt);
    // A key that exists with an empty value is treated as missing, so callers never receive empty
    // text.
    EXPECT_EQ(lang->ShowText("blank"), std::nullopt);
    EXPECT_NE(LogFile().find("Warning Develop|"), std::string::npos);
    EXPECT_NE(LogFile().find("Quorvel.LauguageMgr/GetDisplayText()/"
                             "从集合中查询无法查询出有效结果。参数strLauguageId='b'"),
              std::string::npos);
    // A broken table is an empty one: every lookup misses, nothing throws.
    assets.Write("UI/Lang.json", "{");
    // The text can be held in the resource manager, the engine cache and the language singleton.
    // All three are cleared, or "a" could still be found from the earlier table.
    ResourceManager::Reset();
    engine::Resources::ClearCache();
    Quorvel::LauguageMgr::Reset();
    EXPECT_EQ(Quorvel::LauguageMgr::GetInstance()->ShowText("a"), std::nullopt);
}

}  // namespace
