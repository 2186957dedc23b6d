#pragma once
#include <filesystem>
#include <string>

#include "config/ResourceManager.h"
#include "core/GlobalSetting.h"
#include "core/event_manager.h"
#include "engine/core/Files.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "screens/IGameFlow.h"
#include "support/SceneTest.h"
#include "ui/LauguageMgr.h"
#include "ui/Log.h"
#include "ui/UIManager.h"

// Records what the screens ask of the flow controller.
class RecordingFlow : public IGameFlow {
public:
    void FirstStartGame() override {
        ++firstStarts;
        consentStoredFirst =
            engine::Files::Exists(engine::Paths::PersistentData() + "/shenchadata.json");
    }
    void StartGame() override { ++starts; }
    int FloorNumber() const override { return 2; }
    float RunSeconds() const override { return runSeconds; }
    float runSeconds = 0;
    int firstStarts = 0, starts = 0;
    bool consentStoredFirst = false;
};

// Helpers to press a UI object the way a finger does: a down and an up at its centre.
class PointerDriver {
public:
    explicit PointerDriver(engine::Scene& scene) : scene_(scene) {}
    // The centre of an object's rectangle in screen pixels, as of the last layout.
    engine::Vec2 CentreOf(const engine::SceneObject& o) {
        scene_.GetSystem<engine::ui::UISystem>().Rebuild();
        engine::Vec3 c[4];
        o.GetComponent<engine::ui::RectTransform>()->GetWorldCorners(c);
        return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    }
    void Tap(engine::Vec2 at) {
        auto& input = scene_.GetSystem<engine::Input>();
        input.InjectPointerDown(0, at);
        input.InjectPointerUp(0, at);
    }

private:
    engine::Scene& scene_;
};

// The shipped assets, a data folder of its own and taps on UI objects.
class ScreensDataTest : public SceneTest {
protected:
    ScreensDataTest() : pointer(*scene) {
        engine::Screen::SetSize(1920, 1080);
        previousData = engine::Paths::PersistentData();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lanternfall-screens-XXXXXX").string();
        data = mkdtemp(pattern.data());
        engine::Paths::SetPersistentData(data);
        ResourceManager::Reset();
        Quorvel::Log::Reset();
        Quorvel::LauguageMgr::Reset();
        scene->GetSystem<engine::ui::EventSystem>();
    }
    ~ScreensDataTest() override {
        IGameFlow::Install(nullptr);
        UIManager::SetInstance(nullptr);
        engine::Paths::SetPersistentData(previousData);
        Quorvel::Log::Reset();
        ResourceManager::Reset();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
        engine::Screen::SetSize(1280, 720);
    }

    UIManager& Manager() { return *UIManager::GetInstance(); }
    // Taps the object at `path` under a form and runs the frame that delivers it.
    void TapOn(engine::SceneObject& form, const std::string& path) {
        engine::Transform* t = form.transform().Find(path);
        ASSERT_TRUE(t) << path;
        pointer.Tap(pointer.CentreOf(t->sceneObject()));
        Frames(1);
    }
    // Files the game wrote into its data folder.
    size_t FilesWritten() const {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(data)) ++n;
        return n;
    }

    PointerDriver pointer;
    std::string data, previousData;
};

// The shipped forms and canvas in a scene with the registry's nodes and a recording flow
// controller.
class ScreensTest : public ScreensDataTest {
protected:
    ScreensTest() {
        battle = &scene->CreateObject("BattleSence")->transform();
        registry = scene->CreateObject("GlobalSetting")->AddComponent<GlobalSetting>();
        registry->BattleSence = battle;
        registry->SingletonNode = &scene->CreateObject("SingletonNode")->transform();
        registry->BulletNode = &scene->CreateObject("BulletNode")->transform();
        registry->Canvas = &scene->CreateObject("Canvas")->transform();
        IGameFlow::Install(&flow);
    }

    RecordingFlow flow;
    engine::Transform* battle = nullptr;
    GlobalSetting* registry = nullptr;
};
