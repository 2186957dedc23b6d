#pragma once
#include <memory>
#include <string>
#include <vector>

#include "characters/EquipMentName.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

ENGINE_ENUM(UpgradeType, Damege, Radius, Count, DurationTime, CD, Equip)

// The names of the upgrade assets, in loading order.
ENGINE_ENUM(LevelUPBaseName, Test111, Test112, Test113, Test114, Test115, Test121, Test122, Test123,
            Test124, Test125, Test200, Test211, Test212, Test213, Test214, Test215, Test221,
            Test222, Test223, Test224, Test225, Test231, Test232, Test233, Test234, Test235,
            Test300, Test311, Test312, Test313, Test314, Test315, Test321, Test322, Test323,
            Test324, Test325, Test400, Test411, Test412, Test413, Test414, Test415, Test421,
            Test422, Test423, Test424, Test425)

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

class EquipmentBase;
namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

// A choice button of the level-up form, and the run's pool of upgrades on offer.
//
// The form's set-up calls OfferChoices with its three buttons; a click on a button applies its
// upgrade (Choose), updates the pool, closes "LeveLUPNode" and raises "Stop" false.
class LevelUPBase : public engine::Component {
public:
    // Empties both lists; a run start calls it.
    static void PoolReset();
    // Loads the records when none are loaded (the "get equipment" ones form the pool), then
    // a random record of the pool from the engine's generator; none when the pool is empty.
    static std::shared_ptr<LevelUPBaseData> GetDataInPool();
    // After an Equip record was obtained: it leaves the pool and the other records of its
    // equipment that are not yet in it join. Other types change nothing.
    static void CheckChangePool(const std::shared_ptr<LevelUPBaseData>& record);
    // Up to `count` offers: the second differs from the first in type or equipment, the third
    // from both. When the pool cannot satisfy that, what it can give is offered (fewer, or a
    // repeat when the pool has a single record); an empty pool offers nothing. Never loops.
    static std::vector<std::shared_ptr<LevelUPBaseData>> DrawOffers(size_t count = 3);
    // The form's set-up: draws offers for the buttons (a button without an offer is hidden),
    // initialises each button with its offer and raises "Stop" true. With no offer at all the
    // level-up ends at once (CloseLevelUp). Returns the number of offers.
    static int OfferChoices(const std::vector<LevelUPBase*>& buttons);
    // Closes "LeveLUPNode" and raises "Stop" false.
    static void CloseLevelUp();

    // Shows `record` on this button (binding the button and its first text label once).
    void Init(std::shared_ptr<LevelUPBaseData> record);
    // The click: Equip adds the equipment to the live player, other types LeveUp the held
    // equipment (nothing when it is not held); then CheckChangePool and CloseLevelUp.
    void Choose();
    // Applies this button's non-Equip upgrade to the record copy of `equipment`'s deployer.
    void LeveUp(EquipmentBase& equipment);
    // The same for any record (tests, tools).
    static void ApplyUpgrade(const LevelUPBaseData& record, EquipmentBase& equipment);

    static void Reflect(engine::Fields<LevelUPBase>& f);

    std::shared_ptr<LevelUPBaseData> data;
    ::EquipMentName EquipMentname = ::EquipMentName::None;
    ::UpgradeType upgradeType = ::UpgradeType::Damege;
    float Value = 0;
    engine::ui::Button* button = nullptr;
    engine::ui::Text* description = nullptr;
    // The equipment's name label, authored on the form.
    engine::ui::Text* Nametext = nullptr;

    static inline std::vector<std::shared_ptr<LevelUPBaseData>> AlllevelBases;
    static inline std::vector<std::shared_ptr<LevelUPBaseData>> levelBasesPool;

private:
    bool clickBound = false;
};
