#pragma once
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "ai/FSMObject.h"

namespace AI::SFM {

class FSMState;
class FSMTrigger;

// Raised for a state machine configuration that cannot be built.
class FSMConfigurationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Makes states and triggers by class name, one object per class for the whole process, from
// a registry of constructors keyed by full class name ("AI.SFM.TestFindPlayerState").
class StateFactory {
public:
    using Maker = std::unique_ptr<FSMObject> (*)();

    // The object of class "AI.SFM." + StateID + "State".
    static FSMState* CreateFSMState(const std::string& StateID);
    // The object of class "AI.SFM." + TriiggerID + "Trigger".
    static FSMTrigger* CreateFSMTrigger(const std::string& TriiggerID);
    // The one object of the class, made (and initialised) on first request. Throws
    // FSMConfigurationError when no class has that name.
    static FSMObject* CreateObject(const std::string& className);
    static bool HasClass(const std::string& className);
    // Adds a class to the registry (tests add probe classes this way).
    static void Register(const std::string& className, Maker make);

    // Objects made so far by class name; never emptied.
    static std::map<std::string, std::unique_ptr<FSMObject>>& cache();

    template <class T>
    static std::unique_ptr<FSMObject> Make() {
        return std::make_unique<T>();
    }

private:
    static std::map<std::string, Maker>& registry();
};

}  // namespace AI::SFM
