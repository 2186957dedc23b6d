/*
 * Drives a run from the consent check to the reset. OnCreate shows the consent or start screen,
 * StartGame builds the map, then the player, then points the camera, and OnUpdate advances the run
 * clock and spawns enemy waves while the game is not stopped. The clock also sets the wave bound
 * and the enemies' health. Map, player and cameras are shared through GlobalSetting. StartGame
 * ends by raising Stop with false, which reaches this class through the listeners FirstStartGame
 * registers, so that call has to come first.
 */
#include "core/GameManager.h"

#include <fmt/format.h>
#include <cmath>

#include "ai/EnemyKinds.h"
#include "characters/CameraManager.h"
#include "characters/CharacterAttributes.h"
#include "characters/Player.h"
#include "config/ResourceManager.h"
#include "config/shenchadata.h"
#include "core/GameEvents.h"
#include "core/GlobalSetting.h"
#include "core/ObjectPool.h"
#include "core/RunStats.h"
#include "core/SoundManager.h"
#include "core/XorShiftRandom.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "map/CreateMonsterNode.h"
#include "map/Door.h"
#include "map/ICharacter.h"
#include "map/MapDemo.h"
#include "map/NodeBase.h"
#include "progression/LevelUPBase.h"
#include "screens/IGameFlow.h"
#include "screens/InteractiveButton.h"
#include "ui/UIManager.h"

ENGINE_REGISTER_COMPONENT(GameManager, "GameManager");

namespace {
UIManager& FormManager() {
    return *UIManager::GetInstance();
}

// The screens reach the flow controller through this, whichever instance is registered.
class ScreensFlow : public IGameFlow {
public:
    void FirstStartGame() override { GameManager::Instance()->FirstStartGame(); }
    void StartGame() override { GameManager::Instance()->StartGame(); }
    int FloorNumber() const override { return GameManager::Instance()->FloorNumber; }
    float RunSeconds() const override { return GameManager::Instance()->gameDurationTime; }
};
// Has no state of its own, so one static object can serve for the whole program; its address is
// installed in OnCreate.
ScreensFlow screensFlow;
}  // namespace

void GameManager::OnCreate() {
    Door::SetFloorTransition(this);
    // Characters open "Over" and "LeveLUPNode", upgrades close it, by name through this.
    Forms::Install(&FormManager());
    IGameFlow::Install(&screensFlow);
    std::shared_ptr<shenchadata> consent = shenchadata::LoadData();
    // A missing record, when neither the file nor the asset loads, is treated like a refusal: the
    // consent screen is shown.
    if (consent && consent->tongyi) {
        FirstStartGame();
        return;
    }
    FormManager().ShowUIForms("shencha", false, -1);
}

void GameManager::FirstStartGame() {
    gameDurationTime = 0;
    // The game has one scene, so surviving scene loads needs nothing here.
    FormManager().ShowUIForms("GameStart", false, -1);
    // Showing the start screen again must not register the two handlers a second time.
    if (stopEventInit) return;
    Listen(GameEvents::Stop, this, &GameManager::OnStop);
    Listen(GameEvents::Reset, this, &GameManager::OnReset);
    stopEventInit = true;
}

void GameManager::StartGame() {
    RunStats::StartRun();
    LevelUPBase::PoolReset();
    LevelUPBase::GetDataInPool();
    CreateMap();
    CreatePlayer();
    // Later runs only move the camera. The full setup happens once, so the UI camera is not added
    // to the camera stack again. Both paths read the player's position or transform, hence
    // CreatePlayer comes earlier.
    if (initcompelte) {
        CameraToPlayer();
    } else {
        InitCamera();
        InitSoundManager();
    }
    if (SoundManager* sound = SoundManager::Instance()) sound->Play(sound->bgm);
    // Holds back the first wave for three seconds of unstopped play.
    CreateEnemyLeftTime = 3;
    OnCreateMonster = true;
    Dispatch(GameEvents::Stop, false);
    initcompelte = true;
}

void GameManager::CreateMap() {
    GlobalSetting* g = GlobalSetting::Instance();
    // The map object survives a reset and is reused; later runs only lay out a new floor on it.
    if (!g->mapDemo) {
        auto prefab = ResourceManager::Load<engine::ObjectTemplate>("Map");
        engine::SceneObject* o = Common::ObjectPool::Instance()->CreateObject(
            "Map", prefab.get(), {}, {}, g->BattleSence);
        g->mapDemo = o->GetComponent<MapDemo>();
        if (!g->mapDemo)
            throw std::runtime_error("GameManager: the template \"Map\" has no MapDemo");
    }
    g->mapDemo->RandomMap();
}

