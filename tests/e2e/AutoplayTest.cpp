// The autoplay bot on the shipped game, and recorded runs played back: the summary a person or
// CI reads, and the errors a broken replay file gives.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/InputLog.h"
#include "app/RunDriver.h"
#include "app/RunSummary.h"
#include "config/shenchadata.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "core/GlobalSetting.h"
#include "core/RunStats.h"
#include "e2e/ExecSupport.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Template.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "screens/PauseForms.h"
#include "support/SceneTest.h"

namespace {

namespace fs = std::filesystem;

Outcome RunGame(const std::string& args) {
    return Exec("lanternfall", args);
}

// Cuts from "run summary" up to, but not including, "frame time", so comparisons cover only the
// text between the two. Without the first marker the result is empty; without the second, the
// length is larger than what is left and substr stops at the end of the output.
std::string SummaryOf(const std::string& output) {
    const size_t at = output.find("run summary");
    const size_t end = output.find("frame time", at);
    return at == std::string::npos ? "" : output.substr(at, end - at);
}

// A scratch folder that lasts as long as the object. The path depends only on the process id, so
// two instances alive at once in one process would share, and delete, the same folder.
class TempDir {
public:
    TempDir()
        : path_((fs::temp_directory_path() / ("lanternfall-replay-" + std::to_string(::getpid())))
                    .string()) {
        // An earlier process with the same id may have ended without its destructor and left files
        // here.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void WriteText(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is written out before a
    // reader opens the file. Opening also truncates, which lets a test reuse one name.
    std::ofstream(path) << text;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    // Stream-buffer iterators skip no white space, so line breaks survive; a file that cannot be
    // opened gives an empty string.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(InputLogTest, TextRoundTripKeepsEveryEventAndSetting) {
    InputLog log;
    log.version = "lanternfall-test";
    log.seed = 42;
    log.seconds = 12.5;
    log.autoplay = true;
    // Both coordinates are exact in binary floating point, so the comparison after loading can ask
    // for equality.
    log.events.push_back({3, {engine::InputEvent::Type::PointerDown, 0, {12.25f, 700.5f}}});
    log.events.push_back(
        {4, {engine::InputEvent::Type::KeyDown, engine::kMousePointerId, {0, 0}, engine::Key::W}});
    log.events.push_back({9, {engine::InputEvent::Type::ReleaseAll}});
    log.events.push_back({11, {engine::InputEvent::Type::Suspend}});
    log.events.push_back({12,
                          {engine::InputEvent::Type::KeyDown,
                           engine::kMousePointerId,
                           {0, 0},
                           engine::Key::PadStart}});
    log.checks.push_back({300, "00ff00ff00ff00ff"});
    // The summary spans two lines, so the format has to bring back line breaks inside a value.
    log.summary = "run summary\n  floors reached  2\n";
    TempDir dir;
    WriteText(dir / "run.replay", log.ToText());
    std::string error;
    std::optional<InputLog> back = InputLog::Load(dir / "run.replay", &error);
    ASSERT_TRUE(back) << error;
    // Equal texts alone would not show a field that ToText itself drops, so the checks below
    // compare single events with the values put in above.
    EXPECT_EQ(back->ToText(), log.ToText());
    EXPECT_EQ(back->events.at(0).event.position, engine::Vec2(12.25f, 700.5f));
    EXPECT_EQ(back->events.at(1).event.key, engine::Key::W);
    EXPECT_EQ(back->events.at(3).event.type, engine::InputEvent::Type::Suspend);
    EXPECT_EQ(back->events.at(4).event.key, engine::Key::PadStart);
}

TEST(InputLogTest, BrokenFilesNameTheFileAndTheLine) {
    // A complete replay that two cases are made from: cutting it before "summary" also removes the
    // "end" line, and adding an event after "end" gives the trailing text.
    const std::string good =
        "lanternfall-replay 1\nversion v\nseed 1\nframe-time 0.0166667\nseconds 10\nautoplay 0\n"
        "event 2 down 0 10 10\nsummary s\nend\n";
    struct Case {
        const char* what;
        std::string text;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"not a replay", "hello\n", ":1: not a replay file"},
        {"truncated", good.substr(0, good.find("summary")), "truncated"},
        {"garbled event", "lanternfall-replay 1\nversion v\nevent 2 jump 0 1 1\nend\n",
         ":3: garbled event"},
        {"garbled number", "lanternfall-replay 1\nversion v\nseed many\nend\n",
         ":3: garbled \"seed\" line"},
        {"events out of order",
         "lanternfall-replay 1\nversion v\nevent 5 up 0 1 1\nevent 4 up 0 1 1\nend\n",
         ":4: garbled event"},
        {"unknown line", "lanternfall-replay 1\nversion v\nteleport 3\nend\n", ":3: unknown line"},
        {"text after the end", good + "event 9 up 0 1 1\n", "text after the end line"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        WriteText(dir / "bad.replay", c.text);
        // New for each case, so a message from the case before cannot satisfy the checks.
        std::string error;
        EXPECT_FALSE(InputLog::Load(dir / "bad.replay", &error)) << c.what;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find("bad.replay"), std::string::npos) << c.what;
    }
}

// The bot plays the shipped game through its screens by taps and joystick drags only.
class AutoplayTest : public SceneTest {};

TEST_F(AutoplayTest, ABotPlaysFromConsentThroughFloorsToADeathAndASecondRun) {
    // The clock, the random generator and the bot all get seed 3, the first two before the scene
    // loads, so whatever loading draws is repeatable too.
    engine::Clock::FollowGameTime(engine::Clock::SeededStart(3));
    engine::Random::InitState(3);
    // The session counters are shared by the whole process; runs left from another test could end
    // the play loop before it starts.
    RunStats::ResetSession();
    ASSERT_TRUE(engine::LoadSceneFile(*scene, "scenes/Main"));
    scene->GetSystem<engine::ui::EventSystem>();
    RunDriver& driver = scene->GetSystem<RunDriver>();
    driver.StartAutoplay(3);

    int floors = 0, resets = 0, pauses = 0, resumes = 0;
    // The bus outlives the test: the counters' listeners leave with it.
    const on_event_handler onFloor([&](const std::string&, const std::any&) { ++floors; });
    const on_event_handler onReset([&](const std::string&, const std::any&) { ++resets; });
    // The event's data must hold a bool, as any_cast throws on another type: true counts as a
    // pause, false as a resume.
    const on_event_handler onStop([&](const std::string&, const std::any& d) {
        (std::any_cast<bool>(d) ? pauses : resumes) += 1;
    });
    auto* ev = event_manager::Instance();
    ev->add_event_listener("Floor", onFloor);
    ev->add_event_listener("Reset", onReset);
    ev->add_event_listener("Stop", onStop);
    // Removes the listeners on every way out of the test. They write to local counters by
    // reference, so one left on the bus would touch dead variables. Being declared after the
    // handlers, this object is destroyed before them.
    struct Unlisten {
        event_manager* ev;
        const on_event_handler &floor, &reset, &stop;
        ~Unlisten() {
            ev->remove_event_listener("Floor", floor);
            ev->remove_event_listener("Reset", reset);
            ev->remove_event_listener("Stop", stop);
        }
    } unlisten{ev, onFloor, onReset, onStop};
    // Up to ten minutes of play, until the second run has begun after a death.
    for (int frame = 0; frame < 10 * 60 * 60 && RunStats::Session().runs < 2; ++frame) Frames(1);

    // The loop above also ends after 10 * 60 * 60 = 36000 frames, so a stuck bot shows up as
    // failed checks here and not as a test that hangs.
    const RunCounters& s = RunStats::Session();
    EXPECT_TRUE(shenchadata::LoadData()->tongyi) << "the bot accepted the consent screen";
    EXPECT_GE(floors, 1) << "it went through a door";
    EXPECT_GE(s.deepestFloor, 2);
    EXPECT_GT(s.kills, 0) << "its equipment killed enemies";
    EXPECT_GE(s.highestLevel, 2) << "it gathered coins and chose an upgrade";
    EXPECT_GE(s.deaths, 1);
    EXPECT_EQ(resets, 1) << "one back press after the death";
    EXPECT_EQ(s.runs, 2) << "a second run started from the start screen";
    EXPECT_GE(pauses, 2) << "level-up and game-over screens paused the game";
    EXPECT_GE(resumes, 2);
    EXPECT_TRUE(GlobalSetting::Instance()->PlayerInstance) << "the second run has its player";
    EXPECT_GT(driver.bot()->presses(), 3);
}

TEST_F(AutoplayTest, ABotInAWindowThatLostTheFocusResumesThePauseAndPlaysOn) {
    engine::Clock::FollowGameTime(engine::Clock::SeededStart(3));
    engine::Random::InitState(3);
    RunStats::ResetSession();
    ASSERT_TRUE(engine::LoadSceneFile(*scene, "scenes/Main"));
    scene->GetSystem<engine::ui::EventSystem>();
    scene->GetSystem<RunDriver>().StartAutoplay(3);
    // Gives the bot up to 600 frames to reach the play screen; the assertion after it tells a
    // timeout from success.
    for (int frame = 0; frame < 600 && !FormShowing("PlayerControlNode"); ++frame) Frames(1);
    ASSERT_TRUE(FormShowing("PlayerControlNode"));
    Frames(120);
    scene->GetSystem<engine::Input>().Inject({engine::InputEvent::Type::Suspend});
    // One frame lets the game handle the event, and the pause is checked right then, before the
    // bot's 120 frames to close it.
    Frames(1);
    ASSERT_TRUE(FormShowing("Pause"));
    EXPECT_TRUE(GameManager::Instance()->stop);
    Frames(120);
    EXPECT_FALSE(FormShowing("Pause"));
    // Closing the pause by wandering into the settings form would not count as resuming.
    EXPECT_FALSE(FormShowing("Settings"));
    EXPECT_FALSE(GameManager::Instance()->stop);
    // Read after the resume: the clock must grow over the next 60 frames, which a cleared stop
    // flag alone would not prove.
    const float clock = GameManager::Instance()->gameDurationTime;
    Frames(60);
    EXPECT_GT(GameManager::Instance()->gameDurationTime, clock);
}

// Runs the real program six times: record, repeat, replay, then three replays that must fail. The
// data folder is emptied before the second, third and fourth runs, so nothing saved by one run can
// alter the next.
TEST(ReplayTest, ARecordedRunReplaysToTheSameSummaryAndABrokenOneSaysWhere) {
    TempDir dir;
    const std::string common = "--headless --data-dir " + (dir / "data") + " ";
    const Outcome recorded =
        RunGame(common + "--autoplay --seed 6 --seconds 40 --record " + (dir / "run.replay"));
    ASSERT_EQ(recorded.code, 0) << recorded.output;
    const std::string summary = SummaryOf(recorded.output);
    ASSERT_FALSE(summary.empty()) << recorded.output;

    // Same seed and frame time: the same summary, byte for byte, from the bot and from the file.
    fs::remove_all(dir / "data");
    // Runs without --record, so a match also shows that recording does not change the play.
    const Outcome again = RunGame(common + "--autoplay --seed 6 --seconds 40");
    EXPECT_EQ(SummaryOf(again.output), summary);
    fs::remove_all(dir / "data");
    // No seed, length or autoplay option is given here; the replay file has to supply them.
    const Outcome replayed = RunGame(common + "--replay " + (dir / "run.replay"));
    ASSERT_EQ(replayed.code, 0) << replayed.output;
    EXPECT_EQ(SummaryOf(replayed.output), summary);

    // A replay whose game state parts from the recording says so instead of drifting.
    std::string text = ReadText(dir / "run.replay");
    const size_t check = text.find("check 300 ");
    ASSERT_NE(check, std::string::npos);
    // "check 300 " is ten characters long, so the replacement starts at the first digit of the
    // recorded value. Swapping sixteen digits for sixteen leaves the line well formed, and only
    // the comparison at frame 300 can fail.
    text.replace(check + 10, 16, "0123456789abcdef");
    WriteText(dir / "changed.replay", text);
    fs::remove_all(dir / "data");
    const Outcome parted = RunGame(common + "--replay " + (dir / "changed.replay"));
    // Exit code 1 means the file was read but the game parted from it; code 2, below, means the
    // replay was refused.
    EXPECT_EQ(parted.code, 1);
    EXPECT_NE(parted.output.find("no longer matches this game from frame 300"), std::string::npos)
        << parted.output;

    // A truncated file or another seed: a clear error, exit 2, nothing written over.
    WriteText(dir / "cut.replay", text.substr(0, text.size() / 2));
    const Outcome cut = RunGame(common + "--replay " + (dir / "cut.replay"));
    EXPECT_EQ(cut.code, 2);
    EXPECT_NE(cut.output.find("cut.replay:"), std::string::npos) << cut.output;
    // The untouched recording was made with seed 6, so asking for seed 7 contradicts it.
    const Outcome seed = RunGame(common + "--seed 7 --replay " + (dir / "run.replay"));
    EXPECT_EQ(seed.code, 2);
    EXPECT_NE(seed.output.find("recorded with seed 6"), std::string::npos) << seed.output;
    // The altered digits went only into other files, so finding them in the original would mean it
    // had been overwritten.
    EXPECT_EQ(ReadText(dir / "run.replay").find("check 300 0123456789abcdef"), std::string::npos);
}

}  // namespace
