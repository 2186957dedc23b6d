/*
 * Keeps the scene-wide registry: the player reference, the enemy table, the layer lists and the
 * animator lookup. Init fills the lookups, and OnUpdate regenerates the floor when CreateMap asks
 * for it. AddEnemy returns an iterator paired with the table's generation; RemoveEnemy uses that
 * iterator only while the generation still matches, and ClearEnemies moves the generation on.
 * Nodes taken out by RemoveEnemy are parked and refilled by later AddEnemy calls.
 */
#include "core/GlobalSetting.h"

#include <limits>

#include "characters/CharacterAttributes.h"
#include "characters/Player.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "map/MapDemo.h"

ENGINE_REGISTER_COMPONENT(GlobalSetting, "GlobalSetting");

namespace {

// Singletons made on demand go under the registry's singleton node.
engine::Transform* SingletonNodeOfRegistry() {
    // Instance() throws when nothing is registered and there is no scene, so that case is answered
    // first; null leaves the new singleton at the scene root.
    if (!engine::Scene::Current()) return nullptr;
    return GlobalSetting::Instance()->SingletonNode;
}

// Runs during static initialisation, so a singleton made before the registry exists still gets a
// parent lookup, which then finds or makes the registry itself.
const bool parentProviderSet = [] {
    Common::SetSingletonParentProvider(&SingletonNodeOfRegistry);
    return true;
}();

}  // namespace

void GlobalSetting::Reflect(engine::Fields<GlobalSetting>& f) {
    f.Field("BattleSence", &GlobalSetting::BattleSence)
        .Field("SingletonNode", &GlobalSetting::SingletonNode)
        .Field("Canvas", &GlobalSetting::Canvas)
        .Field("UICanvas", &GlobalSetting::UICanvas)
        .Field("BulletNode", &GlobalSetting::BulletNode)
        .Field("CoinNode", &GlobalSetting::CoinNode)
        .Field("CreateEnemyNode", &GlobalSetting::CreateEnemyNode)
        .Field("mapDemo", &GlobalSetting::mapDemo)
        .Field("px", &GlobalSetting::px)
        .Field("py", &GlobalSetting::py)
        .Field("GlobalLayer", &GlobalSetting::GlobalLayer)
        .Field("CreateEnemyLeftTime", &GlobalSetting::CreateEnemyLeftTime)
        .Field("CreateMonster", &GlobalSetting::CreateMonster)
        .Field("CreateMap", &GlobalSetting::CreateMap)
        .Field("MainCamera", &GlobalSetting::MainCamera)
        .Field("UICamera", &GlobalSetting::UICamera)
        .Field("animatorControllers", &GlobalSetting::animatorControllers);
}

void GlobalSetting::Init() {
    Common::SetSingletonParentProvider(&SingletonNodeOfRegistry);
    GlobalLayer["Enemy"] = {"Player", "Wall"};
    GlobalLayer["Player"] = {"Enemies"};
    GlobalLayer["PlayerAttack"] = {"Enemies"};
    GlobalLayer["EnemyAttack"] = {"Player"};
    BuildAnimatorTable();
}

void GlobalSetting::BuildAnimatorTable() {
    animatorControllers_dic.clear();
    for (const auto& controller : animatorControllers) {
        if (!controller) continue;
        // Only the part after the last slash counts: "a/b/HumanBow1" gives "HumanBow1", and a path
        // without a slash is used whole.
        const size_t slash = controller->path.rfind('/');
        const std::string name =
            slash == std::string::npos ? controller->path : controller->path.substr(slash + 1);
        const std::optional<HeroModel> parsed = engine::EnumParse<HeroModel>(name);
        if (!parsed)
            engine::Log::Warning(
                "GlobalSetting: the animator controller \"{}\" names no model; "
                "it serves HumanBow1",
                name);
        const HeroModel model = parsed.value_or(HeroModel::HumanBow1);
        // emplace keeps the controller filed first. Unknown names also land on HumanBow1, so two
        // of them, or one beside the real HumanBow1, collide here and end the build, leaving out
        // later controllers even for other models.
        if (!animatorControllers_dic.emplace(model, controller).second) {
            engine::Log::Error(
                "GlobalSetting: a second animator controller (\"{}\") for {}; it and "
                "the ones after it are not registered",
                name, engine::EnumName(model));
            return;
        }
    }
}

void GlobalSetting::OnUpdate() {
    // While mapDemo is null the flag stays set, so the request waits for a later frame.
    if (!CreateMap || !mapDemo) return;
    mapDemo->probability = 0.95f;
    mapDemo->RandomMap();
    CreateMap = false;
}

void GlobalSetting::SetPlayerInstance(Player* player) {
    PlayerInstance = player ? LiveRef<Player>(player, &player->sceneObject()) : LiveRef<Player>();
}

ICharacter* GlobalSetting::PlayerCharacter() const {
    return PlayerInstance.get();
}

namespace {
// The identifier of parked nodes; an entry for it is never good.
constexpr int kParked = std::numeric_limits<int>::min();
}  // namespace

EnemyTableEntry GlobalSetting::AddEnemy(int id, LiveRef<ICharacter> enemy) {
    // Parked nodes carry kParked as their key, so an entry for that identifier could match one;
    // generation 0 is never issued by NextGeneration and forces the search.
    const uint64_t generation = id == kParked ? 0 : enemyGeneration_;
    // One search: where the identifier is or goes, the place a new node is put at.
    const auto at = EnemyList.lower_bound(id);
    // Refiling overwrites the value in the same node, so entries handed out earlier for this
    // identifier stay good.
    if (at != EnemyList.end() && at->first == id) {
        at->second = enemy;
        return {at, generation};
    }
    if (spareEnemyNodes_.empty()) return {EnemyList.emplace_hint(at, id, enemy), generation};
    auto node = std::move(spareEnemyNodes_.back());
    spareEnemyNodes_.pop_back();
    // A map key can be changed only while its node is outside the map. The identifier is known to
    // be absent here, so the insert below cannot be refused.
    node.key() = id;
    node.mapped() = enemy;
    return {EnemyList.insert(at, std::move(node)), generation};
}

void GlobalSetting::RemoveEnemy(int id) {
    if (auto node = EnemyList.extract(id)) Spare(std::move(node));
}

void GlobalSetting::RemoveEnemy(int id, EnemyTableEntry& entry) {
    // The generation must be compared first: after a clear the iterator points at a freed node,
    // and a default entry has none to read.
    const bool good = entry.generation == enemyGeneration_ && entry.at->first == id;
    const auto at = entry.at;
    // The iterator is copied out before the entry is spent, so a repeated call with the same entry
    // falls back to the search.
    entry = {};
    if (!good) return RemoveEnemy(id);
    Spare(EnemyList.extract(at));
}

void GlobalSetting::ClearEnemies() {
    EnemyList.clear();
    // With entries issued under generation 1, a new value of 2 or more makes them all fail the
    // comparison in RemoveEnemy.
    enemyGeneration_ = NextGeneration();
}

void GlobalSetting::Spare(std::map<int, LiveRef<ICharacter>>::node_type node) {
    node.key() = kParked;
    node.mapped() = {};
    spareEnemyNodes_.push_back(std::move(node));
}

uint64_t GlobalSetting::NextGeneration() {
    // Shared by all tables and first returned as 1, which keeps 0 free to mean a spent entry.
    static uint64_t last = 0;
    return ++last;
}

size_t GlobalSetting::LiveEnemyCount() const {
    size_t n = 0;
    for (const auto& [id, enemy] : EnemyList)
        if (enemy) ++n;
    return n;
}
