/*
 * Turns the class names in a skill record into shared selector and effect objects. The public
 * calls add a suffix to the short name from the record and go through ByPrefix to CreateObject,
 * which asks Make on a first request and keeps the result. Since one instance serves all
 * deployers, these classes must not hold the state of a single skill.
 */
#include "skills/DeployerConfigFactory.h"

#include <functional>
#include <unordered_map>

std::map<std::string, std::unique_ptr<DeployerConfigFactory::Instance>>&
DeployerConfigFactory::cache() {
    // A static inside the function is built on first use, so the cache is ready whoever asks
    // first.
    static std::map<std::string, std::unique_ptr<Instance>> c;
    return c;
}

std::unique_ptr<DeployerConfigFactory::Instance> DeployerConfigFactory::Make(
    const std::string& className) {
    // The classes a record may name, by their exact class names.
    static const std::unordered_map<std::string, std::function<std::unique_ptr<Instance>()>>
        classes = {
            {"CircleAttackSelector",
             [] { return std::make_unique<Holder<CircleAttackSelector>>(); }},
            {"FanAttackSelector", [] { return std::make_unique<Holder<FanAttackSelector>>(); }},
            {"TestDealDameageImapactEffect",
             [] { return std::make_unique<Holder<TestDealDameageImapactEffect>>(); }},
            {"TestDealDameageOnDistanceImapactEffect",
             [] { return std::make_unique<Holder<TestDealDameageOnDistanceImapactEffect>>(); }},
            {"FsmWorkFinshEffect", [] { return std::make_unique<Holder<FsmWorkFinshEffect>>(); }},
        };
    // An unknown name gives nullptr, which CreateObject caches as well, so it is not tried again.
    // A new class can be named in records once it has an entry above.
    auto it = classes.find(className);
    return it == classes.end() ? nullptr : it->second();
}

bool DeployerConfigFactory::Knows(const std::string& className) {
    // A dynamic_cast to void* yields the whole object whatever its type, so this tests existence
    // alone. It also creates and caches the instance.
    return CreateObject<void>(className) != nullptr;
}

IAttackSelector* DeployerConfigFactory::CreateAttackSelector(int num, const SkillData& data) {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (num < 0 || static_cast<size_t>(num) >= data.selectorType.size()) return nullptr;
    const std::string& prefix = data.selectorType[static_cast<size_t>(num)];
    if (prefix.empty()) return nullptr;
    return ByPrefix<IAttackSelector>(prefix, "AttackSelector");
}

std::vector<IImapactEffect*> DeployerConfigFactory::CreateImactEffects(int, const SkillData& data,
                                                                       bool* present) {
    std::vector<IImapactEffect*> effects;
    FillImactEffects(data, effects, present);
    return effects;
}

void DeployerConfigFactory::FillImactEffects(const SkillData& data,
                                             std::vector<IImapactEffect*>& effects, bool* present) {
    effects.clear();
    // Unknown names stay in the list as nullptr, keeping it in step with imapactType; callers must
    // test the entries.
    effects.reserve(data.imapactType.size());
    for (const auto& t : data.imapactType)
        effects.push_back(ByPrefix<IImapactEffect>(t, "ImapactEffect"));
    // An authored record always has the list, empty or not.
    if (present) *present = true;
}

std::vector<IFinshEffect*> DeployerConfigFactory::CreateFinshEffects(const SkillData& data) {
    std::vector<IFinshEffect*> effects;
    effects.reserve(data.finshType.size());
    for (const auto& t : data.finshType) effects.push_back(FinshEffect(t));
    return effects;
}

IFinshEffect* DeployerConfigFactory::FinshEffect(const std::string& type) {
    return ByPrefix<IFinshEffect>(type, "FinshEffect");
}
