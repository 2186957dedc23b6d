#include "characters/TestEnemy.h"

#include "core/IDFactory.h"
#include "core/IDHolder.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

ENGINE_REGISTER_COMPONENT(TestEnemy, "TestEnemy");

void TestEnemy::Init(std::shared_ptr<CharacterAttributes> attributes) {
    characterAttributes = std::move(attributes);
    if (!iDHolder) iDHolder = GetComponent<IDHolder>();
    if (!iDHolder) iDHolder = sceneObject().AddComponent<IDHolder>();
    iDHolder->UniqueID = IDFactory::GetUniqueID();
}

int TestEnemy::ID() const { return iDHolder ? iDHolder->UniqueID : -1; }
