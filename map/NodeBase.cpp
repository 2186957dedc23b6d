/*
 * Keeps one area's links, connectors and spawn points, and brings enemies into the area. After
 * Init sets the position, GetNextNode fills Next from the floor and CheckNextNode prunes it;
 * AddNode later copies the remaining links into the connectors. Enemies come from the object pool,
 * receive their attributes, are initialised and are then filed in the live enemy table.
 */
#include "map/NodeBase.h"

#include <stdexcept>

#include "core/GlobalSetting.h"
#include "core/ObjectPool.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "map/CreateMonsterNode.h"
#include "map/IMonster.h"
#include "map/NodeWay.h"
#include "map/PathFinder.h"

ENGINE_REGISTER_COMPONENT(NodeBase, "NodeBase");

// Must run before the links are set, because GetNextNode works from pos and Init empties Next. It
// drops the pointers without returning any object to the pool.
void NodeBase::Init(engine::Vec2i p) {
    monsters.clear();
    pos = p;
    Next.fill(nullptr);
    nodes.fill(nullptr);
}

void NodeBase::GetNextNode(const MapDemo::FloorDictionary& floor) {
    // Side 0 is y + 1, side 1 is x + 1, side 2 is y - 1 and side 3 is x - 1.
    GetNextNodeFunc(3, pos.x - 1, pos.y, floor);
    GetNextNodeFunc(0, pos.x, pos.y + 1, floor);
    GetNextNodeFunc(1, pos.x + 1, pos.y, floor);
    GetNextNodeFunc(2, pos.x, pos.y - 1, floor);
}

void NodeBase::GetNextNodeFunc(int side, int x, int y, const MapDemo::FloorDictionary& floor) {
    const MapDemo::AreaData* area = floor.Find({x, y});
    Next[side] = area ? area->nodeBase : nullptr;
}

void NodeBase::CheckNextNode(const MapDemo::FloorDictionary& floor) {
    const MapDemo::AreaData* self = floor.Find({pos.x, pos.y});
    for (int i = 0; i < 4; ++i) {
        if (!Next[i]) continue;
        const MapDemo::AreaData* other = floor.Find({Next[i]->pos.x, Next[i]->pos.y});
        // A link over side 1 needs this area open on side 1 and the neighbour open on side 3. An
        // area missing from the floor counts as closed.
        const bool open =
            self && self->direction[i] >= 1 && other && other->direction[NextValueCache.at(i)] > 0;
        if (!open) Next[i] = nullptr;
    }
}

void NodeBase::AddNode(int way, NodeWay* connector) {
    if (way < 0 || way > 3)
        throw std::out_of_range("NodeBase::AddNode: side " + std::to_string(way));
    nodes[way] = connector;
    connector->Parent = this;
    connector->order = way;
    // Copies the link as it stands now; a later change to Next does not reach the connector.
    connector->Next = Next[way];
    connector->transform().SetParent(&transform(), true);
}

void NodeBase::ClearNodes() {
    // Checked for all four before the first is returned, so a throw leaves the connectors
    // untouched. The entries in nodes stay set afterwards.
    for (NodeWay* n : nodes)
        if (!n) throw std::logic_error("NodeBase::ClearNodes needs all four connectors");
    Common::ObjectPool* pool = Common::ObjectPool::Instance();
    for (NodeWay* n : nodes) pool->CollectObject(&n->sceneObject(), 0);
}

void NodeBase::AddCreateMonsterNode(engine::SceneObject* spawnPoint) {
    CreateMonsterNode* point = spawnPoint ? spawnPoint->GetComponent<CreateMonsterNode>() : nullptr;
    if (!point)
        throw std::invalid_argument(
            "NodeBase::AddCreateMonsterNode: the object has no CreateMonsterNode");
    point->Parent = this;
    monsters.push_back(point);
    // The spawn point search looks at one area's points at a time.
    CreateMonsterNode::MakeRoomFor(monsters.size());
}

CreateMonsterNode* NodeBase::GetRandomCanCreateMonsterNode() const {
    if (monsters.empty())
        throw std::logic_error(
            "NodeBase::GetRandomCanCreateMonsterNode: the area has no spawn point");
    // Relies on Range excluding its upper bound, as the size itself is not a valid index.
    return monsters[static_cast<size_t>(
        engine::Random::Range(0, static_cast<int>(monsters.size())))];
}

IMonster* NodeBase::TakeEnemy(CreateMonsterNode& spawnPoint, const std::string& name) {
    engine::SceneObject* go = Common::ObjectPool::Instance()->CreateObject(
        name, spawnPoint.transform().position(), {0, 0, 0}, &transform());
    // An empty result from the pool means no enemy, while an object without an IMonster is a
    // template error and throws.
    if (!go) return nullptr;
    IMonster* enemy = go->GetComponent<IMonster>();
    if (!enemy)
        throw std::runtime_error("NodeBase::CreateMonster: the template \"" + name +
                                 "\" has no enemy");
    return enemy;
}

IMonster* NodeBase::Enlist(IMonster& enemy) {
    // An enemy that cannot be set up has gone back to the pool: no enemy this time.
    if (!enemy.Init()) return nullptr;
    // Placement and filing follow a successful Init, so an enemy that failed is not entered in the
    // table.
    enemy.SetNodePos(pos, 0, pos, WayPos::House);
    enemy.SetEnemyTableEntry(GlobalSetting::Instance()->AddEnemy(
        enemy.ID(), LiveRef<ICharacter>(&enemy, &enemy.GetSceneObject())));
    return &enemy;
}

IMonster* NodeBase::CreateMonster(CreateMonsterNode* spawnPoint,
                                  std::shared_ptr<CharacterAttributes> a, const std::string& name) {
    IMonster* enemy = spawnPoint ? TakeEnemy(*spawnPoint, name) : nullptr;
    if (!enemy) return nullptr;
    // The attributes must be in place before Enlist, which runs the enemy's Init.
    enemy->SetCharacterAttributes(std::move(a));
    return Enlist(*enemy);
}

IMonster* NodeBase::CreateMonster(CreateMonsterNode* spawnPoint, const CharacterAttributes& a,
                                  const std::string& name) {
    IMonster* enemy = spawnPoint ? TakeEnemy(*spawnPoint, name) : nullptr;
    if (!enemy) return nullptr;
    // The caller's record is only read here, so one set of attributes can serve several enemies.
    enemy->CopyCharacterAttributes(a);
    return Enlist(*enemy);
}
