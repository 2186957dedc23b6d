#pragma once
// The shipped scene running the stress crowd (app/StressRun.h), for benchmarks of a whole game.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "app/StressRun.h"
#include "config/GameConfigDataBase.h"
#include "engine/app/FrameLoop.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Time.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/EventSystem.h"

constexpr float kCrowdFrame = 1.0f / 60;
constexpr uint32_t kCrowdSeed = 3;

// The shipped scene with a running game and its crowd, in a data folder of its own (the consent
// screen is passed as its button would), warmed up.
class CrowdedGame {
public:
    explicit CrowdedGame(const StressCrowd& crowd)
        : data_((std::filesystem::temp_directory_path() /
                 ("lanternfall-crowdbench-" + std::to_string(::getpid())))
                    .string()),
          previousData_(engine::Paths::PersistentData()) {
        std::filesystem::create_directories(data_);
        engine::Paths::SetPersistentData(data_);
        engine::Time::Reset();
        engine::Clock::FollowGameTime(engine::Clock::SeededStart(kCrowdSeed));
        engine::Random::InitState(kCrowdSeed);
        engine::Scene::SetCurrent(&scene_);
        if (!engine::LoadSceneFile(scene_, "scenes/Main")) {
            error_ = "the scene scenes/Main does not load";
            return;
        }
        scene_.GetSystem<engine::ui::EventSystem>();
        scene_.GetSystem<engine::RenderSystem>().SetRenderer(&renderer_);
        StressDriver& driver = scene_.GetSystem<StressDriver>();
        if (!driver.Start(crowd, false, kCrowdSeed, &error_)) return;
        StressWarmUp(loop_, driver, kCrowdFrame);
        ready_ = true;
    }
    ~CrowdedGame() {
        scene_.GetSystem<engine::RenderSystem>().SetRenderer(nullptr);
        GameConfigDataBase::ClearAll();
        engine::Scene::SetCurrent(nullptr);
        engine::Paths::SetPersistentData(previousData_);
        std::filesystem::remove_all(data_);
    }
    CrowdedGame(const CrowdedGame&) = delete;
    CrowdedGame& operator=(const CrowdedGame&) = delete;

    bool ready() const { return ready_; }
    const std::string& error() const { return error_; }
    engine::FrameLoop& loop() { return loop_; }

private:
    BenchState saved_{{}, engine::LogLevel::Error};
    std::string data_, previousData_;
    engine::NullRenderer renderer_{1280, 720};
    // Declared after the renderer the scene's render system points at, so it goes first.
    engine::Scene scene_;
    engine::FrameLoop loop_{scene_};
    std::string error_;
    bool ready_ = false;
};