void GameManager::CreatePlayer() {
    GlobalSetting* g = GlobalSetting::Instance();
    auto prefab = ResourceManager::Load<engine::ObjectTemplate>("Player");
    engine::SceneObject* o = Common::ObjectPool::Instance()->CreateObject("Player", prefab.get(),
                                                                          {}, {}, g->BattleSence);
    o->transform().SetPosition({0, 0, 0});
    Player* player = o->GetComponent<Player>();
    if (!player) throw std::runtime_error("GameManager: the template \"Player\" has no Player");
    // Published before Init runs and withdrawn below if Init fails, so a failed player does not
    // stay reachable.
    g->SetPlayerInstance(player);
    // A player that cannot be set up (its error is logged) is not created.
    if (!player->Init()) {
        g->SetPlayerInstance(nullptr);
        Common::ObjectPool::Instance()->CollectObject(o);
        return;
    }
    FormManager().ShowUIForms("PlayerControlNode", false, -1);
}

void GameManager::InitCamera() {
    GlobalSetting* g = GlobalSetting::Instance();
    if (engine::SceneObject* ui = sceneObject().scene().FindWithTag("_TagUICamera")) {
        g->UICamera = ui->GetComponent<engine::Camera>();
        // The UI camera becomes an overlay, and is stacked below on the player's camera, which is
        // the base.
        if (g->UICamera) g->UICamera->renderType = engine::CameraRenderType::Overlay;
    }
    if (!g->MainCamera || !g->PlayerInstance) return;
    CameraManager* manager = g->MainCamera->GetComponent<CameraManager>();
    if (!manager) return;
    manager->Init(&g->PlayerInstance->transform(), true);
    if (!manager->camera) return;
    manager->camera->renderType = engine::CameraRenderType::Base;
    if (g->UICamera) manager->camera->cameraStack.emplace_back(g->UICamera);
}

void GameManager::InitSoundManager() {
    engine::SceneObject* o =
        Common::ObjectPool::Instance()->CreateObject("Soundmanager", {}, {}, nullptr);
    if (SoundManager* sound = o->GetComponent<SoundManager>()) sound->Init();
}

void GameManager::on_stop_event_handler(const std::string&, const std::any& udata) {
    // A payload that is not a bool leaves the flag as it was.
    if (const bool* b = std::any_cast<bool>(&udata)) stop = *b;
}

void GameManager::OnStop(const bool& paused) {
    stop = paused;
}

void GameManager::OnReset() {
    GameReset(std::string(GameEvents::Reset.name), {});
}

void GameManager::OnUpdate() {
    if (stop) return;
    gameDurationTime += engine::Time::deltaTime();
    // The text changes once a second; format it only then.
    const auto whole = static_cast<long long>(std::floor(gameDurationTime));
    // Tests for a difference, not an increase, because the clock goes back to 0 for a new run.
    if (whole != timeSeconds_) {
        timeSeconds_ = whole;
        timeText_ = GetTime(gameDurationTime);
        *std::any_cast<std::string>(&timeHeld_) = timeText_;
    }
    // Raised on each unstopped frame, even when the text is unchanged; the held payload spares a
    // new any each time.
    DispatchHeld(GameEvents::Time, timeHeld_);
    CreateMosterOnPlayerNode();
}

// For 3725 seconds, h is 1, m is floor(62.08 - 60) = 2 and s is 3725 - 120 - 3600 = 5, giving
// "01:02:05".
std::string GameManager::GetTime(float time) {
    const double h = std::floor(time / 3600.0);
    const double m = std::floor(time / 60.0 - h * 60);
    const double s = std::floor(time - 60 * m - 3600 * h);
    return fmt::format("{:02}:{:02}:{:02}", static_cast<long long>(h), static_cast<long long>(m),
                       static_cast<long long>(s));
}

// The larger bound applies in the first ten seconds of each minute after the first: t = 125 gives
// 10, t = 75 gives 2, and t = 5 gives 2 because no full minute has passed.
int GameManager::WaveBound(float t) {
    return (t / 60 > 1 && std::fmod(t, 60.0f) < 10) ? 10 : 2;
}

std::shared_ptr<CharacterAttributes> GameManager::ScaledEnemyAttributes(
    const CharacterAttributes& asset, float t) {
    std::shared_ptr<CharacterAttributes> copy = asset.DeepCopy();
    // At t = 250 the factor is 1.5, so a health of 100 becomes 150. Scaling a copy keeps the
    // factor from compounding on the asset with each wave.
    const float scale = t / 500 + 1;
    copy->Health *= scale;
    copy->MaxHealth *= scale;
    copy->MoveSpeed = 0.3f;
    return copy;
}

void GameManager::CreateMosterOnPlayerNode() {
    if (!OnCreateMonster) return;
    const float dt = engine::Time::deltaTime();
    // The frame that takes the timer to zero or below still returns; the wave comes on the next
    // one.
    if (CreateEnemyLeftTime > 0) {
        CreateEnemyLeftTime -= dt;
        return;
    }
    SpawnWave(gameDurationTime, dt);
}

