#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "skills/SelectorsAndEffects.h"

// Makes selectors and effects by class name ("{0}AttackSelector", "{0}ImapactEffect",
// "{0}FinshEffect"), one shared instance per class for the whole game.
class DeployerConfigFactory {
public:
    // The selector of selectorType[num], or nullptr.
    static IAttackSelector* CreateAttackSelector(int num, const SkillData& data);
    // One entry per imapactType (nullptr for an unknown class); `present` false when the
    // record names none.
    static std::vector<IImapactEffect*> CreateImactEffects(int num, const SkillData& data,
                                                           bool* present = nullptr);
    // The same into `effects` (emptied first), which keeps its room between deploys.
    static void FillImactEffects(const SkillData& data, std::vector<IImapactEffect*>& effects,
                                 bool* present = nullptr);
    static std::vector<IFinshEffect*> CreateFinshEffects(const SkillData& data);
    // The finish effect of one finshType entry, or nullptr.
    static IFinshEffect* FinshEffect(const std::string& type);

    // The shared instance of `className` as a T, or nullptr when the class is unknown or is
    // not a T.
    template <class T>
    static T* CreateObject(const std::string& className) {
        auto it = cache().find(className);
        if (it == cache().end()) it = cache().emplace(className, Make(className)).first;
        return dynamic_cast<T*>(it->second.get());
    }

    // Whether a class of that name can be made.
    static bool Knows(const std::string& className);

private:
    // The shared instance of prefix + suffix, found by the prefix alone, so a deploy builds no
    // class name (the instances live for the whole game, as the cache does).
    template <class T>
    static T* ByPrefix(const std::string& prefix, const char* suffix) {
        static std::map<std::string, T*> byPrefix;
        auto it = byPrefix.find(prefix);
        if (it == byPrefix.end())
            it = byPrefix.emplace(prefix, CreateObject<T>(prefix + suffix)).first;
        return it->second;
    }

    struct Instance {
        virtual ~Instance() = default;
    };
    template <class C>
    struct Holder : Instance, C {};
    static std::unique_ptr<Instance> Make(const std::string& className);
    static std::map<std::string, std::unique_ptr<Instance>>& cache();
};
