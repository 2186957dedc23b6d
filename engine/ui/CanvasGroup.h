#pragma once
#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"

namespace engine::ui {

// Multiplies the alpha of everything drawn in its subtree; can make the subtree ignore
// pointers (`blocksRaycasts` false) or its buttons inert (`interactable` false). A group with
// `ignoreParentGroups` starts afresh instead of combining with the groups above it.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static void Reflect(Fields<CanvasGroup>& f);
};

}  // namespace engine::ui
