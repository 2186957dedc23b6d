#pragma once
#include <memory>
#include <string>
#include <vector>

#include "characters/CharacterAttributes.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Template.h"

namespace engine {
class Transform;
}

// The physics layers bullets live on or hurt; a member's name is the layer's name.
ENGINE_ENUM(BolletLayer, PlayerBollet, EnemyBollet, Player, Enemies)

// Where a live skill object is put when it is made. Only Transfrom, Distance, FirePos and
// StatickFirePos move it; the others leave it where the pool put it.
ENGINE_ENUM(SkillTemplatePosition, Transfrom, BattleSenceTransfrom, Distance, CharacterSelector,
            func, Shoot, FirePos, StatickFirePos)

// Part of the skill vocabulary, read by nothing.
ENGINE_ENUM(SkillAttackType, Group, Single)
ENGINE_ENUM(SkillMoveTargetType, Self, CharacterSelector, Distance)

// A list that copies of a record share with their source (the same list object). Reads and
// writes as a plain JSON list.
template <class T>
class SharedList {
public:
    SharedList() : list_(std::make_shared<std::vector<T>>()) {}
    std::vector<T>& operator*() const { return *list_; }
    std::vector<T>* operator->() const { return list_.get(); }
    std::vector<T>* get() const { return list_.get(); }
    bool SharesWith(const SharedList& other) const { return list_ == other.list_; }

private:
    std::shared_ptr<std::vector<T>> list_;
};

namespace engine {
template <class T>
struct Codec<SharedList<T>> {
    static void Read(const Json& j, SharedList<T>& v, ReadContext& c) {
        Codec<std::vector<T>>::Read(j, *v, c);
    }
    static Json Write(const SharedList<T>& v) { return Codec<std::vector<T>>::Write(*v); }
};
}  // namespace engine

// How a bullet looks and flies; owned by its skill record (every copy has its own).
struct BolletData {
    std::string name;
    engine::Vec2 scale{1, 1};
    // Carried, never read (a sprite resource path).
    std::string sprite;
    engine::Vec2i gridSize{0, 0};
    BolletLayer Layer = BolletLayer::PlayerBollet;
    bool move = true;
    // World units per second for a flying bullet; degrees per second for an orbit.
    float speed = 0;
    float range = 0;
    // Flight direction; the bullet deployer writes it before every shot.
    engine::Vec2 shootAngle{1, 0};
    // Objects in an orbit ring.
    int shotGunBolletNum = 0;
    float spreadAngle = 0;

    static void Reflect(engine::Fields<BolletData>& f);
};

// One skill: what its live object is made from, where it goes, what it selects and does.
// Authored as a data asset and shared; every live skill object works on its own copy (the
// copy constructor below), which upgrades then change.
class SkillData {
public:
    SkillData() = default;
    // The copy of a live skill object: owns its name, type, target and placement lists and its
    // bullet; shares the template slots and the selected layers with the source; selectSelf
    // and Nodeployer are false in every copy.
    SkillData(const SkillData& other);
    SkillData& operator=(const SkillData&) = delete;
    // Makes this record what the copy constructor would make of `other`, reusing this one's
    // lists and texts, so a deployer that deploys again allocates nothing.
    void CopyFrom(const SkillData& other);

    // Slot i holds the template of templateName[i]; InitSkill fills it.
    SharedList<std::shared_ptr<const engine::ObjectTemplate>> skillTemplate;
    int skillID = 0;
    std::vector<std::string> templateName;
    float durationTime = 0;
    float AttackCD = 0;
    BolletData bollet;
    std::vector<std::string> selectorType;
    bool selectSelf = false;
    // Full opening angle of the fan selector, degrees.
    float fanAngle = 0;
    // Radius of the selectors, the continuous-damage area, the orbit and the damage falloff.
    float fanRadius = 0;
    std::vector<std::string> imapactType;
    std::vector<std::string> finshType;
    // The targets of the last selection; entries read as absent once their object is gone.
    std::vector<engine::Weak<engine::SceneObject>> attackTargets;
    SharedList<std::string> attackColiderSelectLayers;
    // None deploys at once, without animation.
    ::CharacterStatus animationName = ::CharacterStatus::None;
    std::vector<SkillTemplatePosition> positionType;
    engine::Vec3 templateposition{0, 0, 0};
    std::string posFuncName;
    bool Nodeployer = false;
    std::vector<std::string> States;
    std::string Duration;
    float damegeCD = 0;
    float damage = 0;
    float minDamage = 0;
    bool damageOnce = false;
    bool damaged = false;

    // The resource name or path the record came from, for messages ("" when made in code);
    // copies keep it.
    std::string recordName;
    // Set once the record's classes, templates and layers have been checked; copies keep it.
    bool checked = false;
    // What is wrong with the record ("" when nothing); a faulty record deploys nothing.
    std::string configError;

    // recordName, else the asset path the record was loaded from, else "(unnamed skill)".
    std::string Label() const;

    static void Reflect(engine::Fields<SkillData>& f);
};
