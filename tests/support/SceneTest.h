#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/Application.h"
#include "engine/app/FrameLoop.h"
#include "engine/core/CaptureSink.h"
#include "engine/core/Clock.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/core/Time.h"

// A fresh scene and frame loop per test, with the log captured and the clock unpinned after.
class SceneTest : public ::testing::Test {
protected:
    SceneTest() {
        engine::Time::Reset();
        scene = std::make_unique<engine::Scene>();
        engine::Scene::SetCurrent(scene.get());
        loop = std::make_unique<engine::FrameLoop>(*scene);
    }
    ~SceneTest() override {
        loop.reset();
        scene.reset();
        engine::Scene::SetCurrent(nullptr);
        engine::Clock::Unpin();
        engine::Application::ResetQuit();
    }

    // Runs frames of a fixed length.
    void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) loop->Tick(dt);
    }

    std::unique_ptr<engine::Scene> scene;
    std::unique_ptr<engine::FrameLoop> loop;
    engine::ScopedLogCapture log;
};

// A temporary resources folder for tests that write their own asset files.
class TempAssets {
public:
    TempAssets();
    ~TempAssets();
    // Writes a file under resources/ (or streaming/ with the prefix "streaming/").
    void Write(const std::string& relative, const std::string& text);
    std::string root() const { return root_; }

private:
    std::string root_;
    std::string previous_;
};
