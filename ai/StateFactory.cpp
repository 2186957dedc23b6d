/*
 * Turns configuration names into shared state and trigger objects. The two typed creators build a
 * full class name, let CreateObject find or make the object, and check its kind through Typed. The
 * registry says how to make a class and the cache owns what was made, so callers get plain
 * pointers that they must not delete.
 */
#include "ai/StateFactory.h"

#include "ai/FSMState.h"
#include "ai/FSMTrigger.h"
#include "ai/States.h"
#include "ai/Triggers.h"

namespace AI::SFM {

namespace {

template <class T>
T* Typed(FSMObject* object, const std::string& className, const char* kind) {
    // A registered class of the wrong kind gives a null cast, which becomes an error naming the
    // class.
    T* typed = dynamic_cast<T*>(object);
    if (!typed) throw FSMConfigurationError("the class \"" + className + "\" is no " + kind);
    return typed;
}

}  // namespace

std::map<std::string, StateFactory::Maker>& StateFactory::registry() {
    // A local static is built on the first call, so Register also works during the start-up of
    // other static objects.
    static std::map<std::string, Maker> classes{
        {"AI.SFM.TestFindPlayerState", &Make<TestFindPlayerState>},
        {"AI.SFM.TestAttackPlayerState", &Make<TestAttackPlayerState>},
        {"AI.SFM.TestAttackPlayerBolletState", &Make<TestAttackPlayerBolletState>},
        {"AI.SFM.InAttackDistanceTrigger", &Make<InAttackDistanceTrigger>},
        {"AI.SFM.WithOutAttackDistanceTrigger", &Make<WithOutAttackDistanceTrigger>},
        {"AI.SFM.CanShootBolletTrigger", &Make<CanShootBolletTrigger>},
    };
    return classes;
}

std::map<std::string, std::unique_ptr<FSMObject>>& StateFactory::cache() {
    static std::map<std::string, std::unique_ptr<FSMObject>> objects;
    return objects;
}

FSMState* StateFactory::CreateFSMState(const std::string& StateID) {
    const std::string className = "AI.SFM." + StateID + "State";
    return Typed<FSMState>(CreateObject(className), className, "state");
}

FSMTrigger* StateFactory::CreateFSMTrigger(const std::string& TriiggerID) {
    const std::string className = "AI.SFM." + TriiggerID + "Trigger";
    return Typed<FSMTrigger>(CreateObject(className), className, "trigger");
}

FSMObject* StateFactory::CreateObject(const std::string& className) {
    auto& objects = cache();
    auto it = objects.find(className);
    if (it == objects.end()) {
        auto maker = registry().find(className);
        if (maker == registry().end())
            throw FSMConfigurationError("no state or trigger class \"" + className + "\"");
        // Cached only after Init has returned: if Init throws, no object without its id stays
        // behind, and the next request tries again.
        std::unique_ptr<FSMObject> object = maker->second();
        object->Init();
        it = objects.emplace(className, std::move(object)).first;
    }
    return it->second.get();
}

bool StateFactory::HasClass(const std::string& className) {
    return registry().count(className) != 0;
}

void StateFactory::Register(const std::string& className, Maker make) {
    // Replaces an existing maker, but an object of that class already in the cache stays in use.
    registry()[className] = make;
}

}  // namespace AI::SFM
