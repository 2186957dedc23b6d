// The game executable: a window on desktops and phones, or headless frames for bots and CI.
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "app/InputLog.h"
#include "app/PageStatus.h"
#include "app/RunDriver.h"
#include "app/RunSummary.h"
#include "app/StressRun.h"
#include "core/PlayerSettings.h"
#include "engine/app/Application.h"
#include "engine/app/CommandLine.h"
#include "engine/app/FrameLoop.h"
#include "engine/app/HeadlessRunner.h"
#include "engine/app/Platform.h"
#include "engine/app/Window.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Clock.h"
#include "engine/core/ConsoleSink.h"
#include "engine/core/CountingSink.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageFile.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/EventSystem.h"

namespace {

// Turns the command line into one of three runs over a single scene: a stress run, a headless loop
// or a window. The options are parsed and checked against each other first, and a replay fills in
// its own seed and, unless given, its length. Logging, paths and the seed are then set before the
// scene loads, and the RunDriver and the input backend are attached before the first frame. The
// headless loop also compares state digests and the final summary with a replay, or stores them in
// a recording.
struct Options {
    bool headless = false;
    double seconds = 10;
    std::optional<uint32_t> seed;
    std::string assets;
    std::string dataDir;
    std::string scene = "scenes/Main";
    std::string logLevel = "warning";
    std::string screenshot;
    // "WxH" in pixels; the screenshot's size and the screen the UI lays out for.
    std::string screenshotSize = "1280x720";
    bool autoplay = false;
    std::string record;
    std::string replay;
    std::string stress;
    bool stressSpread = false;
};

// Frames between two state digests of a recording.
constexpr int64_t kCheckEvery = 300;
// Also the step given to the window for recorded, replayed and bot runs, so a recording made there
// has the same frame length as one made headless.
constexpr float kHeadlessFrameTime = 1.0f / 60;

std::string VersionText() {
    return fmt::format("lanternfall-{}", LF_VERSION);
}

// Plays headless frames with the bot, a recording or a replay around them; the exit code.
int RunHeadless(engine::FrameLoop& loop, const Options& o, const InputLog* replay,
                InputLog* recording, float frameTime) {
    // A part of a frame counts as a whole one: 10 s at 1/60 s gives 600 frames, and 0.02 s gives
    // 2. The small subtraction keeps a quotient that rounding left just above a whole number from
    // adding a frame.
    const auto frames = static_cast<int64_t>(std::ceil(o.seconds / frameTime - 1e-9));
    FrameTimes times;
    size_t nextCheck = 0;
    int64_t ran = 0;
    // A quit request ends the run early, so `ran` and not `frames` is what the summary below is
    // made from.
    while (ran < frames && !engine::Application::quitRequested()) {
        // The clock is read right around the tick, so the digests and comparisons further down
        // don't count as frame time.
        const auto start = std::chrono::steady_clock::now();
        loop.Tick(frameTime);
        times.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ++ran;
        // `ran` is already raised here, so digests are taken after frames 300, 600 and so on, and
        // none after frame 0.
        if (ran % kCheckEvery != 0) continue;
        const std::string digest = StateDigest();
        if (recording) recording->checks.push_back({ran, digest});
        if (!replay) continue;
        // Checks for frames already passed are skipped, and the next one is compared only when its
        // frame is exactly this one. A replay whose checks lie on other frames is thus not failed
        // for that; its summary is still compared at the end.
        while (nextCheck < replay->checks.size() && replay->checks[nextCheck].frame < ran)
            ++nextCheck;
        if (nextCheck < replay->checks.size() && replay->checks[nextCheck].frame == ran &&
            replay->checks[nextCheck].digest != digest) {
            fmt::print(stderr,
                       "lanternfall: {}: the replay no longer matches this game from frame {} on "
                       "(recorded by {}, "
                       "playing on {})\n",
                       o.replay, ran, replay->version, VersionText());
            return 1;
        }
    }
    // Built once, so the text printed, compared with the replay and stored in the recording is the
    // same.
    const std::string summary = RunSummaryText(engine::Time::time(), ran);
    if (o.autoplay || replay || recording) {
        fmt::print("{}", summary);
        fmt::print("{}\n", times.Text());
    } else {
        fmt::print("lanternfall: ran {} frames ({:.2f} s of game time), {} objects in the scene\n",
                   ran, engine::Time::time(), loop.scene().objectCount());
    }
    // The texts must match exactly. The summary is made from the game time and the frame count, so
    // a replay run for another number of seconds than its recording can end here too.
    if (replay && replay->summary != summary) {
        fmt::print(
            stderr,
            "lanternfall: {}: the replay ended with another summary than it was recorded with\n",
            o.replay);
        return 1;
    }
    if (recording) {
        // The summary is set before ToText, so that it is part of the text written to the file.
        recording->summary = summary;
        try {
            engine::Files::WriteAtomic(o.record, recording->ToText());
        } catch (const std::exception& e) {
            fmt::print(stderr, "lanternfall: cannot write the recording: {}\n", e.what());
            return 1;
        }
        fmt::print("lanternfall: recorded {} events to {}\n", recording->events.size(), o.record);
    }
    return 0;
}

// Draws the scene once into an offscreen surface and writes it as a PNG; false with the reason
// printed.
bool SaveScreenshot(engine::Scene& scene, const std::string& file, int width, int height) {
    std::unique_ptr<engine::Renderer> renderer;
    try {
        // A failure to create the surface arrives as an exception, and becomes a printed reason
        // and false.
        renderer = engine::SdlRenderer::Offscreen(width, height);
    } catch (const std::exception& e) {
        fmt::print(stderr, "lanternfall: cannot render the screenshot: {}\n", e.what());
        return false;
    }
    auto& system = scene.GetSystem<engine::RenderSystem>();
    system.SetRenderer(renderer.get());
    scene.RunRender();
    // The system was handed a plain pointer to a renderer that is destroyed when this function
    // returns, so it is taken back while the scene lives on.
    system.SetRenderer(nullptr);
    renderer->SetTarget(0);
    engine::Image image;
    std::string error;
    // SavePng runs only when the pixels were read. If the reading failed, `error` is still empty,
    // and the message below falls back to its own words.
    if (!renderer->ReadPixels(image) || !engine::ImageFile::SavePng(file, image, &error)) {
        fmt::print(stderr, "lanternfall: cannot write the screenshot: {}\n",
                   error.empty() ? file + ": cannot read the pixels back" : error);
        return false;
    }
    return true;
}

// Names other than the three tested give Warning; after the option's check that can only be
// \"warning\" itself.
engine::LogLevel ParseLevel(const std::string& name) {
    if (name == "info") return engine::LogLevel::Info;
    if (name == "error") return engine::LogLevel::Error;
    if (name == "off") return engine::LogLevel::Off;
    return engine::LogLevel::Warning;
}

// Starts the clock at a time derived from the seed (its low 32 bits, the game's generator seeds,
// are the seed) and moves it with game time, so a replay reads the same times frame by frame
// while every wave still draws from a different seed.
void SeedRun(uint32_t seed) {
    engine::Clock::FollowGameTime(engine::Clock::SeededStart(seed));
    engine::Random::InitState(seed);
}

// Prints how many error lines the run logged; true when there were any.
bool ReportErrors(const engine::CountingSink& counter) {
    // Needs the counting sink to have been receiving error lines, which main arranges before it
    // loads the scene.
    const size_t errors = counter.Count(engine::LogLevel::Error);
    if (errors == 0) return false;
    fmt::print(stderr, "lanternfall: {} error{}\n", errors, errors == 1 ? "" : "s");
    return true;
}

}  // namespace

