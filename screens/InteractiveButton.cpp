#include "screens/InteractiveButton.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

ENGINE_REGISTER_COMPONENT(InteractiveButton, "InteractiveButton");

void InteractiveButton::RestButton() {
    if (engine::SceneObject* b = button.get()) b->SetActive(false);
    onInteractive.reset();
}
