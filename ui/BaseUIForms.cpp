#include "ui/BaseUIForms.h"

#include "core/IDFactory.h"
#include "core/IDHolder.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

ENGINE_REGISTER_COMPONENT(BaseUIForms, "BaseUIForms");

void BaseUIForms::Init() {
    IDHolder* holder = GetComponent<IDHolder>();
    if (!holder) holder = sceneObject().AddComponent<IDHolder>();
    holder->UniqueID = IDFactory::GetUniqueID();
}

void BaseUIForms::Display() { sceneObject().SetActive(true); }

void BaseUIForms::Hiding() { sceneObject().SetActive(false); }
