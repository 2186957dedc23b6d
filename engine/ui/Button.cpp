/*
 * Turns pointer events into a tint and a click call. Press and release set and clear the pressed
 * state, and a click checks interactability again before it runs the listeners. The tint is
 * recomputed in each late update as well as on input, so a changed flag or a changed group above
 * shows without notice.
 */
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/core/Guard.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

namespace engine::ui {

ENGINE_REGISTER_COMPONENT(Button, "Button");

uint64_t ButtonClickedEvent::AddListener(std::function<void()> listener) {
    const uint64_t id = nextId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void ButtonClickedEvent::RemoveListener(uint64_t id) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [id](const Entry& e) { return e.id == id; }),
                     listeners_.end());
}

void ButtonClickedEvent::Invoke() {
    // A listener may add or remove listeners; this click goes to those present now.
    const std::vector<Entry> calls = listeners_;
    // The loop walks the copy, so a listener removed by an earlier one during this click still
    // runs.
    for (const Entry& e : calls)
        if (e.call) Guard("button click", e.call);
}

bool Button::IsInteractable() const {
    if (!interactable) return false;
    // A group with ignoreParentGroups is still asked for its own interactable before it ends the
    // walk; a disabled group neither blocks nor stops it.
    for (const Transform* t = &transform(); t; t = t->parent()) {
        const auto* g = t->sceneObject().GetComponent<CanvasGroup>();
        if (!g || !g->enabled()) continue;
        if (!g->interactable) return false;
        if (g->ignoreParentGroups) break;
    }
    return true;
}

void Button::OnCreate() {
    if (!targetGraphic) targetGraphic = Weak<Graphic>(GetComponent<Graphic>());
    ApplyTint();
}

void Button::OnLateUpdate() { ApplyTint(); }

// Clears the press so that a button disabled while held does not come back tinted as pressed.
void Button::OnDisable() {
    pressed_ = false;
    ApplyTint();
}

void Button::ApplyTint() {
    if (!targetGraphic) return;
    if (!IsInteractable()) targetGraphic->tint = disabledColor;
    else if (pressed_) targetGraphic->tint = pressedColor;
    else targetGraphic->tint = normalColor;
}

void Button::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    ApplyTint();
}

// Has no interactability check, so a press is cleared even if the button became inert while held.
void Button::OnPointerUp(PointerEventData&) {
    pressed_ = false;
    ApplyTint();
}

void Button::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    onClick.Invoke();
}

void Button::Reflect(Fields<Button>& f) {
    f.Field("interactable", &Button::interactable)
        .Field("targetGraphic", &Button::targetGraphic)
        .Field("normalColor", &Button::normalColor)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor);
}

}  // namespace engine::ui
