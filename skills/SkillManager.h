#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "skills/SkillData.h"

class ICharacter;

// A character's catalogue of skill records and the factory of live skill objects.
class SkillManager : public engine::Component {
public:
    // The first record of the catalogue with that id, or nullptr.
    std::shared_ptr<SkillData> PrepareSkill(int id) const;
    // The first record for which the predicate holds, or nullptr.
    std::shared_ptr<SkillData> Find(const std::function<bool(const SkillData&)>& predicate) const;
    // InitSkill on every record, in order.
    void InitAllSkills();
    // Loads the template of every templateName into its skillTemplate slot (the slots grow to
    // fit) and checks the record once; a faulty record is reported by name and keeps its error.
    void InitSkill(SkillData& data);
    // Makes the live object of templateName[index] from the pool, places it, gives its deployer
    // a private copy of `data` and deploys it. Returns objectId; -1 for a Nodeployer record
    // and for a faulty record or placement (reported by name, nothing deployed).
    int GenerateSkill(int index, const std::shared_ptr<SkillData>& data, int objectId,
                      ICharacter* character);
    // Gives every free pooled object of the record's templates what its first deployment would
    // allocate (an identifier holder, the deployer's own copy of the record, room for targets),
    // so a crowd meeting objects never used before allocates nothing; one in use gets room for
    // targets in the record of its use. Deploys nothing.
    // The object that fires a record's shots also gets a spare copy of the record for every
    // bullet the pool holds, as the bullets in flight keep theirs.
    static void PrimePooledObjects(const std::shared_ptr<SkillData>& data);

    // Checks what a record names: templates (each carrying a deployer), selector, impact and
    // finish classes, and layers. Returns "" when usable, else what is wrong.
    static std::string CheckRecord(SkillData& data);

    static void Reflect(engine::Fields<SkillManager>&) {}

    std::vector<std::shared_ptr<SkillData>> skills;

private:
    static void PrimeShotRecords(const SkillData& data, const std::string& key);
};
