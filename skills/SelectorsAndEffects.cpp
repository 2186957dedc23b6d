#include "skills/SelectorsAndEffects.h"

#include <algorithm>
#include <cmath>

#include "characters/TestEnemy.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Prefetch.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics2D.h"
#include "map/ICharacter.h"
#include "map/IHealth.h"
#include "skills/SkillDeployer.h"

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// One list of colliders for every query: all of them run on the main thread.
std::vector<engine::Collider*>& QueryScratch() {
    static std::vector<engine::Collider*> scratch;
    return scratch;
}

// One target of a blow as the first pass found it: the object and the part its health is
// taken through (what DealDamage would find), so the pass that hurts reads no handle or list.
struct Hit {
    engine::SceneObject* object = nullptr;
    engine::Component* part = nullptr;
    IHealth* health = nullptr;
    const TestEnemy* enemy = nullptr;
};

// Filled by every blow in turn: all of them run on the main thread.
std::vector<Hit>& HitScratch() {
    static std::vector<Hit> hits;
    return hits;
}

// How many targets ahead each step of a lookup is asked for: the handle's life record first,
// then the object (its flags and component list), then the list's first entry and its component.
constexpr size_t kTokenAhead = 12;
constexpr size_t kObjectAhead = 8;
constexpr size_t kPartAhead = 4;

// A blow's targets lie all over the heap. Finding each one's health part is a chain of
// dependent reads, so it is done for all of them first in a short loop whose reads of
// different targets overlap, each step asked for a few targets ahead from memory already
// fetched; the pass that hurts then starts from the part itself.
void FindHits(const TargetList& targets, std::vector<Hit>& hits) {
    const size_t n = targets.size();
    hits.resize(n);
    for (size_t i = 0; i < n; ++i) {
        if (i + kTokenAhead < n) engine::Prefetch(targets[i + kTokenAhead].token().get());
        if (i + kObjectAhead < n)
            if (const engine::SceneObject* o = targets[i + kObjectAhead].get()) {
                engine::Prefetch(&o->tag());
                engine::Prefetch(&o->components());
            }
        if (i + kPartAhead < n)
            if (const engine::SceneObject* o = targets[i + kPartAhead].get();
                o && !o->components().empty())
                engine::Prefetch(o->components().front().get());
        Hit& hit = hits[i];
        hit = Hit{};
        engine::SceneObject* o = targets[i].get();
        if (!o) continue;
        hit.object = o;
        for (const auto& c : o->components()) {
            if (c->destroyPending()) continue;
            if (auto* h = c->As<IHealth>()) {
                hit.part = c.get();
                hit.health = h;
                hit.enemy = c->As<TestEnemy>();
                break;
            }
        }
    }
}

void LogHits(ICharacter* character, const TargetList& targets) {
    if (!engine::Log::Enabled(engine::LogLevel::Info) || !character) return;
    for (const auto& t : targets)
        if (t) engine::Log::Info("角色:{}击中了:{}", character->GetSceneObject().name(), t->name());
}

}  // namespace

void DealDamage(engine::SceneObject* target, float damage) {
    // A target that died earlier in this hit is back in the pool and takes nothing more.
    if (!target || !target->activeInHierarchy()) return;
    if (auto* health = target->GetComponent<IHealth>())
        health->SetHealth(health->Health() - damage);
}

void CircleAttackSelector::GetCircleTarget(engine::Vec2 pos, float radius, uint32_t layerMask,
                                           TargetList& list) {
    auto& found = QueryScratch();
    engine::Physics2D::OverlapCircleAll(pos, radius, layerMask, found);
    for (engine::Collider* c : found) list.emplace_back(&c->sceneObject());
}

void CircleAttackSelector::Select(SkillData& data, SkillDeployer& deployer) {
    ts.clear();
    if (!deployer.character) return;
    const uint32_t mask = engine::Layers::GetMask(*data.attackColiderSelectLayers);
    GetCircleTarget(deployer.character->GetShootPositon(), data.fanRadius, mask, ts);
    LogHits(deployer.character, ts);
}

TargetList CircleAttackSelector::SelectTarget(SkillData& data, SkillDeployer& deployer) {
    Select(data, deployer);
    return ts;
}

