/*
 * Maps skill records and their bullets to named fields, and holds the two routes by which a live
 * skill object gets a record of its own: the copy constructor builds a fresh one, and CopyFrom
 * refills one already in hand. Both routes have to end in the same state, so a member added to
 * SkillData belongs in both lists, and in Reflect as well if it is authored. Label supplies the
 * name used in messages, and both routes store its result in the copy.
 */
#include "skills/SkillData.h"

#include "engine/core/Codecs.h"
#include "engine/core/Reflection.h"

ENGINE_REGISTER_RECORD(SkillData, "SkillData");

void BolletData::Reflect(engine::Fields<BolletData>& f) {
    f.Field("name", &BolletData::name)
        .Field("scale", &BolletData::scale)
        .Field("sprite", &BolletData::sprite)
        .Field("gridSize", &BolletData::gridSize)
        .Field("Layer", &BolletData::Layer)
        .Field("move", &BolletData::move)
        .Field("speed", &BolletData::speed)
        .Field("range", &BolletData::range)
        .Field("shootAngle", &BolletData::shootAngle)
        .Field("shotGunBolletNum", &BolletData::shotGunBolletNum)
        .Field("spreadAngle", &BolletData::spreadAngle);
}

// The template slots, attackTargets, recordName, checked and configError are not listed because
// they are working state filled in while the program runs, not authored values.
void SkillData::Reflect(engine::Fields<SkillData>& f) {
    f.Field("skillID", &SkillData::skillID)
        .Field("templateName", &SkillData::templateName)
        .Field("durationTime", &SkillData::durationTime)
        .Field("AttackCD", &SkillData::AttackCD)
        .Field("bollet", &SkillData::bollet)
        .Field("selectorType", &SkillData::selectorType)
        .Field("selectSelf", &SkillData::selectSelf)
        .Field("fanAngle", &SkillData::fanAngle)
        .Field("fanRadius", &SkillData::fanRadius)
        .Field("imapactType", &SkillData::imapactType)
        .Field("finshType", &SkillData::finshType)
        .Field("attackColiderSelectLayers", &SkillData::attackColiderSelectLayers)
        .Field("animationName", &SkillData::animationName)
        .Field("positionType", &SkillData::positionType)
        .Field("templateposition", &SkillData::templateposition)
        .Field("posFuncName", &SkillData::posFuncName)
        .Field("Nodeployer", &SkillData::Nodeployer)
        .Field("States", &SkillData::States)
        .Field("Duration", &SkillData::Duration)
        .Field("damegeCD", &SkillData::damegeCD)
        .Field("damage", &SkillData::damage)
        .Field("minDamage", &SkillData::minDamage)
        .Field("damageOnce", &SkillData::damageOnce)
        .Field("damaged", &SkillData::damaged);
}

// Copying a SharedList copies its handle, so templates loaded later into the source's slots show
// up in this copy too; the plain vectors, strings and bollet are duplicated. A member left out of
// this list would silently take its default value.
SkillData::SkillData(const SkillData& other)
    : skillTemplate(other.skillTemplate),
      skillID(other.skillID),
      templateName(other.templateName),
      durationTime(other.durationTime),
      AttackCD(other.AttackCD),
      bollet(other.bollet),
      selectorType(other.selectorType),
      selectSelf(false),
      fanAngle(other.fanAngle),
      fanRadius(other.fanRadius),
      imapactType(other.imapactType),
      finshType(other.finshType),
      attackTargets(other.attackTargets),
      attackColiderSelectLayers(other.attackColiderSelectLayers),
      animationName(other.animationName),
      positionType(other.positionType),
      templateposition(other.templateposition),
      posFuncName(other.posFuncName),
      Nodeployer(false),
      States(other.States),
      Duration(other.Duration),
      damegeCD(other.damegeCD),
      damage(other.damage),
      minDamage(other.minDamage),
      damageOnce(other.damageOnce),
      damaged(other.damaged),
      recordName(other.Label()),
      checked(other.checked),
      configError(other.configError) {}

void SkillData::CopyFrom(const SkillData& other) {
    // Without this return, copying a record onto itself would clear its own selectSelf and
    // Nodeployer.
    if (&other == this) return;
    skillTemplate = other.skillTemplate;
    skillID = other.skillID;
    templateName = other.templateName;
    durationTime = other.durationTime;
    AttackCD = other.AttackCD;
    bollet = other.bollet;
    selectorType = other.selectorType;
    selectSelf = false;
    fanAngle = other.fanAngle;
    fanRadius = other.fanRadius;
    imapactType = other.imapactType;
    finshType = other.finshType;
    // Assigned in place, so room already reserved here for targets stays available to the next
    // selection.
    attackTargets = other.attackTargets;
    attackColiderSelectLayers = other.attackColiderSelectLayers;
    animationName = other.animationName;
    positionType = other.positionType;
    templateposition = other.templateposition;
    posFuncName = other.posFuncName;
    Nodeployer = false;
    States = other.States;
    Duration = other.Duration;
    damegeCD = other.damegeCD;
    damage = other.damage;
    minDamage = other.minDamage;
    damageOnce = other.damageOnce;
    damaged = other.damaged;
    // Label returns a new string, so it is called only when the source has no name; assigning
    // recordName directly can reuse this record's buffer.
    if (other.recordName.empty())
        recordName = other.Label();
    else
        recordName = other.recordName;
    // Travels together with configError: a copy of a checked record is not checked again and its
    // fault is not logged twice.
    checked = other.checked;
    configError = other.configError;
}

std::string SkillData::Label() const {
    if (!recordName.empty()) return recordName;
    // The lookup goes by this record's address, which a copy does not share; that is why copies
    // store the label as text. A source with neither name nor path gives its copies "(unnamed
    // skill)" as their recordName.
    std::string path = engine::detail::PathOfAsset(this);
    return path.empty() ? std::string("(unnamed skill)") : path;
}
