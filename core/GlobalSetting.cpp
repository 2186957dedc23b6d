#include "core/GlobalSetting.h"

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "map/MapDemo.h"

ENGINE_REGISTER_COMPONENT(GlobalSetting, "GlobalSetting");

namespace {

// Singletons made on demand go under the registry's singleton node.
engine::Transform* SingletonNodeOfRegistry() {
    if (!engine::Scene::Current()) return nullptr;
    return GlobalSetting::Instance()->SingletonNode;
}

const bool parentProviderSet = [] {
    Common::SetSingletonParentProvider(&SingletonNodeOfRegistry);
    return true;
}();

}  // namespace

void GlobalSetting::Reflect(engine::Fields<GlobalSetting>& f) {
    f.Field("BattleSence", &GlobalSetting::BattleSence)
        .Field("SingletonNode", &GlobalSetting::SingletonNode)
        .Field("Canvas", &GlobalSetting::Canvas)
        .Field("UICanvas", &GlobalSetting::UICanvas)
        .Field("BulletNode", &GlobalSetting::BulletNode)
        .Field("CoinNode", &GlobalSetting::CoinNode)
        .Field("CreateEnemyNode", &GlobalSetting::CreateEnemyNode)
        .Field("mapDemo", &GlobalSetting::mapDemo)
        .Field("px", &GlobalSetting::px)
        .Field("py", &GlobalSetting::py)
        .Field("GlobalLayer", &GlobalSetting::GlobalLayer)
        .Field("CreateEnemyLeftTime", &GlobalSetting::CreateEnemyLeftTime)
        .Field("CreateMonster", &GlobalSetting::CreateMonster)
        .Field("CreateMap", &GlobalSetting::CreateMap)
        .Field("MainCamera", &GlobalSetting::MainCamera)
        .Field("UICamera", &GlobalSetting::UICamera);
}

void GlobalSetting::Init() {
    Common::SetSingletonParentProvider(&SingletonNodeOfRegistry);
    GlobalLayer["Enemy"] = {"Player", "Wall"};
    GlobalLayer["Player"] = {"Enemies"};
    GlobalLayer["PlayerAttack"] = {"Enemies"};
    GlobalLayer["EnemyAttack"] = {"Player"};
}

void GlobalSetting::OnUpdate() {
    if (!CreateMap || !mapDemo) return;
    mapDemo->probability = 0.95f;
    mapDemo->RandomMap();
    CreateMap = false;
}
