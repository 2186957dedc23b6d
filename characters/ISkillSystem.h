#pragma once
#include <string>
#include <vector>

class SkillSystem;

// A character's skill system as the characters see it; the skills layer implements it with
// SkillSystem, registered under the component name "SkillSystem".
class ISkillSystem {
public:
    virtual ~ISkillSystem() = default;
    // Binds the system to its character. With `recordNames` (skill record asset names, the
    // enemy's authored skills) the catalogue becomes those records; with nullptr it is left
    // empty (the player's skills come from its equipment).
    virtual void InitSkills(const std::vector<std::string>* recordNames) = 0;
    virtual SkillSystem* AsSkillSystem() = 0;
};
