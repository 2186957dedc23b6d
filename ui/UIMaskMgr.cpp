/*
 * Puts a tinted panel behind a pop-up by switching on one shared canvas node and reordering
 * siblings. GetInstance looks the canvas nodes up once through SetUp, and the show and cancel
 * calls then work from those stored pointers. Nothing counts the requests, so a single cancel
 * hides the panel however many pop-ups asked for it.
 */
#include "ui/UIMaskMgr.h"

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "ui/HierarchyHelper.h"

ENGINE_REGISTER_COMPONENT(Quorvel::UIMaskMgr, "UIMaskMgr");

namespace Quorvel {

UIMaskMgr* UIMaskMgr::GetInstance() {
    if (UIMaskMgr* m = instance_.get()) return m;
    engine::Scene* scene = engine::Scene::Current();
    // With no current scene there is nowhere to put the object, so callers must handle null.
    if (!scene) return nullptr;
    UIMaskMgr* made = scene->CreateObject("_UIMaskMgr")->AddComponent<UIMaskMgr>();
    instance_ = made;
    made->SetUp();
    return made;
}

void UIMaskMgr::SetUp() {
    _GoCanvasRoot = sceneObject().scene().FindWithTag(SysDefine::SYS_TAG_CANVAS);
    _CanTransformUIScripts =
        HierarchyHelper::FindTheChild(_GoCanvasRoot, SysDefine::SYS_CANVAS_UISCRIPTS_NODE_NAME);
    HierarchyHelper::AddChildToParent(_CanTransformUIScripts, &transform());
    // The plane raised and lowered is the canvas root itself, so it moves among its own siblings,
    // not among the forms.
    _GoTopPlane = _GoCanvasRoot;
    engine::Transform* mask =
        HierarchyHelper::FindTheChild(_GoCanvasRoot, SysDefine::SYS_CANVAS_UIMASKPANELS_NODE_NAME);
    // Stays null when the node is not found; tinting is then skipped, but the canvas and form are
    // still reordered.
    _GoMaskPlane = mask ? &mask->sceneObject() : nullptr;
}

void UIMaskMgr::SetMaskWindow(engine::SceneObject* goDisplayPlane,
                              UIFormsLucencyType UILucencyType) {
    if (_GoTopPlane) _GoTopPlane->transform().SetAsLastSibling();
    if (_GoMaskPlane) {
        auto show = [&](float grey, float alpha) {
            _GoMaskPlane->SetActive(true);
            if (auto* image = _GoMaskPlane->GetComponent<engine::ui::Image>())
                image->color = {grey, grey, grey, alpha};
        };
        switch (UILucencyType) {
            case UIFormsLucencyType::Lucency:
                show(SysDefine::SYS_UIMASK_LUCENCY_COLOR_RGB,
                     SysDefine::SYS_UIMASK_LUCENCY_COLOR_RGB_A);
                break;
            case UIFormsLucencyType::Translucence:
                show(SysDefine::SYS_UIMASK_TRANSLUCENCY_COLOR_RGB,
                     SysDefine::SYS_UIMASK_TRANSLUCENCY_COLOR_RGB_A);
                break;
            case UIFormsLucencyType::Impenetrable:
                show(SysDefine::SYS_UIMASK_IMPENETRABLE_COLOR_RGB,
                     SysDefine::SYS_UIMASK_IMPENETRABLE_COLOR_RGB_A);
                break;
            case UIFormsLucencyType::Penetrate:
                if (_GoMaskPlane->activeSelf()) _GoMaskPlane->SetActive(false);
                break;
        }
        // Must come before the form's move: if mask, A and B share a parent and A is shown, this
        // gives A, B, mask, and the last step gives B, mask, A.
        _GoMaskPlane->transform().SetAsLastSibling();
    }
    if (goDisplayPlane) goDisplayPlane->transform().SetAsLastSibling();
}

void UIMaskMgr::CancleMaskWindow() {
    if (_GoTopPlane) _GoTopPlane->transform().SetAsFirstSibling();
    if (_GoMaskPlane && _GoMaskPlane->activeSelf()) _GoMaskPlane->SetActive(false);
}

}  // namespace Quorvel
