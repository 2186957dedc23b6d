/*
 * One button serves whatever interactable the player stands at. An event carrying an interactable
 * shows the button and remembers the target, and a click is passed on to that target. Button,
 * image and target are static, so the handlers work on shared state.
 */
#include "screens/InteractiveButton.h"

#include "core/GameEvents.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "map/InteractiveBase.h"

ENGINE_REGISTER_COMPONENT(InteractiveButton, "InteractiveButton");

namespace {
void SetShown(bool shown) {
    if (engine::ui::Button* b = InteractiveButton::button.get()) b->sceneObject().SetActive(shown);
}
}  // namespace

void InteractiveButton::Init() {
    // The listener is added only along with the button, so repeated calls while it lives do not
    // register twice.
    if (!button.get()) {
        button = GetComponent<engine::ui::Button>();
        if (engine::ui::Button* b = button.get())
            b->onClick.AddListener(&InteractiveButton::OnClick);
        Listen(GameEvents::InteractiveButtonActive, this,
               &InteractiveButton::OnInteractiveButtonActive);
    }
    if (!image.get()) image = GetComponent<engine::ui::Image>();
    SetShown(false);
}

void InteractiveButton::OnInteractiveButtonActive(InteractiveBase* const& interactable) {
    // A null interactable and one whose enter is false are treated alike: both hide the button and
    // drop the target.
    if (interactable && interactable->enter) {
        SetShown(true);
        onInteractive = interactable;
    } else {
        SetShown(false);
        onInteractive.reset();
    }
}

void InteractiveButton::OnClick() {
    if (InteractiveBase* target = onInteractive.get()) target->OnInteractive();
}

void InteractiveButton::RestButton() {
    onInteractive.reset();
    SetShown(false);
}
