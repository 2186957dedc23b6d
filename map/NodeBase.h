#pragma once
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Math.h"
#include "map/MapDemo.h"

class NodeWay;
class CreateMonsterNode;
class CharacterAttributes;
class IMonster;

// The scene node of one area of the floor: its coordinates, linked neighbours, connectors
// and spawn points. Its connectors, spawn points, door and enemies are its children, so they
// go back to the pool with it.
class NodeBase : public engine::Component {
public:
    // The connector on each side, or nullptr.
    std::array<NodeWay*, 4> nodes{};
    engine::Vec2i pos{0, 0};
    // The linked neighbour on each side, or nullptr.
    std::array<NodeBase*, 4> Next{};
    // Spawn points of the area in creation order.
    std::vector<CreateMonsterNode*> monsters;
    // Side to opposite side.
    static inline const std::unordered_map<int, int> NextValueCache{{0, 2}, {1, 3}, {2, 0}, {3, 1}};

    // Readies the node for area `p`: no spawn points, no neighbours, no connectors.
    void Init(engine::Vec2i p);
    // Sets Next from the areas of the floor beside this one.
    void GetNextNode(const MapDemo::FloorDictionary& floor);
    // Sets Next[side] to the node of area (x, y), or nullptr when the floor has none.
    void GetNextNodeFunc(int side, int x, int y, const MapDemo::FloorDictionary& floor);
    // Keeps only the links whose facing sides are both open.
    void CheckNextNode(const MapDemo::FloorDictionary& floor);
    // Records the connector of side `way` and makes it a child of this node.
    void AddNode(int way, NodeWay* connector);
    // Returns the four connectors to the pool; throws std::logic_error unless all four are set.
    void ClearNodes();
    // Registers a spawn point object (it must carry a CreateMonsterNode).
    void AddCreateMonsterNode(engine::SceneObject* spawnPoint);
    // A spawn point of this area chosen with the engine's global generator; throws
    // std::logic_error when the area has none.
    CreateMonsterNode* GetRandomCanCreateMonsterNode() const;
    // Takes an enemy from the pool under `name` at the spawn point, initialises it with `a`,
    // records this area as its place and files it in the live enemy table. Without a spawn
    // point (none was out of view), or when the enemy cannot be set up (it goes back to the
    // pool), nothing is created and the result is nullptr.
    IMonster* CreateMonster(CreateMonsterNode* spawnPoint, std::shared_ptr<CharacterAttributes> a,
                             const std::string& name);
    // The same with a copy of `a` that a reused enemy keeps in the record it already owns.
    IMonster* CreateMonster(CreateMonsterNode* spawnPoint, const CharacterAttributes& a,
                            const std::string& name);

    static void Reflect(engine::Fields<NodeBase>&) {}

private:
    // The enemy under `name` from the pool at the spawn point (its attributes not yet given).
    IMonster* TakeEnemy(CreateMonsterNode& spawnPoint, const std::string& name);
    // Initialises it and files it in the live enemy table; nullptr when it cannot be set up.
    IMonster* Enlist(IMonster& enemy);
};
