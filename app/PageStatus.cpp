/*
 * Sends the browser page a picture of the running game through named status values. Each Publish
 * call advances a frame counter that also paces the costlier button list, which needs a walk over
 * the scene tree. That walk collects the active, interactable buttons with their form and screen
 * position and sends them as one JSON array.
 */
#include "app/PageStatus.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "characters/Player.h"
#include "core/GlobalSetting.h"
#include "engine/app/Browser.h"
#include "engine/app/Platform.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace {

// Frames between two lists of buttons (about four a second).
constexpr int64_t kButtonsEvery = 15;

// The form a UI object belongs to: its ancestor right under a form layer node, without the
// template's "(Clone)" mark; empty for the HUD and the rest.
std::string FormName(const engine::Transform& object) {
    // The test looks at the parent's name while t stays one level below, so t is the form itself
    // when a layer matches. Under PopUp / Settings(Clone) / Panel / Close, starting at Close gives
    // "Settings". The nearest layer wins, and a root ends the climb.
    for (const engine::Transform* t = &object; t && t->parent(); t = t->parent()) {
        const std::string& parent = t->parent()->sceneObject().name();
        if (parent != "Normal" && parent != "Fixed" && parent != "PopUp") continue;
        std::string name = t->sceneObject().name();
        if (const size_t mark = name.find("(Clone)"); mark != std::string::npos) name.erase(mark);
        return name;
    }
    return {};
}

}  // namespace

void PageStatus::Publish() {
    if (!engine::Platform::InBrowser()) return;
    ++frame_;
    engine::Browser::SetStatus("frame", static_cast<double>(frame_));
    const GlobalSetting* g = GlobalSetting::Instance();
    // Without a registry or a player no position is sent, but the frame count and the buttons
    // still are.
    if (const Player* player = g ? g->PlayerInstance.get() : nullptr) {
        const auto p = player->transform().position();
        engine::Browser::SetStatus("playerX", p.x);
        engine::Browser::SetStatus("playerY", p.y);
    }
    // Comparing with 1 sends the first list on the very first call, then on frames 16, 31 and so
    // on.
    if (frame_ % kButtonsEvery == 1) PublishButtons();
}

void PageStatus::PublishButtons() {
    nlohmann::json buttons = nlohmann::json::array();
    // Filled in reverse, so the first root is popped first and the list follows scene order.
    std::vector<engine::Transform*> stack(scene_.roots().rbegin(), scene_.roots().rend());
    while (!stack.empty()) {
        engine::Transform* t = stack.back();
        stack.pop_back();
        // Leaving here, before the children are pushed, drops the whole subtree of an inactive
        // object.
        if (!t->sceneObject().activeInHierarchy()) continue;
        const auto* button = t->sceneObject().GetComponent<engine::ui::Button>();
        const auto* rect = t->sceneObject().GetComponent<engine::ui::RectTransform>();
        if (button && rect && button->IsInteractable()) {
            engine::Vec3 corners[4];
            rect->GetWorldCorners(corners);
            const auto* canvas = t->sceneObject().GetComponentInParent<engine::ui::Canvas>();
            // Corners 0 and 2 lie opposite each other, so their midpoint is the centre even of a
            // rotated rectangle.
            const engine::Vec2 centre = engine::ui::RectTransformUtility::WorldToScreenPoint(
                canvas ? canvas->eventCamera() : nullptr, (corners[0] + corners[2]) * 0.5f);
            buttons.push_back({{"form", FormName(*t)},
                               {"name", t->sceneObject().name()},
                               {"x", centre.x},
                               {"y", centre.y}});
        }
        // A button's children are walked too, whether or not it was listed itself.
        stack.insert(stack.end(), t->children().rbegin(), t->children().rend());
    }
    engine::Browser::SetStatusJson("buttons", buttons.dump());
    engine::Browser::SetStatus("screenWidth", engine::Screen::width());
    engine::Browser::SetStatus("screenHeight", engine::Screen::height());
    engine::Browser::SetStatus("mixer", engine::Audio::usingMixer() ? 1 : 0);
}
