#include "app/StressRun.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "ai/EnemyKinds.h"
#include "app/HeapCount.h"
#include "app/RunSummary.h"
#include "characters/CharacterAttributes.h"
#include "characters/Coin.h"
#include "characters/Player.h"
#include "characters/TestEnemy.h"
#include "config/ResourceManager.h"
#include "core/GameManager.h"
#include "core/GlobalSetting.h"
#include "core/Logger.h"
#include "core/ObjectPool.h"
#include "engine/app/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderSystem.h"
#include "map/IMonster.h"
#include "map/MapDemo.h"
#include "map/NodeBase.h"
#include "skills/Bollet.h"
#include "skills/SkillData.h"
#include "skills/SkillManager.h"
#include "ui/UIManager.h"

namespace {

// The player's health while the crowd presses it: no frame's hits can use it up.
constexpr float kUnbreakableHealth = 1e9f;
// The enemies' shots: they fly through the crowd to the walls and hurt only the player, so the
// crowd stays (the player's bolts would kill and respawn most of it every second).
constexpr const char* kBoltRecord = "EnemyShoot";

}  // namespace

std::string CheckStressText(const std::string& text) {
    if (ParseStress(text)) return {};
    return fmt::format(
        "wants ENEMIES,BULLETS,COINS: three whole numbers from 0 to {}, such as 5000,5000,2000",
        kMaxStressCount);
}

std::optional<StressCrowd> ParseStress(const std::string& text) {
    int values[3] = {0, 0, 0};
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        if (at == end || *at < '0' || *at > '9') return std::nullopt;
        const auto [next, ec] = std::from_chars(at, end, values[i]);
        if (ec != std::errc() || values[i] > kMaxStressCount) return std::nullopt;
        at = next;
        if (i < 2) {
            if (at == end || *at != ',') return std::nullopt;
            ++at;
        }
    }
    if (at != end) return std::nullopt;
    return StressCrowd{values[0], values[1], values[2]};
}

std::string StressOptionsProblem(bool given, const std::string& text, bool spread, bool otherMode) {
    if (!given) return spread ? "--stress-spread goes with --stress" : "";
    if (!ParseStress(text)) return "--stress " + CheckStressText(text);
    if (otherMode)
        return "--stress runs its own crowd; it cannot be combined with --autoplay, --record, "
               "--replay or --screenshot";
    return {};
}

int StressDriver::CountActive(const engine::Transform* node) {
    if (!node) return 0;
    int n = 0;
    for (const engine::Transform* child : node->children())
        if (child->sceneObject().activeSelf()) ++n;
    return n;
}

int StressDriver::liveEnemies() const {
    const GlobalSetting* g = GlobalSetting::Instance();
    return g ? static_cast<int>(g->LiveEnemyCount()) : 0;
}

int StressDriver::pooledEnemies() const {
    const Common::ObjectPool* pool = Common::ObjectPool::Instance();
    size_t n = 0;
    for (const std::string& key : enemyKeys_) n += pool->ActiveCountOf(key);
    return static_cast<int>(n);
}

