/*
 * Tests the services below the scene: clock, random numbers, files, paths, logging and layers.
 * They are reached through static calls whose state lasts for the whole process, so a test that
 * pins the clock, moves the asset folder, sets a write observer or changes the log level puts
 * things back before it ends. An expectation that fails does not stop the test, so the restoring
 * lines still run.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/CaptureSink.h"
#include "engine/core/Clock.h"
#include "engine/core/Files.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/ScopedLogCapture.h"
#include "support/SceneTest.h"

namespace {

// Counts how often a Counted value is really turned into text, which shows whether the logger did
// the formatting work at all.
int formatted = 0;
struct Counted {};

}  // namespace

// A specialization has to be declared in a namespace that encloses the template, so the unnamed
// namespace is closed before it and opened again afterwards. Parsing of the format string is
// inherited from the int formatter, and the value always prints as 1.
template <>
struct fmt::formatter<Counted> : fmt::formatter<int> {
    auto format(const Counted&, format_context& ctx) const {
        ++formatted;
        return fmt::formatter<int>::format(1, ctx);
    }
};

namespace {

TEST(ClockTest, TicksSinceYearOneAndFormatting) {
    // 2024-03-05 14:03:09 in ticks since 0001-01-01.
    const engine::DateTime t{2024, 3, 5, 14, 3, 9, 250};
    const int64_t ticks = engine::Clock::ToTicks(t);
    // A tick is 100 ns, so the 250 milliseconds are 2500000 ticks, the last seven digits of this
    // number.
    EXPECT_EQ(ticks, 638452441892500000);
    EXPECT_EQ(engine::Clock::ToTicks({1, 1, 1, 0, 0, 0, 0}), 0);
    const engine::DateTime back = engine::Clock::FromTicks(ticks);
    EXPECT_EQ(engine::Clock::Format(back, "yyyyMMdd_HHmmss.fff"), "20240305_140309.250");
    engine::Clock::Pin(ticks);
    EXPECT_EQ(engine::Clock::NowTicks(), ticks);
    EXPECT_EQ(engine::Clock::FormatNow("yyyy-MM-dd"), "2024-03-05");
    // Without this, later tests in the process would go on reading the pinned time. The check
    // below holds because the real clock is past the pinned date.
    engine::Clock::Unpin();
    EXPECT_GT(engine::Clock::NowTicks(), ticks);
}

TEST(ClockTest, LeapDaysAndCenturyYearsRoundTrip) {
    struct Case {
        engine::DateTime day;
        int64_t daysSinceYearOne;
    };
    // 1900 is no leap year, so 28 February and 1 March are neighbours, 693653 and 693654. 2000 is
    // one, so 29 February has its own number, 730178, just before 1 March.
    const Case cases[] = {
        {{1970, 1, 1}, 719162},   {{2000, 2, 29}, 730178}, {{2000, 3, 1}, 730179},
        {{1900, 2, 28}, 693653},  {{1900, 3, 1}, 693654},  {{2024, 2, 29}, 738944},
        {{2024, 12, 31}, 739250}, {{9999, 12, 31}, 3652058},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::Clock::Format(c.day, "yyyy-MM-dd"));
        const int64_t ticks = engine::Clock::ToTicks(c.day);
        EXPECT_EQ(ticks, c.daysSinceYearOne * 86400 * engine::Clock::kTicksPerSecond);
        // The last 100-ns tick of the day before still reads as that day.
        const engine::DateTime before = engine::Clock::FromTicks(ticks - 1);
        // The fraction is cut, not rounded: .9999999 of a second must print as .999 and not carry
        // into the next day.
        EXPECT_EQ(engine::Clock::Format(before, "HH:mm:ss.fff"), "23:59:59.999");
        const engine::DateTime back = engine::Clock::FromTicks(ticks);
        EXPECT_EQ(engine::Clock::Format(back, "yyyy-MM-dd HH:mm:ss"), engine::Clock::Format(c.day, "yyyy-MM-dd HH:mm:ss"));
    }
}

TEST(RandomTest, SeedsReplayAndRangesHoldTheirBounds) {
    engine::Random::InitState(12345);
    const uint32_t a = engine::Random::NextUInt();
    engine::Random::InitState(12345);
    EXPECT_EQ(engine::Random::NextUInt(), a);
    for (int i = 0; i < 10000; ++i) {
        // The integer range leaves out its upper bound, so 4 never comes up, while the float range
        // below may return its upper bound.
        const int n = engine::Random::Range(-3, 4);
        EXPECT_GE(n, -3);
        EXPECT_LT(n, 4);
        const float f = engine::Random::Range(0.5f, 1.5f);
        EXPECT_GE(f, 0.5f);
        EXPECT_LE(f, 1.5f);
    }
    // An empty integer range returns its lower bound.
    EXPECT_EQ(engine::Random::Range(5, 5), 5);
}

TEST(FilesTest, AtomicWriteReplacesWholeFilesAndReportsFailure) {
    const std::string dir = engine::Paths::PersistentData();
    // The test does not create the sub folder itself; the write is expected to cope with that.
    const std::string file = engine::Paths::Join(dir, "sub/save.json");
    engine::Files::WriteAtomic(file, "first");
    engine::Files::WriteAtomic(file, "second");
    EXPECT_EQ(engine::Files::ReadAll(file).value(), "second");
    for (auto& entry : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
        EXPECT_EQ(entry.path().filename(), "save.json") << "no temporary file left behind";
    // Linux lets nobody create files or folders under /proc, so this fails whatever rights the
    // test runs with.
    EXPECT_THROW(engine::Files::WriteAtomic("/proc/no/such/place", "x"), engine::IoError);
    std::string error;
    // A file that cannot be read gives an empty result and a message in the optional error string,
    // with no exception, unlike a failed write.
    EXPECT_FALSE(engine::Files::ReadAll(engine::Paths::Join(dir, "absent"), &error));
    EXPECT_FALSE(error.empty());
}

std::vector<std::string> observedWrites;

// The browser build persists its storage from this observer: a save that did not land must not
// be reported, and one that did must be, once, after the file is in place.
TEST(FilesTest, WriteObserverHearsOnlyCompletedSaves) {
    observedWrites.clear();
    const std::string file = engine::Paths::Join(engine::Paths::PersistentData(), "observed.json");
    engine::Files::SetWriteObserver([](const std::string& path) {
        // Reads the file back at the moment of the call, so the entry is "saved" only if the
        // content was already in place; otherwise it would be "<missing>" or older text.
        observedWrites.push_back(engine::Files::ReadAll(path).value_or("<missing>"));
    });
    engine::Files::WriteAtomic(file, "saved");
    EXPECT_THROW(engine::Files::WriteAtomic("/proc/no/such/place", "x"), engine::IoError);
    // The target is an existing folder, so this save fails at a different point from the one
    // above. Neither may reach the observer.
    EXPECT_THROW(engine::Files::WriteAtomic(engine::Paths::PersistentData(), "x"), engine::IoError);
    engine::Files::SetWriteObserver(nullptr);
    engine::Files::WriteAtomic(file, "unobserved");
    EXPECT_EQ(observedWrites, std::vector<std::string>{"saved"});
}

TEST(PathsTest, OverridesWin) {
    const std::string assets = engine::Paths::Assets();
    engine::Paths::SetAssets("/tmp/elsewhere");
    EXPECT_EQ(engine::Paths::Streaming(), "/tmp/elsewhere/streaming");
    EXPECT_EQ(engine::Paths::Resources(), "/tmp/elsewhere/resources");
    // Restores the real folder for later tests; the check below shows that it is in effect again.
    engine::Paths::SetAssets(assets);
    EXPECT_TRUE(std::filesystem::is_directory(engine::Paths::Resources()));
}

TEST(LogTest, LevelIsCheckedBeforeFormatting) {
    engine::ScopedLogCapture capture;
    engine::Log::SetLevel(engine::LogLevel::Warning);
    formatted = 0;
    // Info lies below the Warning level set above, so the call must return without touching its
    // argument.
    engine::Log::Info("{}", Counted{});
    EXPECT_EQ(formatted, 0);
    engine::Log::Warning("w{}", Counted{});
    EXPECT_EQ(formatted, 1);
    engine::Log::SetLevel(engine::LogLevel::Info);
    EXPECT_TRUE(capture->Contains("w1", engine::LogLevel::Warning));
    // Exactly one entry: the warning arrived and the suppressed message left no trace, not even an
    // empty line.
    EXPECT_EQ(capture->entries.size(), 1u);
}

TEST(LayersTest, NamesAndMasksFromTheSettingsFile) {
    const int player = engine::Layers::NameToLayer("Player");
    const int wall = engine::Layers::NameToLayer("Wall");
    // These stop the test when a name is unknown, because the mask below shifts by both numbers
    // and a shift by -1 is undefined.
    ASSERT_GE(player, 0);
    ASSERT_GE(wall, 0);
    EXPECT_EQ(engine::Layers::LayerToName(player), "Player");
    // An unknown name adds no bit and does not spoil the rest. With layers 3 and 5, for example,
    // the mask would be 8 | 32 = 40.
    EXPECT_EQ(engine::Layers::GetMask({"Player", "Wall", "Nope"}), (1u << player) | (1u << wall));
    EXPECT_EQ(engine::Layers::NameToLayer("Nope"), -1);
}

}  // namespace
