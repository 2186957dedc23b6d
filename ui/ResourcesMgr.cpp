/*
 * Provides a shared loader component and creates objects from templates. LoadAsset gets the
 * template from LoadResource, which handles the cache, and then instantiates it.
 */
#include "ui/ResourcesMgr.h"

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

ENGINE_REGISTER_COMPONENT(Quorvel::ResourcesMgr, "ResourcesMgr");
ENGINE_REGISTER_COMPONENT(Quorvel::Test, "Test");
ENGINE_REGISTER_COMPONENT(Quorvel::Test2, "Test2");

namespace Quorvel {

ResourcesMgr* ResourcesMgr::GetInstance() {
    // The weak handle gives null once the component is gone, so the next call makes a new loader
    // with an empty cache.
    if (ResourcesMgr* m = instance_.get()) return m;
    engine::Scene* scene = engine::Scene::Current();
    if (!scene) return nullptr;
    instance_ = scene->CreateObject("_ResourceMgr")->AddComponent<ResourcesMgr>();
    return instance_.get();
}

engine::SceneObject* ResourcesMgr::LoadAsset(const std::string& path, bool isCatch) {
    std::shared_ptr<const engine::ObjectTemplate> prefab =
        LoadResource<engine::ObjectTemplate>(path, isCatch);
    engine::SceneObject* made = prefab ? prefab->Instantiate() : nullptr;
    // A wrong path logs two errors: one in LoadResource, one here.
    if (!made)
        engine::Log::Error("Quorvel.ResourcesMgr/LoadAsset()/克隆资源不成功，请检查。 path={}",
                           path);
    return made;
}

}  // namespace Quorvel
