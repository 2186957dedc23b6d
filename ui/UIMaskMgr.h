#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "ui/SysDefine.h"

namespace Quorvel {

// The one modal mask behind pop-up forms: the canvas node "UIMaskPanels", tinted by the
// pop-up's style, raised with the pop-up and hidden when any pop-up hides.
class UIMaskMgr : public engine::Component {
public:
    // The mask manager; made on an object "_UIMaskMgr" on first use, under "_UIScripts".
    static UIMaskMgr* GetInstance();

    // Raises the canvas, shows the mask in the style's colour (hides it for Penetrate) and puts
    // the mask, then the form, last among their siblings.
    void SetMaskWindow(engine::SceneObject* goDisplayPlane, UIFormsLucencyType UILucencyType);
    // Lowers the canvas and hides the mask.
    void CancleMaskWindow();

    static void Reflect(engine::Fields<UIMaskMgr>&) {}

    engine::SceneObject* _GoCanvasRoot = nullptr;
    engine::Transform* _CanTransformUIScripts = nullptr;
    engine::SceneObject* _GoTopPlane = nullptr;
    engine::SceneObject* _GoMaskPlane = nullptr;

private:
    void SetUp();
    static inline engine::Weak<UIMaskMgr> instance_;
};

}  // namespace Quorvel
