#pragma once
#include <any>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "characters/CharacterAttributes.h"
#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "map/ICharacter.h"
#include "map/WayPos.h"

class IDHolder;
class MovementController;
class CameraManager;
class AnimationController;
class IEquipmentSystem;
class ISkillSystem;
class MoveAroundPoint;
class Joystick;
class Coin;
namespace engine {
class Collider;
}

// The player character: reads the joystick, walks by velocity, lets its equipment attack,
// attracts coins, tracks its area and tile, and opens the level-up and game-over forms.
class Player : public engine::Component, public ICharacter {
public:
    // Sets the player up for a run (also a reused pooled player). False, with an error naming
    // the asset or the missing part, when it cannot be set up: the player is not usable.
    bool Init();
    // The frame step: stick, facing, aim, equipment, walk, animation, coins, level-ups.
    void OnUpdate() override;

    float Health() const override { return characterAttributes ? characterAttributes->Health : 0; }
    // Clamps, raises "HP", flashes, shows the difference as a popup; at or below 0 dies.
    void SetHealth(float value) override;
    float Exp() const { return characterAttributes ? characterAttributes->Exp : 0; }
    // Counts the levels gained (pending level-ups), raises "Exp" and "Level".
    void SetExp(float value);

    // Logs the death and opens "Over".
    void Die() override;
    // Heals a fifth of MaxHealth and opens "LeveLUPNode".
    void LeveLUp();
    // Tracks the area and tile the player stands on; a new tile rebuilds the flow field.
    void UpdateNodePos();
    // Starts every coin within PickDistance flying to the player.
    void CheckCoinInPickUpDistance();
    // Experience += the coin's value.
    void GetCoin(Coin& coin);

    // The player's identifier (its IDHolder's), -1 before Init.
    int ID() const override;
    void SetID(int id) override;
    bool Died() const override;
    void SetDied(bool died) override;
    engine::Transform* DamagePos() const override;
    void SetDamagePos(engine::Transform* t) override;
    engine::SceneObject& GetSceneObject() override { return sceneObject(); }
    std::shared_ptr<CharacterAttributes> GetCharacterAttributes() override {
        return characterAttributes;
    }
    AnimationController* GetAnimationController() override { return animationController; }
    engine::Vec2 GetShootPositon() override;
    int GetShootAngle() override;
    engine::Vec2 GetShootForword() override;
    SkillSystem* GetSkillSystem() override;
    std::map<int, int>& damageCD() override;
    void SetdamageCD(const std::map<int, int>& value) override;
    // Walk while facing somewhere, else Idle; the argument is not used.
    void UpdateCharacterStatus(CharacterStatus status) override;
    engine::Vec2i GetNodePos() override { return nodePos; }
    // The player tracks its area itself; the triggers' reports change nothing.
    void SetNodePos(engine::Vec2i, int, engine::Vec2i, WayPos) override {}
    PathFinder* GetPathFinder() override { return nullptr; }

    void on_stop_event_handler(const std::string& name, const std::any& udata);
    void OnStop(const bool& paused);

    static void Reflect(engine::Fields<Player>& f);

    MovementController* controller = nullptr;
    CameraManager* cameraManager = nullptr;
    std::shared_ptr<CharacterAttributes> characterAttributes;
    AnimationController* animationController = nullptr;
    IEquipmentSystem* equipmentSystem = nullptr;
    ISkillSystem* skillSystem = nullptr;
    MoveAroundPoint* aroundPoint = nullptr;
    Joystick* joystick = nullptr;
    engine::Transform* firepos = nullptr;
    engine::Transform* staticfirepos = nullptr;
    IDHolder* iDHolder = nullptr;
    engine::Vec2i nodePos{0, 0};
    int outorder = 0;
    engine::Vec2i lastNode{0, 0};
    WayPos waypos = WayPos::House;
    // No tile yet: the first UpdateNodePos of a run always finds the area and builds the flow
    // field.
    engine::Vec3i LastCell{INT_MIN, INT_MIN, 0};
    std::vector<engine::Transform*> CoinList;
    std::vector<EquipMentName> TestEquip;
    bool stop = false;
    bool stopEventInit = false;
    int levelUpcount = 0;

private:
    // White for a tenth of a second, then back: the tweens are the whole flash, so no routine
    // waits beside them (a crowd's blows in one frame start no routines).
    void HitFlash();
    void ShowPopup(float amount);
    // The equipment system, or none (with one warning) while no such type is registered.
    IEquipmentSystem* FindEquipmentSystem();
    bool equipmentWarned_ = false;
    bool skillWarned_ = false;
    // The hit flash is under way; flashBase_ is the colour it returns to.
    bool flashing_ = false;
    engine::Color flashBase_{1, 1, 1, 1};
    // The "Level" payload, refreshed in place, so a coin's event allocates nothing.
    std::any levelHeld_{std::string()};
    // Scratch list for the pick-up query, kept so the frame step allocates nothing.
    std::vector<engine::Collider*> coinHits_;
};