bool StressDriver::Start(const StressCrowd& crowd, bool spread, uint32_t seed, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    crowd_ = crowd;
    random_ = XorShiftRandom(seed == 0 ? 1u : seed);
    GameManager* flow = GameManager::Instance();
    GlobalSetting* g = GlobalSetting::Instance();
    if (!flow || !g) return fail("the scene has no flow controller or scene registry");
    // Past the consent and start screens, as their buttons go.
    UIManager* forms = UIManager::GetInstance();
    if (forms->_DicCurrentShowUIForms.count("shencha")) {
        flow->FirstStartGame();
        forms->CloseOrReturnUIForms("shencha");
    }
    forms->CloseOrReturnUIForms("GameStart");
    flow->StartGame();
    flow->OnCreateMonster = false;
    Player* player = g->PlayerInstance.get();
    MapDemo* map = g->mapDemo;
    if (!player || !player->characterAttributes || !map || !map->tilemap)
        return fail("the run did not start (no player or no floor; see the errors above)");
    bulletNode_ = g->BulletNode;
    coinNode_ = g->CoinNode;
    if (!bulletNode_ || !coinNode_ || !g->BattleSence)
        return fail("the scene has no BulletNode, CoinNode or BattleSence");

    const engine::Vec3 at = player->transform().position();
    const engine::Vec3i area = map->GetPositionArea(at);
    area_ = MapDemo::FindNode(area.x, area.y);
    if (!area_) return fail("the player stands in no area of the floor");
    cells_.clear();
    const engine::BoundsInt bounds = map->tilemap->cellBounds();
    const engine::Vec2i centre = map->CenterCell(area.x, area.y);
    const int half = map->tileNum / 2;
    for (int x = bounds.min().x; x < bounds.max().x; ++x)
        for (int y = bounds.min().y; y < bounds.max().y; ++y) {
            const engine::Vec3i cell{x, y, 0};
            const bool inRoom = std::abs(x - centre.x) <= half && std::abs(y - centre.y) <= half;
            if ((spread || inRoom) && map->tilemap->HasTile(cell) &&
                !(map->WallMap && map->WallMap->HasTile(cell)))
                cells_.push_back(map->tilemap->GetCellCenterWorld(cell));
        }
    if (cells_.empty()) return fail("the player's room has no floor cell");
    placeText_ = spread ? fmt::format("over the whole floor ({} floor cells)", cells_.size())
                        : fmt::format("in one room (area {},{}: {} floor cells)", area.x, area.y,
                                      cells_.size());

    for (int i = 4; i <= 15; ++i)
        if (auto asset = CharacterAttributes::Load(fmt::format("CharacterAttributes_{}", i))) {
            enemyTemplates_.emplace_back(AI::SFM::EnemyTemplateFor(*asset));
            enemyRecords_.push_back(GameManager::ScaledEnemyAttributes(*asset, 0));
            enemyAssets_.push_back(std::move(asset));
        }
    for (const std::string& key : enemyTemplates_)
        if (std::find(enemyKeys_.begin(), enemyKeys_.end(), key) == enemyKeys_.end())
            enemyKeys_.push_back(key);
    if (crowd_.enemies > 0 && enemyAssets_.empty())
        return fail("no enemy attribute asset loads (see the errors above)");
    auto record = ResourceManager::Load<SkillData>(kBoltRecord);
    if (crowd_.bullets > 0 && !record)
        return fail(fmt::format("the skill record \"{}\" does not load", kBoltRecord));
    if (record) {
        // A live skill's own copy, as a deployer holds it.
        bolt_ = std::make_shared<SkillData>(*record);
        boltKey_ = bolt_->bollet.name;
    }
    KeepPlayer();
    started_ = true;
    TopUp();
    return true;
}

engine::Vec3 StressDriver::RandomPoint() {
    const engine::Vec3& c =
        cells_[static_cast<size_t>(random_.NextInt(static_cast<int>(cells_.size())))];
    // Anywhere inside the cell, so a crowd does not stand on a lattice.
    const float jitter = 0.07f;
    return {c.x + (random_.NextFloat() * 2 - 1) * jitter,
            c.y + (random_.NextFloat() * 2 - 1) * jitter, 0};
}

void StressDriver::KeepPlayer() {
    Player* player = GlobalSetting::Instance()->PlayerInstance.get();
    if (!player || !player->characterAttributes) return;
    CharacterAttributes& a = *player->characterAttributes;
    a.MaxHealth = kUnbreakableHealth;
    a.Health = kUnbreakableHealth;
    // Coins still count and raise their events; the level-up screen never opens.
    a.Exp = 0;
    a.Level = 1;
    player->levelUpcount = 0;
}

void StressDriver::SpawnEnemy() {
    const auto pick = static_cast<size_t>(random_.NextInt(static_cast<int>(enemyAssets_.size())));
    CreateMonsterNode* point = area_->monsters.empty() ? nullptr : area_->monsters.front();
    if (!point) return;
    IMonster* enemy = area_->CreateMonster(point, *enemyRecords_[pick], enemyTemplates_[pick]);
    if (!enemy) return;
    enemy->GetSceneObject().transform().SetPosition(RandomPoint());
}

void StressDriver::SpawnBullet() {
    engine::SceneObject* o = Common::ObjectPool::Instance()->CreateObject(boltKey_, RandomPoint(),
                                                                          {0, 0, 0}, bulletNode_);
    if (!o) return;
    if (BolletFly* fly = o->GetComponent<BolletFly>()) {
        fly->Init(bolt_);
        const float angle = random_.NextFloat() * 6.2831853f;
        fly->shootAngle = {std::cos(angle), std::sin(angle)};
    }
}

void StressDriver::SpawnCoin() {
    engine::SceneObject* o =
        Common::ObjectPool::Instance()->CreateObject(coinKey_, RandomPoint(), {0, 0, 0}, coinNode_);
    if (Coin* c = o ? o->GetComponent<Coin>() : nullptr) c->Init(random_.NextInt(3));
}

