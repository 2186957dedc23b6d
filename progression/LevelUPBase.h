#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "characters/EquipMentName.h"

ENGINE_ENUM(UpgradeType, Damege, Radius, Count, DurationTime, CD, Equip)

// The names of the upgrade assets, in loading order.
ENGINE_ENUM(LevelUPBaseName, Test111, Test112, Test113, Test114, Test115, Test121, Test122, Test123, Test124,
            Test125, Test200, Test211, Test212, Test213, Test214, Test215, Test221, Test222, Test223, Test224,
            Test225, Test231, Test232, Test233, Test234, Test235, Test300, Test311, Test312, Test313, Test314,
            Test315, Test321, Test322, Test323, Test324, Test325, Test400, Test411, Test412, Test413, Test414,
            Test415, Test421, Test422, Test423, Test424, Test425)

// One upgrade: a new equipment, or more of one number of an equipment.
struct LevelUPBaseData {
    ::EquipMentName EquipMentname = ::EquipMentName::None;
    ::UpgradeType upgradeType = ::UpgradeType::Damege;
    float Value = 0;
    std::string description;
    static void Reflect(engine::Fields<LevelUPBaseData>& f) {
        f.Field("EquipMentname", &LevelUPBaseData::EquipMentname)
            .Field("upgradeType", &LevelUPBaseData::upgradeType)
            .Field("Value", &LevelUPBaseData::Value)
            .Field("description", &LevelUPBaseData::description);
    }
};

// A choice button of the level-up form, and the run's pool of upgrades on offer.
class LevelUPBase : public engine::Component {
public:
    // Empties both lists; a run start calls it.
    static void PoolReset();
    // Loads the records when none are loaded (the "get equipment" ones form the pool), then
    // a random record of the pool from the engine's generator; none when the pool is empty.
    static std::shared_ptr<LevelUPBaseData> GetDataInPool();

    static void Reflect(engine::Fields<LevelUPBase>&) {}

    static inline std::vector<std::shared_ptr<LevelUPBaseData>> AlllevelBases;
    static inline std::vector<std::shared_ptr<LevelUPBaseData>> levelBasesPool;
};
