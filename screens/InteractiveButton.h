#pragma once
#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"

// The HUD's context button, shown while the player stands at an interactable.
class InteractiveButton : public engine::Component {
public:
    // Hides the button and forgets the interactable.
    static void RestButton();

    static void Reflect(engine::Fields<InteractiveButton>&) {}

    // The button's object, shared by the whole game.
    static inline engine::Weak<engine::SceneObject> button;
    // The interactable the player stands at, or none.
    static inline engine::Weak<engine::Component> onInteractive;
};