int StressDriver::TopUp() {
    // Dead enemies come back elsewhere in the room; a spawn that fails is not retried this frame.
    const int missing = std::max(0, crowd_.enemies - pooledEnemies());
    for (int n = 0; n < missing; ++n) SpawnEnemy();
    // Bullets and coins as their pools count them, not by a walk of thousands of children: the
    // crowd's bullets and every coin are made under their nodes, so the counts are the same.
    Common::ObjectPool* pool = Common::ObjectPool::Instance();
    if (bolt_)
        for (int n = static_cast<int>(pool->ActiveCountOf(boltKey_)); n < crowd_.bullets; ++n)
            SpawnBullet();
    int coins = static_cast<int>(pool->ActiveCountOf(coinKey_));
    for (; coins < crowd_.coins; ++coins) SpawnCoin();
    // Dying enemies drop coins of their own; the newest beyond the count go back. The child list
    // is read only then: reading it closes the gaps coins left in it.
    if (coins <= crowd_.coins) return missing;
    const std::vector<engine::Transform*>& children = coinNode_->children();
    for (size_t i = children.size(); i > 0 && coins > crowd_.coins; --i) {
        engine::SceneObject& o = children[i - 1]->sceneObject();
        if (!o.activeSelf()) continue;
        pool->CollectObject(&o);
        --coins;
    }
    return missing;
}

void StressDriver::ReservePools() {
    if (crowdKeys_.empty()) {
        auto add = [this](const std::string& key) {
            if (!key.empty() &&
                std::find(crowdKeys_.begin(), crowdKeys_.end(), key) == crowdKeys_.end())
                crowdKeys_.push_back(key);
        };
        for (const std::string& key : enemyTemplates_) add(key);
        add(boltKey_);
        add(coinKey_);
        add("Damage");
        // What the enemies deploy: their skill records' objects and shots.
        for (const auto& [id, ref] : GlobalSetting::Instance()->EnemyList) {
            const auto* enemy = dynamic_cast<const TestEnemy*>(ref.get());
            if (!enemy) continue;
            for (const std::string& name : enemy->skillDatas)
                if (auto record = ResourceManager::Load<SkillData>(name)) {
                    for (const std::string& key : record->templateName) add(key);
                    add(record->bollet.name);
                    if (std::find(crowdSkills_.begin(), crowdSkills_.end(), record) ==
                        crowdSkills_.end())
                        crowdSkills_.push_back(std::move(record));
                }
        }
    }
    Common::ObjectPool* pool = Common::ObjectPool::Instance();
    for (const std::string& key : crowdKeys_) {
        try {
            pool->Reserve(key, 2 * pool->CountOf(key) + 16);
        } catch (const std::exception& e) {
            // The crowd then grows that pool while it plays, as the game would.
            engine::Log::Warning("stress: the pool \"{}\" is not reserved: {}", key, e.what());
        }
    }
    for (const auto& record : crowdSkills_) SkillManager::PrimePooledObjects(record);
    PrimeEnemies();
    // Room for the routines of a crowd that all attack or flash at once.
    scene_.routines().Reserve(scene_.routines().count() + static_cast<size_t>(crowd_.enemies) * 2);
}

void StressDriver::PrimeEnemies() {
    CreateMonsterNode* point = area_->monsters.empty() ? nullptr : area_->monsters.front();
    if (!point) return;
    // Every free enemy is set up as a respawn sets it up and goes back, twice with the models
    // taking turns (a set-up meets the model of the one before): the measured frames then meet
    // no enemy's first set-up (its machine, parts, listeners) nor a model's first.
    std::vector<IMonster*> primed;
    Common::ObjectPool* pool = Common::ObjectPool::Instance();
    GlobalSetting* g = GlobalSetting::Instance();
    for (int round = 0; round < 2; ++round) {
        size_t turn = static_cast<size_t>(round);
        for (size_t pick = 0; pick < enemyRecords_.size(); ++pick) {
            const std::string& key = enemyTemplates_[pick];
            while (pool->FindUsableObject(key)) {
                // The next asset of the same template, so its models take turns.
                size_t use = pick;
                for (size_t k = 0; k < enemyRecords_.size(); ++k) {
                    const size_t candidate = (turn + k) % enemyRecords_.size();
                    if (enemyTemplates_[candidate] == key) {
                        use = candidate;
                        break;
                    }
                }
                turn = use + 1;
                IMonster* enemy = area_->CreateMonster(point, *enemyRecords_[use], key);
                if (!enemy) break;
                primed.push_back(enemy);
            }
        }
        for (IMonster* enemy : primed) {
            const int id = enemy->ID();
            pool->CollectObject(&enemy->GetSceneObject());
            g->RemoveEnemy(id);
        }
        primed.clear();
    }
}