void GameManager::SpawnWave(float t, float dt) {
    // The timer restarts even if a spawn fails, so a broken floor cannot fail every frame.
    CreateEnemyLeftTime = CreatEnemyTime - dt;
    XorShiftRandom random = XorShiftRandom::FromClock();
    const int c = WaveBound(t);
    Player* player = GlobalSetting::Instance()->PlayerInstance.get();
    // The limit is drawn afresh at each test, and the loop ends at the first draw not above i.
    // Draws of 4, 3 and 2 give two enemies, so c bounds the draws and is not the wave's size.
    for (int i = 0; i < random.NextInt(c); ++i) {
        if (!player) throw std::logic_error("GameManager: an enemy wave needs the player");
        auto it = MapDemo::nodes.find({player->nodePos.x, player->nodePos.y});
        // A position with no entry and an entry holding null are treated alike.
        NodeBase* area = it == MapDemo::nodes.end() ? nullptr : it->second.get();
        if (!area)
            throw std::logic_error(
                fmt::format("GameManager: the player's area ({}, {}) is not on the floor",
                            player->nodePos.x, player->nodePos.y));
        const std::string name = engine::EnumName(CharacterAttributes::RandomPlayer());
        // An unusable asset (its error is logged) gives no enemy; the wave goes on.
        std::shared_ptr<CharacterAttributes> asset = CharacterAttributes::Load(name);
        if (!asset) continue;
        SpawnEnemy(*area, ScaledEnemyAttributes(*asset, t));
    }
}

void GameManager::SpawnEnemy(NodeBase& area, std::shared_ptr<CharacterAttributes> attributes) {
    ICharacter* player = GlobalSetting::Instance()->PlayerCharacter();
    if (!player) throw std::logic_error("GameManager: an enemy wave needs the player");
    CreateMonsterNode* point = CreateMonsterNode::GetCanCreateMonsterNode(*player);
    // The attributes choose the template, and with it the enemy's machine.
    const char* name = attributes ? AI::SFM::EnemyTemplateFor(*attributes) : "TestEnemyTemplate";
    // The template name is chosen beforehand because the attributes are moved away here.
    area.CreateMonster(point, std::move(attributes), name);
}

void GameManager::CollectBullets() {
    engine::Transform* bullets = GlobalSetting::Instance()->BulletNode;
    if (!bullets) return;
    // Collecting never reparents, but copy first so the walk cannot be disturbed.
    const std::vector<engine::Transform*> children = bullets->children();
    for (engine::Transform* child : children)
        Common::ObjectPool::Instance()->CollectObject(&child->sceneObject(), 0);
}

void GameManager::CameraToPlayer() {
    GlobalSetting* g = GlobalSetting::Instance();
    if (!g->MainCamera || !g->PlayerInstance) return;
    engine::Transform& camera = g->MainCamera->transform();
    const engine::Vec3 p = g->PlayerInstance->transform().position();
    // Keeps the camera's own z, so only its x and y follow the player.
    camera.SetPosition({p.x, p.y, camera.position().z});
}

void GameManager::ToNextDoor() {
    GlobalSetting* g = GlobalSetting::Instance();
    Player* player = g->PlayerInstance.get();
    if (!player || !g->mapDemo)
        throw std::logic_error("GameManager: the next floor needs a player and a map");
    CollectBullets();
    const float maxHealth =
        player->characterAttributes ? player->characterAttributes->MaxHealth : 0;
    // Adds three tenths of the maximum: 60 for a MaxHealth of 200, and nothing when the player has
    // no attributes.
    player->SetHealth(player->Health() + maxHealth / 10 * 3);
    InteractiveButton::RestButton();
    player->transform().SetPosition({0, 0, 0});
    // Follows the move to the origin, since SpawnWave looks up the player's area by nodePos.
    player->UpdateNodePos();
    g->mapDemo->probability = 0.95f;
    // Runs after the probability is set and before the floor number is raised and announced.
    g->mapDemo->RandomMap();
    ++FloorNumber;
    RunStats::Floor(FloorNumber);
    Dispatch(GameEvents::Floor, fmt::format("当前层数:{}", FloorNumber));
    CameraToPlayer();
}

void GameManager::GameReset(const std::string&, const std::any&) {
    GlobalSetting* g = GlobalSetting::Instance();
    CollectBullets();
    InteractiveButton::RestButton();
    // Empties the map but keeps the object, which CreateMap uses again.
    if (g->mapDemo) g->mapDemo->Clear();
    UIManager& forms = FormManager();
    forms.ShowUIForms("GameStart", false, -1);
    forms.CloseOrReturnUIForms("PlayerControlNode");
    forms.CloseOrReturnUIForms("Over");
    forms.CloseOrReturnUIForms("LeveLUPNode");
    if (g->PlayerInstance)
        Common::ObjectPool::Instance()->CollectObject(&g->PlayerInstance->sceneObject(), 0);
    // Cleared after the collection above, which still needs the pointer to find the player's
    // object.
    g->SetPlayerInstance(nullptr);
    FloorNumber = 0;
    gameDurationTime = 0;
}
