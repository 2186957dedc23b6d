// Broken and hostile input at the engine's edges: files, JSON, the clock, layer masks, the
// command line and the log's error count.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/CommandLine.h"
#include "engine/core/Clock.h"
#include "engine/core/CountingSink.h"
#include "engine/core/Files.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "support/SceneTest.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder under the persistent data folder, removed afterwards.
class FolderTest : public ::testing::Test {
protected:
    // Anything left by a run that ended early is removed first, so each test starts with an empty
    // folder.
    FolderTest() : dir(engine::Paths::Join(engine::Paths::PersistentData(), "hardening")) {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~FolderTest() override { fs::remove_all(dir); }
    std::string At(const std::string& name) const { return engine::Paths::Join(dir, name); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string dir;
};

using AtomicWriteTest = FolderTest;

// Targets that are not regular files are refused with the reason, and left as they were.
TEST_F(AtomicWriteTest, RefusesLinksDirectoriesAndDevices) {
    engine::Files::WriteAtomic(At("real.txt"), "keep");
    fs::create_symlink(At("real.txt"), At("link.txt"));
    fs::create_directories(At("folder"));
    // A pipe is a useful case because opening one for writing can block until a reader appears,
    // and renaming a file over it would replace it.
    ASSERT_EQ(::mkfifo(At("pipe").c_str(), 0600), 0);
    // Each target is paired with a part of the expected message. The last one fails earlier than
    // the others, because /proc does not let folders be created in it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {At("link.txt"), "symbolic link"},
        {At("folder"), "is a directory"},
        {At("pipe"), "not a regular file"},
        {"/dev/null", "not a regular file"},
        {"/proc/no/such/place", "cannot create the folder"}};
    for (const auto& [target, reason] : cases) {
        try {
            engine::Files::WriteAtomic(target, "new");
            ADD_FAILURE() << target << " was written";
        } catch (const engine::IoError& e) {
            // The message has to give both the reason and the full target path, so that a failed
            // save can be traced to its file.
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos)
                << target << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(target), std::string::npos) << e.what();
        }
    }
    // An exception alone does not prove that the target was left alone, so the link, the pipe, the
    // linked file's content and the device are each looked at again.
    EXPECT_TRUE(fs::is_symlink(At("link.txt")));
    EXPECT_TRUE(fs::is_fifo(At("pipe")));
    EXPECT_EQ(engine::Files::ReadAll(At("real.txt")).value_or(""), "keep");
    struct stat st {};
    // lstat looks at the entry itself and does not follow a link, so a /dev/null that had been
    // replaced by a link or a regular file would fail the check below.
    ASSERT_EQ(::lstat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A save killed between writing and renaming leaves its fixed-name temporary file, which the
// next save replaces: however many saves are interrupted, one stray file at most.
TEST_F(AtomicWriteTest, AKilledSaveLeavesOneTemporaryFileThatTheNextSaveRemoves) {
    const std::string target = At("deep/er/save.json");
    const std::string temp = engine::Files::TempPathOf(target);
    // The temporary file has to share the target's folder, since a rename is atomic only within
    // one file system.
    EXPECT_EQ(fs::path(temp).parent_path(), fs::path(target).parent_path());
    // The child processes write the temporary file directly, without WriteAtomic, so its folder
    // must exist beforehand.
    fs::create_directories(fs::path(target).parent_path());
    for (int i = 0; i < 5; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The stream is a temporary object, so it is flushed and closed at the end of its
        // statement, before the process ends. _exit then skips destructors and exit handlers; a
        // normal return would run the fixture's teardown in the child and delete the folder the
        // parent is still using.
        if (child == 0) {
            // Stands for a save killed after the temporary file was written.
            std::ofstream(temp) << "half";
            ::_exit(0);
        }
        ::waitpid(child, nullptr, 0);
    }
    EXPECT_TRUE(fs::exists(temp));
    engine::Files::WriteAtomic(target, "whole");
    EXPECT_EQ(engine::Files::ReadAll(target).value_or(""), "whole");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(fs::path(target).parent_path()))
        left.push_back(e.path().filename());
    // Five interrupted saves all wrote to the same name, so one successful save is enough to leave
    // the target as the only entry.
    EXPECT_EQ(left, std::vector<std::string>{"save.json"});
    // A link planted under the temporary name is replaced, never followed.
    fs::create_symlink(At("victim"), temp);
    // The link points to a file that does not exist. Opening the temporary name for writing
    // through the link would create that file, which the next check would notice.
    engine::Files::WriteAtomic(target, "again");
    EXPECT_FALSE(fs::exists(At("victim")));
    EXPECT_EQ(engine::Files::ReadAll(target).value_or(""), "again");
}

