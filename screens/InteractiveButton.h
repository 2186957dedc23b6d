#pragma once
#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Object.h"

class InteractiveBase;
namespace engine::ui {
class Button;
class Image;
}  // namespace engine::ui

// The HUD's context button, shown while the player stands at an interactable (a door); its
// click uses that interactable. The button, its image and the interactable are shared by the
// whole game.
class InteractiveButton : public engine::Component {
public:
    // Binds the shared button (its click and the "InteractiveButtonActive" listener) when it is
    // missing, then hides it.
    void Init();
    // Uses the remembered interactable, if any.
    static void OnClick();
    // Hides the button and forgets the interactable.
    static void RestButton();
    void OnInteractiveButtonActive(InteractiveBase* const& interactable);

    static void Reflect(engine::Fields<InteractiveButton>&) {}

    static inline engine::Weak<engine::ui::Button> button;
    static inline engine::Weak<engine::ui::Image> image;
    // The interactable the player stands at, or none.
    static inline engine::Weak<InteractiveBase> onInteractive;
};
