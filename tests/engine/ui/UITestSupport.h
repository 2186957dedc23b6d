#pragma once
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/UISystem.h"
#include "support/SceneTest.h"

// A scene with one overlay canvas scaled from 1920 x 1080, and helpers to hang rectangles on it.
class UITest : public SceneTest {
protected:
    UITest() {
        engine::Screen::SetSize(1920, 1080);
        canvasObject = scene->CreateObject("Canvas");
        canvas = canvasObject->AddComponent<engine::ui::Canvas>();
        scaler = canvasObject->AddComponent<engine::ui::CanvasScaler>();
    }
    ~UITest() override { engine::Screen::SetSize(1280, 720); }

    // A child rectangle with anchors, pivot, position and size.
    engine::ui::RectTransform* AddRect(const std::string& name, engine::Transform* parent, engine::Vec2 anchorMin,
                                       engine::Vec2 anchorMax, engine::Vec2 position, engine::Vec2 size,
                                       engine::Vec2 pivot = {0.5f, 0.5f}) {
        auto* o = scene->CreateObject(name, parent ? parent : &canvasObject->transform());
        auto* rt = o->AddComponent<engine::ui::RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        rt->pivot = pivot;
        return rt;
    }
    // A centred image of a size at a position on the canvas.
    engine::ui::Image* AddImage(const std::string& name, engine::Vec2 position, engine::Vec2 size,
                                engine::Transform* parent = nullptr) {
        auto* rt = AddRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
        return rt->sceneObject().AddComponent<engine::ui::Image>();
    }
    engine::ui::UISystem& ui() { return scene->GetSystem<engine::ui::UISystem>(); }

    engine::SceneObject* canvasObject = nullptr;
    engine::ui::Canvas* canvas = nullptr;
    engine::ui::CanvasScaler* scaler = nullptr;
};
