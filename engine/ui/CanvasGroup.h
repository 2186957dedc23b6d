#pragma once
#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/ui/LabelTie.h"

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

    void OnEnable() override { labelTie_.Enabled(*this); }

    static void Reflect(Fields<CanvasGroup>& f);

private:
    friend class Canvas;
    friend class UISystem;
    detail::LabelTie labelTie_;
};

}  // namespace engine::ui