// Returns 2 when options don't fit together, a replay cannot be loaded or no window opens, and 1
// when the scene cannot be loaded. A headless run returns 1 when it fails or logged errors, and a
// stress run hands on its own code. Failures of the parser itself return the code CLI11 gives.
int main(int argc, char** argv) {
    CLI::App cli{"Lanternfall: descend a dark dungeon, floor by floor."};
    Options o;
    cli.add_flag("--headless", o.headless, "Run without a window, with fixed-time frames");
    cli.add_option("--seconds", o.seconds, "Seconds of game time to run headless (default 10)")
        ->check(CLI::Validator(engine::CheckSecondsText, "SECONDS"));
    cli.add_option(
           "--seed", o.seed,
           "Seed the clock and random generator so the run replays exactly (1 to 4294967295)")
        ->check(CLI::Validator(engine::CheckSeedText, "SEED"));
    cli.add_option("--assets", o.assets,
                   "Folder holding streaming/ and resources/ (default: the shipped assets)");
    cli.add_option("--data-dir", o.dataDir,
                   "Persistent data folder (default ~/.local/share/lanternfall)");
    cli.add_option("--scene", o.scene, "Scene resource to load (default scenes/Main)");
    cli.add_option("--log-level", o.logLevel, "info, warning (default), error or off")
        ->check(CLI::IsMember({"info", "warning", "error", "off"}));
    cli.add_option(
        "--screenshot", o.screenshot,
        "After the headless frames, render the scene offscreen and save it as this PNG file");
    cli.add_option("--screenshot-size", o.screenshotSize,
                   "Size of the screenshot as WxH pixels (default 1280x720)");
    cli.add_flag("--autoplay", o.autoplay,
                 "A bot plays through injected input (headless or in the window)");
    cli.add_option("--record", o.record, "Write the run's inputs to this file (a replay)");
    cli.add_option("--replay", o.replay, "Play a recorded run back (headless or in the window)");
    cli.add_option("--stress", o.stress,
                   "Headless: keep ENEMIES,BULLETS,COINS alive in the player's room and print "
                   "frame times and allocations per frame");
    cli.add_flag("--stress-spread", o.stressSpread,
                 "With --stress: spread the crowd over the whole floor instead of one room");
    // The macro returns from main by itself on a parse error, and also after printing the help
    // text.
    CLI11_PARSE(cli, argc, argv);
    if (!o.replay.empty() && (o.autoplay || !o.record.empty())) {
        fmt::print(stderr,
                   "lanternfall: --replay plays a recording; it cannot be combined with --autoplay "
                   "or --record\n");
        return 2;
    }
    // Declared before the scene, so it is destroyed after the scene and the replay backend
    // installed in it.
    ENGINE_OUTLIVES_RUN std::optional<InputLog> replay;
    if (!o.replay.empty()) {
        std::string error;
        replay = InputLog::Load(o.replay, &error);
        if (!replay) {
            fmt::print(stderr, "lanternfall: {}\n", error);
            return 2;
        }
        // Giving the recorded seed again is accepted; only a different one is refused, since the
        // run could not then match the recording.
        if (o.seed && *o.seed != replay->seed) {
            fmt::print(stderr, "lanternfall: {} was recorded with seed {}, not {}\n", o.replay,
                       replay->seed, *o.seed);
            return 2;
        }
        o.seed = replay->seed;
        // Counting the option tells a typed \"--seconds 10\" from the default of 10; only the
        // default gives way to the recorded length.
        if (cli.count("--seconds") == 0) o.seconds = replay->seconds;
    }
    // Whether the option was given is passed apart from its text, because an empty text alone
    // cannot tell \"--stress\" with an empty value from no \"--stress\" at all.
    if (const std::string why = StressOptionsProblem(
            cli.count("--stress") != 0, o.stress, o.stressSpread,
            o.autoplay || !o.record.empty() || !o.replay.empty() || !o.screenshot.empty());
        !why.empty()) {
        fmt::print(stderr, "lanternfall: {}\n", why);
        return 2;
    }
    // The same floor and crowd on every stress run unless a seed says otherwise.
    if (!o.stress.empty()) {
        o.headless = true;
        if (!o.seed) o.seed = 1;
    }
    // A recording replays exactly only from a known seed.
    if (!o.record.empty() && !o.seed) o.seed = 1;
    if (!o.screenshot.empty()) o.headless = true;
    int shotWidth = 0, shotHeight = 0;
    // Both numbers must be read: \"2400x1080\" gives 2, while \"2400\" gives 1 and is refused. The
    // check runs even when no screenshot was asked for.
    if (std::sscanf(o.screenshotSize.c_str(), "%dx%d", &shotWidth, &shotHeight) != 2 ||
        shotWidth <= 0 || shotHeight <= 0) {
        fmt::print(stderr, "lanternfall: --screenshot-size wants WxH, such as 2400x1080\n");
        return 2;
    }
    // Set before the scene loads, so the screen has its final size from the first layout on.
    if (!o.screenshot.empty()) engine::Screen::SetSize(shotWidth, shotHeight);

    // Errors are counted even when the console shows fewer lines, so the exit code tells.
    const engine::LogLevel shown = ParseLevel(o.logLevel);
    engine::Log::ClearSinks();
    engine::Log::AddSink(std::make_shared<engine::ConsoleSink>(shown));
    auto counter = std::make_shared<engine::CountingSink>();
    engine::Log::AddSink(counter);
    // With \"off\" the smaller level is Error, so error lines still reach the counter while the
    // console sink keeps its own level.
    engine::Log::SetLevel(std::min(shown, engine::LogLevel::Error));
    engine::Platform::RouteLibraryMessages();
    if (!o.assets.empty()) engine::Paths::SetAssets(o.assets);
    // The folders are set before the settings and the scene are loaded further down.
    if (!o.dataDir.empty()) engine::Paths::SetPersistentData(o.dataDir);
    // Done before the scene loads, so whatever loading draws from the clock or the generator
    // already follows from the seed.
    if (o.seed) SeedRun(*o.seed);

    ENGINE_OUTLIVES_RUN std::unique_ptr<engine::Window> window;
    if (!o.headless) {
        std::string error;
        window = engine::Window::Open("Lanternfall", 1280, 720, &error);
        if (!window) {
            fmt::print(stderr,
                       "lanternfall: cannot open a window: {}\n"
                       "There seems to be no display. To run without one:\n"
                       "  lanternfall --headless --seconds 10\n",
                       error.empty() ? "no video device" : error);
            return 2;
        }
    }

    ENGINE_OUTLIVES_RUN engine::Scene scene;
    if (!engine::LoadSceneFile(scene, o.scene)) {
        fmt::print(stderr, "lanternfall: cannot load the scene \"{}\" (see the errors above)\n",
                   o.scene);
        // Errors logged while loading are counted as well, because the counter was attached
        // before.
        ReportErrors(*counter);
        return 1;
    }
    ENGINE_OUTLIVES_RUN engine::FrameLoop loop(scene);
    // Pointer and key events reach the UI through the event system in every mode; only a
    // window has a device to read them from (headless runs inject them).
    scene.GetSystem<engine::ui::EventSystem>();
    PlayerSettings::LoadCurrent();

    RunDriver& driver = scene.GetSystem<RunDriver>();
    if (o.autoplay) driver.StartAutoplay(o.seed.value_or(1));
    ENGINE_OUTLIVES_RUN InputLog recording;
    if (!o.record.empty()) {
        // The header is filled in before the first frame, while the summary is added only once the
        // run has ended. The seed, seconds and frame time kept here are what a later headless
        // replay reads back.
        recording.version = VersionText();
        recording.seed = o.seed.value_or(1);
        recording.frameTime = kHeadlessFrameTime;
        recording.seconds = o.seconds;
        recording.autoplay = o.autoplay;
        driver.StartRecording(recording);
    }
    if (replay)
        scene.GetSystem<engine::Input>().SetBackend(std::make_unique<ReplayBackend>(*replay));

    if (!o.stress.empty()) {
        // The dereference needs a text that ParseStress accepts, which is why the options were
        // checked above before anything was set up.
        const int result = RunStress(loop, *ParseStress(o.stress), o.stressSpread, o.seconds,
                                     o.seed.value_or(1), kHeadlessFrameTime);
        // ReportErrors stands first so that it prints whatever the result is. Errors turn a 0 into
        // 1, but a failing code such as 2 is kept.
        return ReportErrors(*counter) && result == 0 ? 1 : result;
    }
    if (o.headless) {
        // A replay steps with the frame time it was recorded with, since another step would change
        // the frames its events and digests belong to.
        const float frameTime = replay ? replay->frameTime : kHeadlessFrameTime;
        // Null pointers tell RunHeadless that there is nothing to compare with or nothing to
        // record.
        const int result = RunHeadless(loop, o, replay ? &*replay : nullptr,
                                       o.record.empty() ? nullptr : &recording, frameTime);
        if (result != 0) {
            ReportErrors(*counter);
            return result;
        }
        if (!o.screenshot.empty()) {
            if (!SaveScreenshot(scene, o.screenshot, shotWidth, shotHeight)) {
                ReportErrors(*counter);
                return 1;
            }
            fmt::print("lanternfall: wrote {}\n", o.screenshot);
        }
        return ReportErrors(*counter) ? 1 : 0;
    }
    // Declared after the scene's systems may hold it, destroyed before the window's renderer.
    ENGINE_OUTLIVES_RUN std::unique_ptr<engine::Renderer> renderer =
        engine::SdlRenderer::ForWindow(window->nativeRenderer());
    scene.GetSystem<engine::RenderSystem>().SetRenderer(renderer.get());
    // Reached only by window runs, as the stress and headless runs have returned by now.
    engine::Audio::OpenMixer();
    if (!replay)
        scene.GetSystem<engine::Input>().SetBackend(engine::MakeSdlInputBackend(window->native()));
    // In a browser the flag is false, as the page and not the game decides when to leave.
    driver.escapeQuits = !engine::Platform::InBrowser();
    // A window that loses the focus opens the pause form (through the input, so a recording
    // keeps it); a replay plays the pauses it recorded.
    if (!replay)
        window->onFocusChanged = [input = &scene.GetSystem<engine::Input>()](bool focused) {
            if (!focused) input->Inject({engine::InputEvent::Type::Suspend});
        };
    // Recorded, replayed and bot runs step fixed frames, so they replay exactly.
    if (replay || o.autoplay || !o.record.empty()) window->fixedFrameTime = kHeadlessFrameTime;
    // The callback shares ownership of the status object, which therefore lives as long as the
    // callback does.
    if (engine::Platform::InBrowser())
        window->afterFrame = [status = std::make_shared<PageStatus>(scene)] { status->Publish(); };
    window->Run(loop);
    if (!o.record.empty()) {
        // The window's loop keeps no count here, so the driver's frame number takes the place that
        // `ran` has in a headless run.
        recording.summary = RunSummaryText(engine::Time::time(), driver.frame());
        try {
            engine::Files::WriteAtomic(o.record, recording.ToText());
        } catch (const std::exception& e) {
            fmt::print(stderr, "lanternfall: cannot write the recording: {}\n", e.what());
        }
    }
    // The renderer was declared last and is destroyed first, before the scene, so the system must
    // let go of its pointer here.
    scene.GetSystem<engine::RenderSystem>().SetRenderer(nullptr);
    return 0;
}
