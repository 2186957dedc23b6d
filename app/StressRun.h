#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/RunSummary.h"
#include "core/XorShiftRandom.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneSystem.h"

class CharacterAttributes;
class NodeBase;
class SkillData;
namespace engine {
class FrameLoop;
class ObjectTemplate;
}  // namespace engine

// How many of each the stress run keeps alive.
struct StressCrowd {
    int enemies = 0;
    int bullets = 0;
    int coins = 0;
};

// The largest count of any kind the stress run accepts.
constexpr int kMaxStressCount = 100000;

// "" when the text is "ENEMIES,BULLETS,COINS" of whole numbers from 0 to kMaxStressCount, else
// a short message (a CLI11 validator).
std::string CheckStressText(const std::string& text);
// The crowd of an accepted text; none otherwise.
std::optional<StressCrowd> ParseStress(const std::string& text);
// Why the stress options cannot run as given ("" when they can): `given` is whether --stress
// was on the command line, `otherMode` whether a bot, recording, replay or screenshot was asked.
std::string StressOptionsProblem(bool given, const std::string& text, bool spread, bool otherMode);

// Keeps a crowd of real game objects alive on a real floor: enemies from the templates and
// attribute assets the wave spawner uses (each with its state machine), the player's bolts
// flying in all directions and recycled through the pool, coins from the coin template. Waves
// are off; the player never dies and never levels up. Dead enemies, spent bullets and picked
// coins are replaced after physics, so every frame meets the same crowd.
class StressDriver : public engine::SceneSystem {
public:
    explicit StressDriver(engine::Scene& scene) : scene_(scene) {}
    // After the animators' order: the crowd is topped up once physics has settled the frame.
    int order() const override { return 100; }
    void OnAnimate() override;

    // Starts a run past the consent and start screens, switches the waves off and fills the
    // player's room (or, with `spread`, every floor cell of the floor). False with the reason
    // when the game cannot be set up.
    bool Start(const StressCrowd& crowd, bool spread, uint32_t seed, std::string* error);

    // Where the crowd stands, for the report: "one room (…)" or "the whole floor (…)".
    const std::string& placeText() const { return placeText_; }
    int liveEnemies() const;
    // The live enemies as their pools count them, without walking the enemy table: what the
    // top-up goes by; the same as liveEnemies() while every enemy comes from the crowd's pools.
    int pooledEnemies() const;
    int liveBullets() const { return CountActive(bulletNode_); }
    int liveCoins() const { return CountActive(coinNode_); }
    // Enemies put in since the start to replace the dead.
    int64_t respawned() const { return respawned_; }
    // Grows the pools of everything the crowd takes (enemies, their skill objects and shots,
    // bullets, coins, damage numbers) to twice what they hold, so the measured frames meet
    // pools already filled instead of pools still growing towards the crowd's mix.
    void ReservePools();

private:
    static int CountActive(const engine::Transform* node);
    engine::Vec3 RandomPoint();
    void KeepPlayer();
    void SpawnEnemy();
    void PrimeEnemies();
    void SpawnBullet();
    void SpawnCoin();
    // Replaces what the frame used up; the enemies it put in.
    int TopUp();

    engine::Scene& scene_;
    StressCrowd crowd_;
    XorShiftRandom random_{1u};
    std::vector<engine::Vec3> cells_;
    NodeBase* area_ = nullptr;
    engine::Transform* bulletNode_ = nullptr;
    engine::Transform* coinNode_ = nullptr;
    std::vector<std::shared_ptr<CharacterAttributes>> enemyAssets_;
    // Each asset as the wave spawner scales it at the start of a run, made once.
    std::vector<std::shared_ptr<CharacterAttributes>> enemyRecords_;
    // The pool keys the crowd takes objects from; found at the first ReservePools.
    std::vector<std::string> crowdKeys_;
    // The skill records the enemies deploy, whose pooled objects are primed.
    std::vector<std::shared_ptr<SkillData>> crowdSkills_;
    // The template of each asset, as the pool's key (made once, not per spawn).
    std::vector<std::string> enemyTemplates_;
    // The distinct keys of enemyTemplates_.
    std::vector<std::string> enemyKeys_;
    std::shared_ptr<SkillData> bolt_;
    std::string boltKey_;
    std::string coinKey_ = "Coin";
    std::string placeText_;
    int64_t respawned_ = 0;
    bool started_ = false;
};

// What a stress run measured after its warm-up.
struct StressFigures {
    int64_t frames = 0;
    double medianMs = 0, p99Ms = 0, maxMs = 0;
    // Mean and highest heap allocations per frame; both 0 when nothing was counted.
    double allocsPerFrame = 0;
    uint64_t maxAllocs = 0;
    bool counted = false;
};

// Frames before measuring, while pools fill and scratch buffers reach their size: fifteen seconds
// of play. A room's crowd reaches the most tweens, hooks and trigger changes it has at once within
// ten, and a floor's crowd has closed in on the player within fifteen (in 40-second runs at every
// crowd size, later frames allocated nothing but a rare new peak).
constexpr int kStressWarmupFrames = 900;

// The warm-up frames of a started driver's loop; halfway the crowd's pools are reserved. With
// the count of frames to be measured after it, the run log is given room for their lines.
void StressWarmUp(engine::FrameLoop& loop, StressDriver& driver, float frameTime,
                  int64_t measuredFrames = 0);

// Runs frames and measures each: wall-clock time and heap allocations.
class FrameMeter {
public:
    explicit FrameMeter(size_t expectedFrames = 0);
    // One frame of `frameTime` seconds through the loop, measured.
    void Tick(engine::FrameLoop& loop, float frameTime);
    StressFigures Figures() const;

private:
    FrameTimes times_;
    int64_t frames_ = 0;
    uint64_t allocations_ = 0;
    uint64_t maxAllocations_ = 0;
};

// The whole stress run of the executable: sets the crowd up, warms up, measures `seconds` of
// frames and prints the figures; the exit code (2 when the seconds leave nothing to measure,
// 1 when the game could not be set up).
int RunStress(engine::FrameLoop& loop, const StressCrowd& crowd, bool spread, double seconds,
              uint32_t seed, float frameTime);
