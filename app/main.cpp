// The game executable: a window on desktops and phones, or headless frames for bots and CI.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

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
#include "engine/render/ImageFile.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/EventSystem.h"

namespace {

struct Options {
    bool headless = false;
    double seconds = 10;
    std::optional<uint32_t> seed;
    std::string assets;
    std::string dataDir;
    std::string scene = "scenes/Main";
    std::string logLevel = "warning";
    std::string screenshot;
};

// Draws the scene once into an offscreen surface and writes it as a PNG; false with the reason
// printed.
bool SaveScreenshot(engine::Scene& scene, const std::string& file) {
    std::unique_ptr<engine::Renderer> renderer;
    try {
        renderer = engine::SdlRenderer::Offscreen(1280, 720);
    } catch (const std::exception& e) {
        fmt::print(stderr, "lanternfall: cannot render the screenshot: {}\n", e.what());
        return false;
    }
    auto& system = scene.GetSystem<engine::RenderSystem>();
    system.SetRenderer(renderer.get());
    scene.RunRender();
    system.SetRenderer(nullptr);
    renderer->SetTarget(0);
    engine::Image image;
    std::string error;
    if (!renderer->ReadPixels(image) || !engine::ImageFile::SavePng(file, image, &error)) {
        fmt::print(stderr, "lanternfall: cannot write the screenshot: {}\n",
                   error.empty() ? file + ": cannot read the pixels back" : error);
        return false;
    }
    return true;
}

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
    const size_t errors = counter.Count(engine::LogLevel::Error);
    if (errors == 0) return false;
    fmt::print(stderr, "lanternfall: {} error{}\n", errors, errors == 1 ? "" : "s");
    return true;
}

}  // namespace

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
    cli.add_option("--screenshot", o.screenshot,
                   "After the headless frames, render the scene offscreen and save it as this PNG file");
    CLI11_PARSE(cli, argc, argv);
    if (!o.screenshot.empty()) o.headless = true;

    // Errors are counted even when the console shows fewer lines, so the exit code tells.
    const engine::LogLevel shown = ParseLevel(o.logLevel);
    engine::Log::ClearSinks();
    engine::Log::AddSink(std::make_shared<engine::ConsoleSink>(shown));
    auto counter = std::make_shared<engine::CountingSink>();
    engine::Log::AddSink(counter);
    engine::Log::SetLevel(std::min(shown, engine::LogLevel::Error));
    engine::Platform::RouteLibraryMessages();
    if (!o.assets.empty()) engine::Paths::SetAssets(o.assets);
    if (!o.dataDir.empty()) engine::Paths::SetPersistentData(o.dataDir);
    if (o.seed) SeedRun(*o.seed);

    std::unique_ptr<engine::Window> window;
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

    engine::Scene scene;
    if (!engine::LoadSceneFile(scene, o.scene)) {
        fmt::print(stderr, "lanternfall: cannot load the scene \"{}\" (see the errors above)\n",
                   o.scene);
        ReportErrors(*counter);
        return 1;
    }
    engine::FrameLoop loop(scene);
    // Pointer and key events reach the UI through the event system in every mode; only a
    // window has a device to read them from (headless runs inject them).
    scene.GetSystem<engine::ui::EventSystem>();

    if (o.headless) {
        engine::HeadlessRunner runner(loop);
        const int64_t frames = runner.RunSeconds(o.seconds);
        fmt::print("lanternfall: ran {} frames ({:.2f} s of game time), {} objects in the scene\n", frames,
                   engine::Time::time(), scene.objectCount());
        if (!o.screenshot.empty()) {
            if (!SaveScreenshot(scene, o.screenshot)) {
                ReportErrors(*counter);
                return 1;
            }
            fmt::print("lanternfall: wrote {}\n", o.screenshot);
        }
        return ReportErrors(*counter) ? 1 : 0;
    }
    // Declared after the scene's systems may hold it, destroyed before the window's renderer.
    std::unique_ptr<engine::Renderer> renderer = engine::SdlRenderer::ForWindow(window->nativeRenderer());
    scene.GetSystem<engine::RenderSystem>().SetRenderer(renderer.get());
    engine::Audio::OpenMixer();
    scene.GetSystem<engine::Input>().SetBackend(engine::MakeSdlInputBackend(window->native()));
    window->Run(loop);
    scene.GetSystem<engine::RenderSystem>().SetRenderer(nullptr);
    return 0;
}
