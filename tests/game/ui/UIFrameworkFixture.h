#pragma once
#include <string>

#include "engine/core/Files.h"
#include "engine/ui/CanvasScaler.h"
#include "game/core/GameFixture.h"
#include "ui/BaseUIForms.h"
#include "ui/LauguageMgr.h"
#include "ui/Log.h"
#include "ui/UIManager.h"

// A scene with the registry, a temporary assets folder holding a small canvas, the framework
// configuration in state Develop, and a temporary data folder for the framework's log file.
class UIFrameworkTest : public GameSceneTest {
protected:
    UIFrameworkTest() {
        canvasNode = &scene->CreateObject("Canvas")->transform();
        registry->Canvas = canvasNode;
        previousData = engine::Paths::PersistentData();
        data = engine::Paths::Join(assets.root(), "data");
        engine::Paths::SetPersistentData(data);
        assets.Write("UI/Canvas.object.json",
                     R"({"name": "Canvas", "tag": "_TagCanvas", "components": [
            {"type": "RectTransform"}, {"type": "Canvas"}, {"type": "CanvasScaler"}], "children": [
            {"name": "Normal", "components": [{"type": "RectTransform"}]},
            {"name": "Fixed", "components": [{"type": "RectTransform"}]},
            {"name": "PopUp", "components": [{"type": "RectTransform"}], "children": [
                {"name": "UIMaskPanels", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
            {"name": "_UIScripts"}]})");
        index =
            "Canvas = UI/Canvas\nSysConfigInfo = UI/SysConfigInfo\nLauguageJSONConfig = UI/Lang\n";
        Index(index);
        Config("Develop", "1");
    }
    ~UIFrameworkTest() override {
        UIManager::SetInstance(nullptr);
        Quorvel::LauguageMgr::Reset();
        engine::Paths::SetPersistentData(previousData);
        // The next user reads its own configuration.
        Quorvel::Log::Reset();
    }

    // Writes the log configuration and reads it again.
    void Config(const std::string& state, const std::string& buffer) {
        assets.Write("UI/SysConfigInfo.json",
                     R"({"ConfigInfo": [{"Key": "LogState", "Value": ")" + state +
                         R"("}, {"Key": "LogBufferNumber", "Value": ")" + buffer + R"("}]})");
        ResourceManager::Reset();
        engine::Resources::ClearCache();
        Quorvel::Log::Reload();
    }
    // Adds a form template "UI/<name>" of a form type with a UIType, indexed by its name.
    void Form(const std::string& name, const std::string& type, const std::string& mode,
              const std::string& lucency = "Lucency", const std::string& cls = "BaseUIForms") {
        assets.Write("UI/" + name + ".object.json",
                     R"({"name": ")" + name + R"(", "components": [
            {"type": "RectTransform"}, {"type": ")" +
                         cls + R"(", "_CurrentUIType": {"UIForms_Type": ")" + type +
                         R"(", "UIForms_ShowMode": ")" + mode + R"(", "UIForms_LucencyType": ")" +
                         lucency + R"("}}]})");
        index += name + " = UI/" + name + "\n";
        Index(index);
        ResourceManager::Reset();
        engine::Resources::ClearCache();
    }
    // The framework log file's text ("" when it was never written).
    std::string LogFile() const {
        return engine::Files::ReadAll(Quorvel::Log::logPath()).value_or("");
    }
    UIManager& Manager() { return *UIManager::GetInstance(); }
    bool Shown(const std::string& name) {
        BaseUIForms* f =
            Manager()._DicALLUIForms.count(name) ? Manager()._DicALLUIForms[name].get() : nullptr;
        return f && f->sceneObject().activeSelf();
    }

    engine::Transform* canvasNode = nullptr;
    std::string data, previousData;
    std::string index;
};
