#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"

namespace Quorvel {

// Loads resources by path from the application's resources, optionally keeping them.
class ResourcesMgr : public engine::Component {
public:
    // The loader; made on an object "_ResourceMgr" on first use.
    static ResourcesMgr* GetInstance();

    // The cached entry for `path`, else a fresh load (kept when `isCatch`); none, with an error
    // line, when nothing is at the path. T is engine::ObjectTemplate or engine::TextAsset.
    template <class T>
    std::shared_ptr<const T> LoadResource(const std::string& path, bool isCatch) {
        if (auto it = ht.find(path); it != ht.end())
            return std::static_pointer_cast<const T>(it->second);
        std::shared_ptr<const T> resource = Load<T>(path);
        if (!resource) {
            engine::Log::Error(
                "Quorvel.ResourcesMgr/GetInstance()/TResource 提取的资源找不到，请检查。 path={}",
                path);
            return nullptr;
        }
        if (isCatch) ht[path] = resource;
        return resource;
    }
    // An instance of the template at `path`; none, with an error line, when it cannot be made.
    engine::SceneObject* LoadAsset(const std::string& path, bool isCatch);

    static void Reflect(engine::Fields<ResourcesMgr>&) {}

    std::unordered_map<std::string, std::shared_ptr<const void>> ht;

private:
    template <class T>
    static std::shared_ptr<const T> Load(const std::string& path);
    static inline engine::Weak<ResourcesMgr> instance_;
};

template <>
inline std::shared_ptr<const engine::ObjectTemplate> ResourcesMgr::Load(const std::string& path) {
    return engine::Resources::LoadTemplate(path);
}
template <>
inline std::shared_ptr<const engine::TextAsset> ResourcesMgr::Load(const std::string& path) {
    return engine::Resources::LoadText(path);
}

// Empty components the framework ships for scene experiments.
class Test : public engine::Component {
public:
    static void Reflect(engine::Fields<Test>&) {}
};
class Test2 : public engine::Component {
public:
    static void Reflect(engine::Fields<Test2>&) {}
};

}  // namespace Quorvel
