/*
 * Finds scene objects by identifier with a linear scan over weak references, skipping destroyed
 * holders; among duplicates the earliest created wins.
 */
#include "core/IDHolder.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

ENGINE_REGISTER_COMPONENT(IDHolder, "IDHolder");

void IDHolder::OnCreate() { allIDHolders.emplace_back(this); }

engine::SceneObject* IDHolder::GetSceneObjectWithID(int ID) {
    for (const auto& weak : allIDHolders) {
        IDHolder* h = weak.get();
        if (h && h->UniqueID == ID) return &h->sceneObject();
    }
    return nullptr;
}