void StressDriver::OnAnimate() {
    if (!started_) return;
    KeepPlayer();
    respawned_ += TopUp();
}

FrameMeter::FrameMeter(size_t expectedFrames) {
    times_.Reserve(expectedFrames);
}

void FrameMeter::Tick(engine::FrameLoop& loop, float frameTime) {
    const uint64_t before = HeapCount::Allocations();
    const auto start = std::chrono::steady_clock::now();
    loop.Tick(frameTime);
    const auto end = std::chrono::steady_clock::now();
    const uint64_t made = HeapCount::Allocations() - before;
    times_.Add(std::chrono::duration<double>(end - start).count());
    ++frames_;
    allocations_ += made;
    maxAllocations_ = std::max(maxAllocations_, made);
}

StressFigures FrameMeter::Figures() const {
    StressFigures f;
    f.counted = HeapCount::Counting();
    f.frames = frames_;
    if (frames_ == 0) return f;
    f.medianMs = times_.Quantile(0.5) * 1000;
    f.p99Ms = times_.Quantile(0.99) * 1000;
    f.maxMs = times_.Quantile(1.0) * 1000;
    f.allocsPerFrame = static_cast<double>(allocations_) / static_cast<double>(frames_);
    f.maxAllocs = maxAllocations_;
    return f;
}

void StressWarmUp(engine::FrameLoop& loop, StressDriver& driver, float frameTime,
                  int64_t measuredFrames) {
    for (int i = 0; i < kStressWarmupFrames / 2; ++i) loop.Tick(frameTime);
    driver.ReservePools();
    std::vector<std::string>& log = Logger::Instance()->logMessages;
    const size_t linesBefore = log.size();
    for (int i = kStressWarmupFrames / 2; i < kStressWarmupFrames; ++i) loop.Tick(frameTime);
    if (measuredFrames <= 0) return;
    // The run log keeps a line for every skill deployed, the whole run long, so its list grows
    // by design: it is given room for twice the warm-up's pace over the measured frames, as the
    // pools are given theirs, so the frames measure the crowd's own work.
    const size_t perFrame = (log.size() - linesBefore) / (kStressWarmupFrames / 2) + 1;
    log.reserve(log.size() + 2 * perFrame * static_cast<size_t>(measuredFrames));
}

int RunStress(engine::FrameLoop& loop, const StressCrowd& crowd, bool spread, double seconds,
              uint32_t seed, float frameTime) {
    const auto frames = static_cast<int64_t>(std::ceil(seconds / frameTime - 1e-9));
    if (frames < 1) {
        fmt::print(stderr,
                   "lanternfall: --stress measures --seconds of frames after a {}-frame "
                   "warm-up; --seconds must be above 0\n",
                   kStressWarmupFrames);
        return 2;
    }
    StressDriver& driver = loop.scene().GetSystem<StressDriver>();
    std::string error;
    if (!driver.Start(crowd, spread, seed, &error)) {
        fmt::print(stderr, "lanternfall: the stress run cannot start: {}\n", error);
        return 1;
    }
    // Culling and batching run as in a window; only the drawing itself is left out.
    engine::NullRenderer renderer;
    auto& render = loop.scene().GetSystem<engine::RenderSystem>();
    render.SetRenderer(&renderer);
    StressWarmUp(loop, driver, frameTime, frames);
    FrameMeter meter(static_cast<size_t>(frames));
    for (int64_t i = 0; i < frames; ++i) meter.Tick(loop, frameTime);
    const StressFigures f = meter.Figures();
    render.SetRenderer(nullptr);
    fmt::print("stress: {} enemies, {} bullets, {} coins {}; waves off, the player kept alive\n",
               crowd.enemies, crowd.bullets, crowd.coins, driver.placeText());
    fmt::print("stress: {} frames measured after {} warm-up frames\n", f.frames,
               kStressWarmupFrames);
    fmt::print("frame time (wall clock): median {:.3f} ms, p99 {:.3f} ms, max {:.3f} ms\n",
               f.medianMs, f.p99Ms, f.maxMs);
    if (f.counted)
        fmt::print("allocations per frame: mean {:.2f}, max {}\n", f.allocsPerFrame, f.maxAllocs);
    else
        fmt::print(
            "allocations per frame: not counted (a sanitizer build keeps its own operator "
            "new)\n");
    fmt::print("stress: at the end {} enemies, {} bullets, {} coins live; {} enemies respawned\n",
               driver.liveEnemies(), driver.liveBullets(), driver.liveCoins(), driver.respawned());
    return 0;
}
