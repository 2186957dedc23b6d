#include "progression/LevelUPBase.h"

#include "config/ResourceManager.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Text.h"

ENGINE_REGISTER_RECORD(LevelUPBaseData, "LevelUPBaseData");
ENGINE_REGISTER_COMPONENT(LevelUPBase, "LevelUPBase");

void LevelUPBase::Reflect(engine::Fields<LevelUPBase>& f) {
    f.Field("description", &LevelUPBase::description).Field("Nametext", &LevelUPBase::Nametext);
}

void LevelUPBase::PoolReset() {
    AlllevelBases.clear();
    levelBasesPool.clear();
}

std::shared_ptr<LevelUPBaseData> LevelUPBase::GetDataInPool() {
    if (AlllevelBases.empty()) {
        for (const auto& [value, name] : engine::EnumInfoOf<LevelUPBaseName>().members) {
            auto record = ResourceManager::Load<LevelUPBaseData>(name);
            if (!record) continue;
            AlllevelBases.push_back(record);
            if (record->upgradeType == UpgradeType::Equip) levelBasesPool.push_back(record);
        }
    }
    if (levelBasesPool.empty()) return nullptr;
    const int i = engine::Random::Range(0, static_cast<int>(levelBasesPool.size()));
    return levelBasesPool[static_cast<size_t>(i)];
}
