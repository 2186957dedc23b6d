#pragma once
#include <any>
#include <memory>
#include <string>

#include "core/MonoSingleton.h"
#include "engine/core/Reflection.h"
#include "map/Door.h"

class CharacterAttributes;
class NodeBase;

// The game flow controller: the consent gate, the first start, the start of a run, the run
// clock and its "Time" text, the enemy waves, the next floor and the reset after game over.
// Its creation step is the consent gate, so Instance() registers it.
class GameManager : public Common::MonoSingleton<GameManager>, public IFloorTransition {
public:
    // Consent gate: FirstStartGame when consent was given, else the form "shencha".
    void OnCreate() override;
    // The run clock, its "Time" text and the waves, unless paused.
    void OnUpdate() override;

    // Zeroes the clock, opens "GameStart" and registers for "Stop" and "Reset" once.
    virtual void FirstStartGame();
    // Starts a run: upgrade pool, floor, player, HUD, cameras and music the first time, the
    // wave timer, then "Stop" false.
    virtual void StartGame();
    // Next floor: bullets back, heal by three tenths of MaxHealth, player to the origin, a new
    // floor, FloorNumber + 1 and "Floor".
    void ToNextDoor() override;
    // After game over ("Reset"): bullets back, floor cleared, forms swapped, player back.
    void GameReset(const std::string& name, const std::any& udata);
    // "Stop": stop = the boolean payload.
    void on_stop_event_handler(const std::string& name, const std::any& udata);
    void OnStop(const bool& paused);
    void OnReset();

    void CreateMap();
    void CreatePlayer();
    void InitCamera();
    void InitSoundManager();
    // One step of the wave timer; spawns a wave when it has run out.
    void CreateMosterOnPlayerNode();

    // "hh:mm:ss" of whole seconds, each part at least two digits.
    static std::string GetTime(float time);
    // The draw bound of a wave at run time t: 10 in the first ten seconds of every minute
    // after the first, else 2.
    static int WaveBound(float t);
    // A private copy of an enemy asset for run time t: health and maximum health times
    // t / 500 + 1, move speed 0.3.
    static std::shared_ptr<CharacterAttributes> ScaledEnemyAttributes(
        const CharacterAttributes& asset, float t);

    static void Reflect(engine::Fields<GameManager>& f) {
        f.Field("CreatEnemyTime", &GameManager::CreatEnemyTime);
    }

    float gameDurationTime = 0;
    bool OnCreateMonster = false;
    float CreateEnemyLeftTime = 0;
    float CreatEnemyTime = 2;
    int FloorNumber = 0;
    bool stop = false;
    bool stopEventInit = false;
    bool initcompelte = false;

protected:
    // Places one enemy of the wave in the player's area (a spawn point of it or a neighbour).
    virtual void SpawnEnemy(NodeBase& area, std::shared_ptr<CharacterAttributes> attributes);
    // Returns every bullet under BulletNode to the pool.
    void CollectBullets();
    // Moves the main camera over the player, keeping its z.
    void CameraToPlayer();

private:
    void SpawnWave(float t, float dt);
    std::string timeText_;
    // The "Time" payload, refreshed in place, so the per-frame event allocates nothing.
    std::any timeHeld_{std::string()};
    long long timeSeconds_ = -1;
};