TEST_F(FolderTest, ReadAllNamesDirectoriesAndRefusesOversizedFiles) {
    std::string error;
    EXPECT_FALSE(engine::Files::ReadAll(dir, &error));
    EXPECT_EQ(error, "is a directory");
    engine::Files::WriteAtomic(At("big"), std::string(1000, 'x'));
    // The limit is inclusive: 1000 bytes are refused at 999 and read in full at 1000.
    EXPECT_FALSE(engine::Files::ReadAll(At("big"), &error, 999));
    EXPECT_NE(error.find("too large (1000 bytes, at most 999)"), std::string::npos) << error;
    EXPECT_EQ(engine::Files::ReadAll(At("big"), &error, 1000).value_or("").size(), 1000u);
}

// Nested(2, '[', ']') gives [[1]]; the innermost value keeps the text valid JSON, so depth is the
// only reason to refuse it.
std::string Nested(int depth, char open, char close, const std::string& inner = "1") {
    return std::string(static_cast<size_t>(depth), open) + inner +
           std::string(static_cast<size_t>(depth), close);
}

// NestedObjects(2) gives {"a":{"a":1}}, which has the same depth as two nested arrays.
std::string NestedObjects(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "{\"a\":";
    return s + "1" + std::string(static_cast<size_t>(depth), '}');
}

TEST(JsonLimitsTest, DeepNestingIsRefusedBeforeParsing) {
    const int limit = engine::kMaxJsonDepth;
    // The cases sit on both sides of the limit: exactly the limit parses and one more is refused.
    // Arrays and objects count together, so one array around objects nested to the limit is
    // already too deep. The text case also holds an escaped quote, which must not be taken for the
    // end of the string.
    const std::vector<std::pair<std::string, bool>> cases = {
        {Nested(20000, '[', ']'), false},
        {NestedObjects(20000), false},
        {Nested(limit + 1, '[', ']'), false},
        {"[" + NestedObjects(limit) + "]", false},
        {Nested(limit, '[', ']'), true},
        {NestedObjects(limit), true},
        // Brackets inside texts are not nesting.
        {"[\"" + std::string(20000, '[') + "\\\"\"]", true},
        // Unbalanced text is the parser's to refuse, with its own message.
        {std::string(20000, ']'), false},
    };
    for (const auto& [text, ok] : cases) {
        std::string error;
        const engine::Json j = engine::ParseJson(text, &error);
        EXPECT_EQ(!j.is_discarded(), ok) << text.substr(0, 40) << ": " << error;
        // The case made of closing brackets is left out here because it never nests, so its
        // message comes from the parser and does not mention depth.
        if (!ok && text[0] != ']') {
            EXPECT_NE(error.find("nest deeper than " + std::to_string(limit)), std::string::npos)
                << error;
        }
    }
}

TEST(SeededClockTest, StartsFromTheSeedAndFollowsGameTime) {
    engine::Time::Reset();
    const int64_t start = engine::Clock::SeededStart(7);
    // The low 32 bits of the starting ticks are the seed itself, so different seeds start at
    // different ticks, while neighbouring seeds such as 7 and 8 still fall in the same year.
    EXPECT_EQ(static_cast<uint32_t>(start), 7u);
    EXPECT_EQ(engine::Clock::FromTicks(start).year,
              engine::Clock::FromTicks(engine::Clock::SeededStart(8)).year);
    engine::Clock::FollowGameTime(start);
    EXPECT_EQ(engine::Clock::NowTicks(), start);
    EXPECT_EQ(engine::Clock::NowTicks(), start) << "the same within a frame";
    engine::Time::BeginFrame(0.5f);
    // A frame of 0.5 s moves the clock by half of kTicksPerSecond; the paused frame below adds the
    // other half, which makes one full second.
    EXPECT_EQ(engine::Clock::NowTicks(), start + engine::Clock::kTicksPerSecond / 2);
    // Scaled time stops with a pause; the clock does not.
    engine::Time::SetTimeScale(0);
    engine::Time::BeginFrame(0.5f);
    EXPECT_EQ(engine::Clock::NowTicks(), start + engine::Clock::kTicksPerSecond);
    // A clock pinned on purpose stays pinned.
    engine::Clock::Pin(42);
    // A clock still following game time would move on by a second here, so the unchanged 42 shows
    // that the pin wins.
    engine::Time::BeginFrame(1);
    EXPECT_EQ(engine::Clock::NowTicks(), 42);
    // Clock and time are static state, so both are put back for the tests that run later.
    engine::Clock::Unpin();
    engine::Time::Reset();
}

