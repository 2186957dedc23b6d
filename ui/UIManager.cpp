#include "ui/UIManager.h"

#include "config/ResourceManager.h"
#include "core/GlobalSetting.h"
#include "core/ObjectPool.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "ui/BaseUIForms.h"

ENGINE_REGISTER_COMPONENT(UIManager, "UIManager");

UIManager* UIManager::GetInstance() {
    if (UIManager* m = instance_.get()) return m;
    engine::Scene* scene = engine::Scene::Current();
    if (!scene) return nullptr;
    instance_ = scene->CreateObject("_UIManager")->AddComponent<UIManager>();
    return instance_.get();
}

BaseUIForms* UIManager::ShowUIForms(const std::string& name, bool showFalse, int sort) {
    (void)sort;
    if (showFalse) return nullptr;
    auto prefab = ResourceManager::Load<engine::ObjectTemplate>(name);
    if (!prefab) return nullptr;
    engine::SceneObject* o =
        Common::ObjectPool::Instance()->CreateObject(name, prefab.get(), {}, {}, GlobalSetting::Instance()->Canvas);
    BaseUIForms* form = o->GetComponent<BaseUIForms>();
    if (!form) return nullptr;
    form->Init();
    form->Display();
    shown_[name] = form;
    return form;
}

void UIManager::CloseOrReturnUIForms(const std::string& name) {
    auto it = shown_.find(name);
    if (it == shown_.end()) return;
    if (BaseUIForms* form = it->second.get()) form->Hiding();
    shown_.erase(it);
}
