#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/LiveRef.h"
#include "core/MonoSingleton.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Transform.h"

class Player;
class ICharacter;
class MapDemo;
enum class HeroModel;

// Where the enemy table filed an enemy, so that its leaving needs no search. Good until the table
// is cleared; an entry gone stale, or whose node holds another identifier by then, searches.
struct EnemyTableEntry {
    std::map<int, LiveRef<ICharacter>>::iterator at;
    uint64_t generation = 0;
};

namespace engine {
class AnimatorController;
class Camera;
}  // namespace engine

// The scene registry: the scene nodes objects are placed under (set in the scene file), the
// live player and enemies, the floor generator, the cameras, the line-of-sight layers per
// tag and the animator controllers per model. Nearly every part reads it through Instance().
class GlobalSetting : public Common::MonoSingleton<GlobalSetting> {
public:
    // Fills GlobalLayer with the four line-of-sight entries and builds animatorControllers_dic
    // from animatorControllers; a second controller for one model stops the build (an error).
    void Init() override;
    // Regenerates the floor when CreateMap is set, then clears it.
    void OnUpdate() override;

    static void Reflect(engine::Fields<GlobalSetting>& f);

    engine::Transform* BattleSence = nullptr;
    engine::Transform* SingletonNode = nullptr;
    engine::Transform* Canvas = nullptr;
    // Carried; nothing reads it.
    engine::Transform* UICanvas = nullptr;
    engine::Transform* BulletNode = nullptr;
    engine::Transform* CoinNode = nullptr;
    // The live player; reads as absent once it went back to the pool.
    LiveRef<Player> PlayerInstance;
    // Carried; nothing reads it.
    engine::Transform* CreateEnemyNode = nullptr;
    MapDemo* mapDemo = nullptr;
    float px = 0, py = 0;
    std::map<std::string, std::vector<std::string>> GlobalLayer;
    float CreateEnemyLeftTime = 0;
    bool CreateMonster = false;
    bool CreateMap = false;
    // The gameplay camera.
    engine::Camera* MainCamera = nullptr;
    // The UI camera, drawn over the gameplay camera; set by GameManager::InitCamera.
    engine::Camera* UICamera = nullptr;
    // Live enemies by identifier; an entry whose enemy went back to the pool reads as absent.
    // Emptied through ClearEnemies and entries taken out through RemoveEnemy, so the entries
    // AddEnemy hands out never point at a freed node.
    std::map<int, LiveRef<ICharacter>> EnemyList;
    // One controller per model, each named (the last part of its path) like a HeroModel member.
    std::vector<std::shared_ptr<engine::AnimatorController>> animatorControllers;
    // Built by Init; a name that is no member files its controller under HumanBow1.
    std::map<HeroModel, std::shared_ptr<engine::AnimatorController>> animatorControllers_dic;

    // Registers (or with nullptr clears) the live player.
    void SetPlayerInstance(Player* player);
    // The live player as a character (for the layers that cannot know Player), or nullptr.
    ICharacter* PlayerCharacter() const;
    // The live enemies (entries of enemies gone back to the pool are skipped).
    size_t LiveEnemyCount() const;
    // Files (or refiles) an enemy under its identifier in EnemyList; the table's nodes of
    // removed enemies are reused, so a steady crowd's respawns allocate nothing. Returns where
    // it is filed, for the enemy's own leaving.
    EnemyTableEntry AddEnemy(int id, LiveRef<ICharacter> enemy);
    // Takes the identifier out of EnemyList; nothing when it is not there.
    void RemoveEnemy(int id);
    // The same through the entry AddEnemy gave for the identifier, without a search while the
    // entry is good; the entry is spent either way.
    void RemoveEnemy(int id, EnemyTableEntry& entry);
    // Empties EnemyList; every entry handed out goes stale.
    void ClearEnemies();

private:
    void BuildAnimatorTable();
    // Parks a node taken out of EnemyList for the next AddEnemy, under an identifier no entry
    // handed out holds, so an entry that still points at it searches instead.
    void Spare(std::map<int, LiveRef<ICharacter>>::node_type node);
    // Entries of another generation are stale; no two tables or clears share one.
    static uint64_t NextGeneration();
    uint64_t enemyGeneration_ = NextGeneration();
    std::vector<std::map<int, LiveRef<ICharacter>>::node_type> spareEnemyNodes_;
};