TEST(LayerMaskTest, ReadsNumbersAndLayerNames) {
    engine::Layers::Define(5, "UI");
    engine::Layers::Define(8, "Player");
    struct Case {
        std::string json;
        uint32_t bits;
        std::string error;
    };
    // A bare number is the mask itself, so 3 sets bits 0 and 1, while a list names layers: "UI" on
    // layer 5 gives 32, and with "Player" on layer 8 it gives 288. A number inside a list or a
    // name outside one is an error. The bits of the failing cases are not compared.
    const std::vector<Case> cases = {{"3", 3u, ""},
                                     {"[\"UI\"]", 1u << 5, ""},
                                     {"[\"UI\", \"Player\"]", (1u << 5) | (1u << 8), ""},
                                     {"[]", 0u, ""},
                                     {"[\"Nope\"]", 0, "no layer is named \"Nope\""},
                                     {"[5]", 0, "expected a layer name"},
                                     {"\"UI\"", 0, "expected a whole number"},
                                     {"-1", 0, "out of range"}};
    for (const Case& c : cases) {
        engine::LayerMask mask;
        engine::ReadContext ctx("test");
        engine::Codec<engine::LayerMask>::Read(engine::Json::parse(c.json), mask, ctx);
        if (c.error.empty()) {
            EXPECT_TRUE(ctx.ok()) << c.json << ": " << ctx.ErrorText();
            EXPECT_EQ(mask.value, c.bits) << c.json;
        } else {
            EXPECT_NE(ctx.ErrorText().find(c.error), std::string::npos)
                << c.json << ": " << ctx.ErrorText();
        }
    }
    engine::Layers::Reload();
}

TEST(CommandLineTest, SecondsAndSeedsOutsideTheirRangeGetAShortMessage) {
    for (const char* ok : {"0", "10", "0.5", "1e6"})
        EXPECT_EQ(engine::CheckSecondsText(ok), "") << ok;
    // 1e6 passes above and 1000001 fails, so the upper bound is inclusive. "nan" needs its own
    // case because it compares false with both bounds, and "5s" shows that a valid start is not
    // enough: the whole text must be a number.
    for (const char* bad : {"-1", "nan", "inf", "-inf", "1e300", "1000001", "", "ten", "5s"}) {
        const std::string message = engine::CheckSecondsText(bad);
        EXPECT_EQ(message, "must be a number of seconds from 0 to 1000000") << bad;
    }
    for (const char* ok : {"1", "5", "4294967295"}) EXPECT_EQ(engine::CheckSeedText(ok), "") << ok;
    // The range ends at the largest 32-bit value. Narrowed to 32 bits, 4294967296 would turn into
    // 0 and -1 into 4294967295, so both must be refused rather than wrapped. The long run of
    // digits does not even fit in 64 bits.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"0", "fixed point"},
        {"", "is empty"},
        {"4294967296", "1 to 4294967295"},
        {"-1", "1 to 4294967295"},
        {"99999999999999999999999", "1 to 4294967295"},
        {"1.5", "1 to 4294967295"}};
    for (const auto& [text, part] : bad) {
        const std::string message = engine::CheckSeedText(text);
        EXPECT_NE(message.find(part), std::string::npos) << text << ": " << message;
        EXPECT_LT(message.size(), 120u) << text;
    }
}

TEST(CountingSinkTest, CountsEveryLevelAndTheConsoleFiltersItsOwn) {
    // The test keeps its own shared pointer, so the counts can still be read after the sink is
    // removed.
    auto counter = std::make_shared<engine::CountingSink>();
    engine::Log::AddSink(counter);
    const engine::LogLevel before = engine::Log::Level();
    // The level is global, so it is set to let Info through whatever ran before, and restored once
    // the messages are logged.
    engine::Log::SetLevel(engine::LogLevel::Info);
    engine::Log::Error("one");
    engine::Log::Error("two");
    engine::Log::Warning("three");
    engine::Log::Info("four");
    engine::Log::RemoveSink(counter);
    // Logged after the removal, so the error count must stay at 2.
    engine::Log::Error("not counted");
    engine::Log::SetLevel(before);
    EXPECT_EQ(counter->Count(engine::LogLevel::Error), 2u);
    EXPECT_EQ(counter->Count(engine::LogLevel::Warning), 1u);
    EXPECT_EQ(counter->Count(engine::LogLevel::Info), 1u);
    EXPECT_EQ(counter->Count(engine::LogLevel::Off), 0u);
}

}  // namespace
