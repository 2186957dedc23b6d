#include "characters/TestEnemy.h"

#include <algorithm>
#include <stdexcept>

#include "core/IDFactory.h"
#include "core/IDHolder.h"
#include "engine/core/SceneObject.h"
#include "map/PathFinder.h"

ENGINE_REGISTER_COMPONENT(TestEnemy, "TestEnemy");

void TestEnemy::Init() {
    if (!iDHolder) iDHolder = GetComponent<IDHolder>();
    if (!iDHolder) iDHolder = sceneObject().AddComponent<IDHolder>();
    iDHolder->UniqueID = IDFactory::GetUniqueID();
    if (!pathFinder) pathFinder = GetComponent<PathFinder>();
}

int TestEnemy::ID() const {
    return iDHolder ? iDHolder->UniqueID : -1;
}

void TestEnemy::SetID(int id) {
    if (iDHolder) iDHolder->UniqueID = id;
}

void TestEnemy::SetHealth(float value) {
    if (!characterAttributes) return;
    CharacterAttributes& a = *characterAttributes;
    a.Health = std::clamp(value, 0.0f, std::max(a.MaxHealth, 0.0f));
}

bool TestEnemy::Died() const {
    throw std::logic_error("TestEnemy::Died is not implemented");
}
void TestEnemy::SetDied(bool) {
    throw std::logic_error("TestEnemy::Died is not implemented");
}
engine::Transform* TestEnemy::DamagePos() const {
    throw std::logic_error("TestEnemy::DamagePos is not implemented");
}
void TestEnemy::SetDamagePos(engine::Transform*) {
    throw std::logic_error("TestEnemy::DamagePos is not implemented");
}
SkillSystem* TestEnemy::GetSkillSystem() {
    throw std::logic_error("TestEnemy::GetSkillSystem is not implemented");
}
std::map<int, int>& TestEnemy::damageCD() {
    throw std::logic_error("TestEnemy::damageCD is not implemented");
}
void TestEnemy::SetdamageCD(const std::map<int, int>&) {
    throw std::logic_error("TestEnemy::damageCD is not implemented");
}

void TestEnemy::UpdateCharacterStatus(CharacterStatus status) {
    if (characterAttributes) characterAttributes->CharacterStatus = status;
}

engine::Vec2i TestEnemy::GetNodePos() {
    return pathFinder ? pathFinder->Pos : engine::Vec2i{0, 0};
}

void TestEnemy::SetNodePos(engine::Vec2i nodePos, int outorder, engine::Vec2i lastNode,
                           WayPos wayPos) {
    if (pathFinder) pathFinder->SetNodePos(nodePos, outorder, lastNode, wayPos);
}

PathFinder* TestEnemy::GetPathFinder() {
    return pathFinder;
}