void CircleAttackSelector::SelectTargetInto(SkillData& data, SkillDeployer& deployer,
                                            TargetList& out) {
    Select(data, deployer);
    out.assign(ts.begin(), ts.end());
}

bool FanAttackSelector::InFan(engine::Vec2 o, float startAngle, float fanAngle,
                              engine::Vec3 target) {
    const engine::Vec2 f{std::cos(startAngle * kDegToRad), std::sin(startAngle * kDegToRad)};
    engine::Vec3 d = target - engine::Vec3{o.x, o.y, 0};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    d = len > 1e-5f ? d / len : engine::Vec3{0, 0, 0};
    const engine::Vec2 v{d.x, d.y};
    const double lengths = std::sqrt(double(f.x) * f.x + double(f.y) * f.y) *
                           std::sqrt(double(v.x) * v.x + double(v.y) * v.y);
    double angle = 0;
    if (lengths >= 1e-15) {
        const double cosine =
            std::clamp((double(f.x) * v.x + double(f.y) * v.y) / lengths, -1.0, 1.0);
        angle = std::acos(cosine) / double(kDegToRad);
    }
    return fanAngle * 0.5 >= angle;
}

void FanAttackSelector::Select(SkillData& data, SkillDeployer& deployer) {
    ts.clear();
    if (!deployer.character) return;
    const engine::Vec2 o = deployer.character->GetShootPositon();
    const float s = static_cast<float>(deployer.character->GetShootAngle());
    const uint32_t mask = engine::Layers::GetMask(*data.attackColiderSelectLayers);
    auto& found = QueryScratch();
    engine::Physics2D::OverlapCircleAll(o, data.fanRadius, mask, found);
    for (engine::Collider* c : found)
        if (InFan(o, s, data.fanAngle, c->transform().position()))
            ts.emplace_back(&c->sceneObject());
    LogHits(deployer.character, ts);
}

TargetList FanAttackSelector::SelectTarget(SkillData& data, SkillDeployer& deployer) {
    Select(data, deployer);
    return ts;
}

void FanAttackSelector::SelectTargetInto(SkillData& data, SkillDeployer& deployer,
                                         TargetList& out) {
    Select(data, deployer);
    out.assign(ts.begin(), ts.end());
}

void TestDealDameageImapactEffect::Execute(SkillDeployer& deployer) {
    if (!deployer.skillData) return;
    const SkillData& data = *deployer.skillData;
    std::vector<Hit>& hits = HitScratch();
    FindHits(data.attackTargets, hits);
    constexpr size_t kEnemyAhead = 2;
    for (size_t i = 0; i < hits.size(); ++i) {
        if (i + kEnemyAhead < hits.size())
            if (const TestEnemy* next = hits[i + kEnemyAhead].enemy) next->PrefetchHit();
        const Hit& hit = hits[i];
        // A target that died earlier in this blow is back in the pool and takes nothing more.
        if (!hit.health || !hit.object->activeInHierarchy()) continue;
        // A part removed meanwhile: the object is asked again, as a single hit asks it.
        if (hit.part->destroyPending()) {
            DealDamage(hit.object, data.damage);
            continue;
        }
        hit.health->SetHealth(hit.health->Health() - data.damage);
    }
}

float TestDealDameageOnDistanceImapactEffect::DamageAt(float distance, float fanRadius,
                                                       float damage, float minDamage) {
    float factor = 1;
    if (distance != 0)
        factor = std::clamp(fanRadius != 0 ? 1 - distance / fanRadius : 0.0f, 0.0f, 1.0f);
    return std::max(factor * damage, minDamage);
}

void TestDealDameageOnDistanceImapactEffect::Execute(SkillDeployer& deployer) {
    if (!deployer.skillData || !deployer.character) return;
    const SkillData& data = *deployer.skillData;
    const engine::Vec2 p2 = deployer.character->GetShootPositon();
    const engine::Vec3 p{p2.x, p2.y, 0};
    for (const auto& t : data.attackTargets) {
        if (!t) continue;
        const float d = glm::length(t->transform().position() - p);
        DealDamage(t.get(), DamageAt(d, data.fanRadius, data.damage, data.minDamage));
    }
}

void FsmWorkFinshEffect::Execute(SkillData&, ICharacter* character) {
    if (auto* enemy = dynamic_cast<TestEnemy*>(character)) enemy->finsh = true;
}
