/*
 * Loads UI forms by name, shows and closes them, and tracks the open ones. ShowUIForms takes a
 * form from the cache or loads it under a canvas node, and its show mode then decides whether it
 * enters the map of shown forms or the stack; CloseOrReturnUIForms picks the matching exit by the
 * same mode. The containers hold weak handles, so a form is checked for null before it is used.
 * GetInstance runs SetUp, which has to find the canvas before any form can load.
 */
#include "ui/UIManager.h"

#include <fmt/format.h>

#include <algorithm>

#include "config/ResourceManager.h"
#include "core/GlobalSetting.h"
#include "core/ObjectPool.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "ui/BaseUIForms.h"
#include "ui/HierarchyHelper.h"
#include "ui/Log.h"
#include "ui/SysDefine.h"

ENGINE_REGISTER_COMPONENT(Quorvel::UIManager, "UIManager");

namespace Quorvel {

namespace {
const char* const kClass = "Quorvel.UIManager";
}  // namespace

UIManager* UIManager::GetInstance() {
    if (UIManager* m = instance_.get()) return m;
    engine::Scene* scene = engine::Scene::Current();
    if (!scene) return nullptr;
    UIManager* made = scene->CreateObject("_UIManager")->AddComponent<UIManager>();
    // Stored before SetUp, so a GetInstance call made during the set-up returns this manager and
    // does not create a second one.
    instance_ = made;
    made->SetUp();
    return made;
}

void UIManager::OnDestroy() {
    // Clears the registration only while it still points here, so destroying one manager leaves
    // another's registration in place.
    if (Forms::Installed() == this) Forms::Install(nullptr);
}

void UIManager::SetUp() {
    _DicALLUIForms.clear();
    _StaCurrentUIForms.clear();
    _DicCurrentShowUIForms.clear();
    engine::Scene& scene = sceneObject().scene();
    if (HierarchyHelper::isFirstLoad) {
        // Instance() is asked only when the scene already holds a GlobalSetting; without one the
        // canvas is created with no parent.
        GlobalSetting* registry =
            scene.FindObjectOfType<GlobalSetting>() ? GlobalSetting::Instance() : nullptr;
        engine::Transform* parent = registry ? registry->Canvas : nullptr;
        // A failed canvas load is logged and set-up goes on, since the lookup by tag below may
        // still find a canvas in the scene.
        try {
            auto prefab = ResourceManager::Load<engine::ObjectTemplate>(SysDefine::SYS_PATH_CANVAS);
            if (prefab) {
                engine::SceneObject* canvas = Common::ObjectPool::Instance()->CreateObject(
                    SysDefine::SYS_PATH_CANVAS, prefab.get(), {}, {}, parent);
                canvas->transform().SetLocalPosition({0, 0, 0});
            }
        } catch (const std::exception& e) {
            Log::Write(fmt::format("{}/SetUp()/ {}", kClass, e.what()), Log::Level::High);
        }
    }
    // The canvas is looked up by tag and not taken from the clone, so one placed in the scene
    // works too. Without it each node search gets a null root and returns null, and LoadUIForms
    // later refuses to load.
    engine::SceneObject* root = scene.FindWithTag(SysDefine::SYS_TAG_CANVAS);
    _CanvasTransform = root ? &root->transform() : nullptr;
    auto node = [&](const std::string& name) { return HierarchyHelper::FindTheChild(root, name); };
    _CanTransformNormal = node(SysDefine::SYS_CANVAS_NORMAL_NODE_NAME);
    _CanTransformFixed = node(SysDefine::SYS_CANVAS_FIXED_NODE_NAME);
    _CanTransformPopUp = node(SysDefine::SYS_CANVAS_POPUP_NODE_NAME);
    _CanTransformUIScripts = node(SysDefine::SYS_CANVAS_UISCRIPTS_NODE_NAME);
    HierarchyHelper::AddChildToParent(_CanTransformUIScripts, &transform());
    // The game has one scene: the canvas lives as long as it.
}

// Null means either never loaded or destroyed since; in both cases ShowUIForms loads the form
// again and the new entry replaces the old one.
BaseUIForms* UIManager::Cached(const std::string& name) const {
    auto it = _DicALLUIForms.find(name);
    return it == _DicALLUIForms.end() ? nullptr : it->second.get();
}

BaseUIForms* UIManager::ShowUIForms(const std::string& name, bool showFalse, int sort) {
    if (showFalse || name.empty()) return nullptr;
    BaseUIForms* form = Cached(name);
    if (!form) form = LoadUIForms(name);
    if (!form) return nullptr;
    // Init runs on each show, for cached forms too, and before the show mode is read, so a mode it
    // sets applies to this call.
    form->Init();
    // This only forgets the stacked forms; it neither hides nor redisplays them.
    if (form->CurrentUIType().IsClearReverseChange) _StaCurrentUIForms.clear();
    switch (form->CurrentUIType().UIForms_ShowMode) {
        case UIFormsShowMode::Normal:
            LoadUIToCurrentCache(name, form);
            break;
        case UIFormsShowMode::ReverseChange:
            PushUIFormToStack(name, form);
            break;
        case UIFormsShowMode::HideOther:
            EnterUIFormsAndHideOther(name, form);
            break;
    }
    // The value -1 keeps the current sibling order.
    if (sort != -1) SetUISortingOrder(form, sort);
    return form;
}

// Clones the template through the object pool, hangs it under the node for its type and caches it
// by name. A failure returns null and caches nothing, so the next show tries again.
BaseUIForms* UIManager::LoadUIForms(const std::string& name) {
    engine::SceneObject* clone = nullptr;
    try {
        auto prefab = ResourceManager::Load<engine::ObjectTemplate>(name);
        if (prefab)
            clone = Common::ObjectPool::Instance()->CreateObject(name, prefab.get(), {}, {});
    } catch (const std::exception& e) {
        engine::Log::Error("{}/LoadUIForms()/ {}", kClass, e.what());
    }
    if (clone) clone->transform().SetLocalPosition({0, 0, 0});
    // One check covers a missing canvas, a missing template and an exception caught above, which
    // leaves the clone null.
    if (!_CanvasTransform || !clone) {
        Log::Write(
            fmt::format(
                "{}/LoadUIForms()/‘_CanvasTransform’ Or ‘goCloneUITemplate’==NULL!  , 方法参数 "
                "strUIFormsName={}，请检查！",
                kClass, name),
            Log::Level::High);
        Log::Write(
            fmt::format("{}/LoadUIForms()/ 出现不可预知错误，请检查！ 方法参数 strUIFormsName={} ",
                        kClass, name),
            Log::Level::High);
        return nullptr;
    }
    BaseUIForms* form = clone->GetComponent<BaseUIForms>();
    if (!form) {
        Log::Write(
            fmt::format("{}/LoadUIForms()/ "
                        "baseUIForm==null！,请先确认克隆对象上是否加载了BaseUIForms的子类。参数 "
                        "strUIFormsName='{}' ",
                        kClass, name),
            Log::Level::High);
        return nullptr;
    }
    engine::Transform* parent = _CanTransformNormal;
    switch (form->CurrentUIType().UIForms_Type) {
        case UIFormsType::Normal:
            parent = _CanTransformNormal;
            break;
        case UIFormsType::Fixed:
            parent = _CanTransformFixed;
            break;
        case UIFormsType::PopUp:
            parent = _CanTransformPopUp;
            break;
    }
    // Passing false keeps the local values, so the form is laid out relative to its node. When the
    // node was not found, the clone stays where the pool put it.
    if (parent) clone->transform().SetParent(parent, false);
    // Cached inactive; the step chosen by the show mode calls Display afterwards.
    clone->SetActive(false);
    _DicALLUIForms[name] = form;
    return form;
}

void UIManager::LoadUIToCurrentCache(const std::string& name, BaseUIForms* form) {
    // A name already in the map is not displayed again; one of the exit methods has to remove it
    // first.
    if (_DicCurrentShowUIForms.count(name)) return;
    _DicCurrentShowUIForms[name] = form;
    form->Display();
}

void UIManager::PushUIFormToStack(const std::string& name, BaseUIForms* form) {
    if (!form) {
        Log::Write(
            fmt::format("{}/PushUIForms()/ baseUI==null! 核心错误，请检查 strUIFormsName={} ",
                        kClass, name),
            Log::Level::High);
        return;
    }
    // A form already on the stack moves to the top instead of going on twice, so that one close
    // takes it away (a second game over must not leave "Over" behind).
    auto same = [form](const engine::Weak<BaseUIForms>& f) { return f.get() == form; };
    _StaCurrentUIForms.erase(
        std::remove_if(_StaCurrentUIForms.begin(), _StaCurrentUIForms.end(), same),
        _StaCurrentUIForms.end());
    // The form itself has been taken out by now, so it is never the one frozen. Showing A again on
    // a stack of A, B (top last) leaves B, freezes B and ends as B, A.
    if (!_StaCurrentUIForms.empty())
        if (BaseUIForms* top = _StaCurrentUIForms.back().get()) top->Freeze();
    form->Display();
    _StaCurrentUIForms.emplace_back(form);
}

void UIManager::EnterUIFormsAndHideOther(const std::string& name, BaseUIForms* form) {
    if (_DicCurrentShowUIForms.count(name)) return;
    // Hidden forms stay in the map and on the stack so that ExitUIFormsAndDisplayOther can bring
    // them back. The new form is added after both loops, which keeps it from being hidden too.
    // Hiding must not open or close forms here, as that would change the containers being walked.
    for (auto& [other, shown] : _DicCurrentShowUIForms)
        if (BaseUIForms* f = shown.get()) f->Hiding();
    for (auto& stacked : _StaCurrentUIForms)
        if (BaseUIForms* f = stacked.get()) f->Hiding();
    _DicCurrentShowUIForms[name] = form;
    form->Display();
}

void UIManager::CloseOrReturnUIForms(const std::string& name) {
    if (name.empty()) return;
    BaseUIForms* form = Cached(name);
    if (!form) return;
    switch (form->CurrentUIType().UIForms_ShowMode) {
        case UIFormsShowMode::Normal:
            ExitUIForms(name);
            break;
        case UIFormsShowMode::ReverseChange:
            // The name only selects the mode here: the top of the stack is closed, whichever form
            // that is.
            PopUIForms();
            break;
        case UIFormsShowMode::HideOther:
            ExitUIFormsAndDisplayOther(name);
            break;
    }
}

void UIManager::ExitUIForms(const std::string& name) {
    auto it = _DicCurrentShowUIForms.find(name);
    if (it == _DicCurrentShowUIForms.end()) return;
    // The pointer is read before the erase, which invalidates the iterator. Removing the entry
    // before Hiding means that a show of the same name from there does not meet the old entry.
    BaseUIForms* form = it->second.get();
    _DicCurrentShowUIForms.erase(it);
    if (form) form->Hiding();
}

// Closes the top form and wakes the one below, which PushUIFormToStack had frozen: from A, B (top
// last), B is hidden and A redisplayed. Entries whose form is gone are popped without a call.
void UIManager::PopUIForms() {
    if (_StaCurrentUIForms.empty()) return;
    BaseUIForms* top = _StaCurrentUIForms.back().get();
    _StaCurrentUIForms.pop_back();
    if (top) top->Hiding();
    if (!_StaCurrentUIForms.empty())
        if (BaseUIForms* next = _StaCurrentUIForms.back().get()) next->Redisplay();
}

void UIManager::ExitUIFormsAndDisplayOther(const std::string& name) {
    auto it = _DicCurrentShowUIForms.find(name);
    if (it == _DicCurrentShowUIForms.end()) return;
    BaseUIForms* form = it->second.get();
    _DicCurrentShowUIForms.erase(it);
    if (form) form->Hiding();
    // The closed form has already left the map, so only the remaining ones return. As in the
    // hiding loops, Redisplay must not add or remove forms while these run.
    for (auto& [other, shown] : _DicCurrentShowUIForms)
        if (BaseUIForms* f = shown.get()) f->Redisplay();
    for (auto& stacked : _StaCurrentUIForms)
        if (BaseUIForms* f = stacked.get()) f->Redisplay();
}

void UIManager::SetUISortingOrder(BaseUIForms* form, int sortOrder) {
    // A sibling index needs a parent, so a form without one is left alone.
    if (form && form->transform().parent()) form->transform().SetSiblingIndex(sortOrder);
}

// The counts include entries whose form has been destroyed. The lines use the default level Low,
// so they reach the log only in the Develop state.
void UIManager::Test_DisplayArrayCount() {
    Log::Write(fmt::format("{}/Test_DisplayArrayCount()/_DicALLUIForms.count={}", kClass,
                           _DicALLUIForms.size()));
    Log::Write(fmt::format("{}/Test_DisplayArrayCount()/_DicCurrentShowUIForms.count={}", kClass,
                           _DicCurrentShowUIForms.size()));
    Log::Write(fmt::format("{}/Test_DisplayArrayCount()/_StaCurrentUIForms.count={}", kClass,
                           _StaCurrentUIForms.size()));
}

}  // namespace Quorvel
