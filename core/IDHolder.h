#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

// Carries an identifier on a scene object. Every holder joins allIDHolders when it is created
// and is never removed; destroyed holders read as absent.
class IDHolder : public engine::Component {
public:
    // Joins allIDHolders.
    void OnCreate() override;

    // The object of the first holder with the identifier, or nullptr.
    static engine::SceneObject* GetSceneObjectWithID(int ID);
    // Empties allIDHolders; the game never calls it.
    static void ClearIDHoldersList() { allIDHolders.clear(); }

    static void Reflect(engine::Fields<IDHolder>& f) { f.Field("UniqueID", &IDHolder::UniqueID); }

    int UniqueID = -1;
    static inline std::vector<engine::Weak<IDHolder>> allIDHolders;
};
