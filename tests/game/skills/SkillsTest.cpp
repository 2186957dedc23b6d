// Skill records, the skill system, deployers, selectors, effects and bullets on a small scene.
#include <gtest/gtest.h>

#include <cmath>

#include "characters/AnimationController.h"
#include "characters/AnimationEventsHandler.h"
#include "characters/TestEnemy.h"
#include "config/ResourceManager.h"
#include "core/GameEvents.h"
#include "core/IDFactory.h"
#include "core/IDHolder.h"
#include "engine/render/Light2D.h"
#include "game/skills/SkillFixture.h"
#include "skills/Bollet.h"
#include "skills/DeployerConfigFactory.h"
#include "skills/Deployers.h"
#include "skills/SkillManager.h"

namespace {

// Templates every test can name: one per deployer kind and the two bullet kinds.
class SkillsTest : public SkillTest {
protected:
    // The gun and ring templates hold just a deployer; which bullet they produce comes from the
    // record's bollet name. Asset rewrites the index and resets the resource manager at every
    // call, so the templates can be loaded as soon as the constructor is done.
    SkillsTest() {
        Asset(
            "Blow", "Skills/Blow.object.json",
            R"({"name": "Blow", "components": [{"type": "TestEnemyAttackDeployer", "showTime": 0.3}]})");
        Asset(
            "Window", "Skills/Window.object.json",
            R"({"name": "Window", "components": [{"type": "TestSkillDeployer", "onAttackCD": 1.0}]})");
        Asset("Gun", "Skills/Gun.object.json",
              R"({"name": "Gun", "components": [{"type": "CreateBolletSkillDeployer"}]})");
        Asset("Ring", "Skills/Ring.object.json",
              R"({"name": "Ring", "components": [{"type": "OrbitTargetSkillDeployer"}]})");
        // The light size 0.3 and collider radius 0.05 are the starting values for the light growth
        // test. The trigger collider and kinematic body let the bullet report contacts without
        // being pushed by them.
        Asset(
            "Bolt", "Skills/Bolt.object.json",
            R"({"name": "Bolt", "components": [{"type": "BolletFly"}, {"type": "Light2D", "size": 0.3},
                 {"type": "CircleCollider2D", "isTrigger": true, "radius": 0.05},
                 {"type": "Rigidbody2D", "bodyType": "Kinematic"}]})");
        Asset("Fire", "Skills/Fire.object.json",
              R"({"name": "Fire", "components": [{"type": "ContinuouslyDamageBullet"}]})");
    }

    // A record asset `name` with the given JSON members over a melee-hit default.
    std::shared_ptr<SkillData> Record(const std::string& name, const std::string& members) {
        // The extra members are appended after the defaults, so one such as damage can occur twice
        // in the JSON. The tests rely on the later value winning: a record made with "damage": 3
        // loads 3, not 10.
        Asset(name, "Skills/" + name + ".asset.json",
              R"({"type": "SkillData", "templateName": ["Blow"], "selectorType": ["Circle"],
                  "imapactType": ["TestDealDameage"], "attackColiderSelectLayers": ["Enemies"],
                  "fanRadius": 1, "damage": 10)" +
                  (members.empty() ? "" : ", " + members) + "}");
        auto r = ResourceManager::Load<SkillData>(name);
        // An EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // returns one. Callers that go on after a failed load hold a null record.
        EXPECT_TRUE(r) << Errors();
        return r;
    }
    // Finds the live object by the id of its use. The result is null when no object carries that
    // id or the object has no such deployer, so callers assert before using it.
    template <class D>
    D* Deployed(int id) {
        engine::SceneObject* o = IDHolder::GetSceneObjectWithID(id);
        return o ? o->GetComponent<D>() : nullptr;
    }
};

TEST_F(SkillsTest, CopySharesTemplatesAndLayersOwnsTheRestAndResetsFlags) {
    auto asset =
        Record("Copied", R"("selectSelf": true, "Nodeployer": true, "bollet": {"speed": 3})");
    asset->skillTemplate->resize(1);
    SkillData copy(*asset);
    EXPECT_TRUE(copy.skillTemplate.SharesWith(asset->skillTemplate));
    EXPECT_TRUE(copy.attackColiderSelectLayers.SharesWith(asset->attackColiderSelectLayers));
    // Both flags are true in the asset, so false here shows that copying clears them and does not
    // merely keep a default.
    EXPECT_FALSE(copy.selectSelf);
    EXPECT_FALSE(copy.Nodeployer);
    // Changes one plain number, one nested value and two lists in the copy. The asset must keep
    // 10, 3 and one entry in each list, or an upgrade during a run would leak into the shared
    // record.
    copy.damage += 5;
    copy.bollet.speed += 1;
    copy.templateName.push_back("Other");
    copy.imapactType.clear();
    EXPECT_EQ(asset->damage, 10);
    EXPECT_EQ(asset->bollet.speed, 3);
    EXPECT_EQ(asset->templateName.size(), 1u);
    EXPECT_EQ(asset->imapactType.size(), 1u);
    EXPECT_EQ(copy.Label(), "Skills/Copied") << "a copy names the record it came from";
}

TEST_F(SkillsTest, UseWithoutAnimationDeploysAtOnceAndUnknownIdDoesNothing) {
    FakeCharacter* hero = MakeCharacter();
    FakeCharacter* foe = MakeTarget({0.5f, 0, 0});
    Frames(1);
    auto melee = Record("Melee", R"("skillID": 1)");
    SkillSystem* skills = hero->GetSkillSystem();
    std::vector<std::shared_ptr<SkillData>> catalogue{melee};
    // MakeCharacter already ran Init with no catalogue; this second call supplies the records that
    // use by id searches.
    skills->Init(&catalogue);

    const int before = IDFactory::Count;
    EXPECT_EQ(skills->AttackUseSkill(7), -1);
    EXPECT_EQ(IDFactory::Count, before + 1) << "the use id is drawn even when the use fails";
    EXPECT_EQ(foe->hits, 0);

    // Without an animation name the whole use happens inside this call: the id comes back at once
    // and the target has already dropped from 100 to 90 before another frame runs.
    const int id = skills->AttackUseSkill(1);
    EXPECT_EQ(id, skills->SkillObjectID);
    EXPECT_FLOAT_EQ(foe->health, 90);
    auto* blow = Deployed<TestEnemyAttackDeployer>(id);
    ASSERT_TRUE(blow);
    EXPECT_NE(blow->skillData, melee) << "the live object works on its own copy";
    // Thirty frames at the default 1/60 s make half a second, past the template's 0.3 s show time.
    Frames(30);
    EXPECT_FALSE(blow->sceneObject().activeSelf()) << "the blow hides after its show time";
    EXPECT_FLOAT_EQ(foe->health, 90) << "hit exactly once per deployment";
}

TEST_F(SkillsTest, UseWithAnimationDeploysAtTheEventAndFinishesAtFinsh) {
    FakeCharacter* hero = MakeCharacter();
    auto* body = scene->CreateObject("Body");
    body->transform().SetParent(&hero->transform());
    auto* events = body->AddComponent<AnimationEventsHandler>();
    hero->animation = hero->sceneObject().AddComponent<AnimationController>();
    FakeCharacter* foe = MakeTarget({0.5f, 0, 0});
    Frames(1);
    auto melee =
        Record("Swing", R"("skillID": 1, "animationName": "Attack", "finshType": ["FsmWork"])");
    SkillSystem* skills = hero->GetSkillSystem();
    // The first Init ran in MakeCharacter, before the Body child existed. The field is cleared so
    // that the next Init has to look for the handler on the child and bind both callbacks.
    skills->animationEventsHandler = nullptr;
    std::vector<std::shared_ptr<SkillData>> catalogue{melee};
    skills->Init(&catalogue);
    ASSERT_TRUE(events->attackHandler && events->finshHandler);

    // With an animation name the call just starts the attack and returns -1. The real id comes
    // from attackHandler, which the animation event calls, so a caller must not read this -1 as a
    // failed use.
    EXPECT_EQ(skills->AttackUseSkill(1), -1);
    EXPECT_EQ(foe->hits, 0) << "nothing before the animation's event";
    EXPECT_EQ(events->attackHandler(), skills->SkillObjectID);
    EXPECT_FLOAT_EQ(foe->health, 90);
    EXPECT_EQ(events->finshHandler(), -1);
}

TEST_F(SkillsTest, FsmWorkFinishSetsTheEnemyFlagOnly) {
    auto* e = scene->CreateObject("Enemy")->AddComponent<TestEnemy>();
    // Cleared first, so that true afterwards can only be the effect's work.
    e->finsh = false;
    SkillData data;
    auto* effect = DeployerConfigFactory::CreateObject<IFinshEffect>("FsmWorkFinshEffect");
    ASSERT_TRUE(effect);
    effect->Execute(data, e);
    EXPECT_TRUE(e->finsh);
    effect->Execute(data, MakeCharacter());  // not an enemy: nothing
    // The factory hands out the same effect object for the same name. Effects are therefore shared
    // between records and users, and must not keep state from one Execute to the next.
    EXPECT_EQ(effect, DeployerConfigFactory::CreateObject<IFinshEffect>("FsmWorkFinshEffect"));
}

TEST_F(SkillsTest, PlacementsAndMissingFirePoint) {
    FakeCharacter* hero = MakeCharacter("Hero", {1, 0, 0});
    SkillSystem* skills = hero->GetSkillSystem();
    // These uses pass the record itself instead of an id, so no catalogue is needed.
    auto atFire = Record("AtFire", R"("positionType": ["FirePos"])");
    EXPECT_GT(skills->AttackUseSkill(atFire), 0);
    auto* placed = Deployed<TestEnemyAttackDeployer>(skills->SkillObjectID);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->transform().parent()->sceneObject().name(), "FirePos");

    auto facing = Record("Facing", R"("positionType": ["Transfrom"])");
    skills->AttackUseSkill(facing);
    auto* turned = Deployed<TestEnemyAttackDeployer>(skills->SkillObjectID);
    ASSERT_TRUE(turned);
    // The absolute value is taken because 180 and -180 degrees are the same turn and the angle may
    // come back as either.
    EXPECT_NEAR(std::abs(turned->transform().eulerAngles().y), 180, 0.01);

    // A character without the fire point: a clear error, nothing taken from the pool.
    engine::SceneObject* bare = scene->CreateObject("Bare");
    // Built by hand instead of through MakeCharacter, which would have added both fire points.
    bare->AddComponent<FakeCharacter>();
    auto* bareSkills = bare->AddComponent<SkillSystem>();
    bareSkills->Init(nullptr);
    auto statick = Record("AtStatick", R"("positionType": ["StatickFirePos"])");
    const size_t made = Common::ObjectPool::Instance()->ObjectsOf("Blow").size();
    EXPECT_EQ(bareSkills->AttackUseSkill(statick), -1);
    EXPECT_EQ(Common::ObjectPool::Instance()->ObjectsOf("Blow").size(), made);
    // The closing quote after the name ties the match to the quoted record label, so a longer name
    // that starts the same way would not pass.
    EXPECT_NE(Errors().find("AtStatick\""), std::string::npos) << Errors();
    EXPECT_NE(Errors().find("\"Bare\""), std::string::npos) << Errors();
}

TEST_F(SkillsTest, FaultyRecordsAreReportedByNameAndDoNothing) {
    struct Case {
        const char* name;
        const char* members;
        const char* says;
    };
    // Selector, effect and finish names are completed with a suffix before the lookup, so the
    // error for "Square" names "SquareAttackSelector". Bolt loads as a template, but its parts
    // include no deployer.
    const Case cases[] = {
        {"BadSelector", R"("selectorType": ["Square"])", "SquareAttackSelector"},
        {"BadEffect", R"("imapactType": ["Explode"])", "ExplodeImapactEffect"},
        {"BadFinish", R"("finshType": ["Nope"])", "NopeFinshEffect"},
        {"BadLayer", R"("attackColiderSelectLayers": ["Ghosts"])", "Ghosts"},
        {"BadTemplate", R"("templateName": ["NoSuchThing"])", "NoSuchThing"},
        {"NoDeployer", R"("templateName": ["Bolt"])", "no skill deployer"},
        {"BadBullet", R"("templateName": ["Gun"], "bollet": {"name": "NoBullet"})", "NoBullet"},
    };
    FakeCharacter* hero = MakeCharacter();
    // At 0.2 the target lies well inside the default circle of radius 1. Zero hits at the end
    // therefore mean the records were refused, not that the blows missed.
    FakeCharacter* foe = MakeTarget({0.2f, 0, 0});
    Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the errors read below belong to this record alone.
        log->entries.clear();
        auto r = Record(c.name, c.members);
        ASSERT_TRUE(r);
        EXPECT_EQ(hero->GetSkillSystem()->AttackUseSkill(r), -1);
        const std::string errors = Errors();
        EXPECT_NE(errors.find(std::string("Skills/") + c.name + "\""), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        hero->GetSkillSystem()->AttackUseSkill(r);  // reported once, not at every use
        EXPECT_EQ(Errors(), errors);
    }
    // One bad part stops the whole use: the record with an unknown finish has a valid selector and
    // damage effect, yet it hurts nobody.
    EXPECT_EQ(foe->hits, 0);
}

TEST_F(SkillsTest, CircleAndFanSelection) {
    FakeCharacter* hero = MakeCharacter();
    auto* left = MakeTarget({-0.5f, 0, 0}, "Left");
    // The factor turns degrees into radians. Both targets lie at distance 1, one degree either
    // side of the 45-degree edge of a 90-degree fan that opens along the hero's forward direction.
    auto* in = MakeTarget({std::cos(44 * 0.0174533f), std::sin(44 * 0.0174533f), 0}, "In44");
    auto* out = MakeTarget({std::cos(46 * 0.0174533f), std::sin(46 * 0.0174533f), 0}, "Out46");
    auto* onPoint = MakeTarget({0, 0, 0}, "OnPoint");
    Frames(1);
    // A radius of 1.2 reaches all four targets, so each drops to 90 and the fan below starts from
    // a known value.
    auto circle = Record("Circ", R"("fanRadius": 1.2)");
    hero->GetSkillSystem()->AttackUseSkill(circle);
    for (auto* t : {left, in, out, onPoint})
        EXPECT_FLOAT_EQ(t->health, 90) << t->sceneObject().name();

    auto fan = Record("FanR", R"("selectorType": ["Fan"], "fanAngle": 90, "fanRadius": 1.2)");
    hero->GetSkillSystem()->AttackUseSkill(fan);
    // The fan takes 44 degrees from 90 to 80 and leaves 46 degrees at 90. The left target stands
    // directly behind, at 180 degrees, and is spared as well.
    EXPECT_FLOAT_EQ(in->health, 80);
    EXPECT_FLOAT_EQ(out->health, 90);
    EXPECT_FLOAT_EQ(left->health, 90);
    // Such a target has no direction from the fire point, so no angle can be worked out for it and
    // the case needs a rule of its own.
    EXPECT_FLOAT_EQ(onPoint->health, 80) << "a target on the fire point is always inside";
    EXPECT_TRUE(log->Contains("角色:Hero击中了:In44"));
}

TEST_F(SkillsTest, FlatThenDistanceDamageOnEachTarget) {
    // The arguments are distance, reach, full damage and minimum. Damage falls off in a straight
    // line: at 2 of 4 it is half of 10, which is 5. At 3.5 the line gives 1.25 and beyond 4 it
    // would turn negative, so both are raised to the minimum of 3.
    for (auto [d, want] : {std::pair{0.0f, 10.0f}, {2.0f, 5.0f}, {3.5f, 3.0f}, {6.0f, 3.0f}})
        EXPECT_FLOAT_EQ(TestDealDameageOnDistanceImapactEffect::DamageAt(d, 4, 10, 3), want) << d;

    FakeCharacter* hero = MakeCharacter();
    auto* foe = MakeTarget({2, 0, 0});
    Frames(1);
    // The target stands at 2 of the radius 4, so the flat effect takes 10 and the distance effect
    // 5, as two separate hits.
    auto both = Record("Both", R"("fanRadius": 4, "minDamage": 3,
        "imapactType": ["TestDealDameage", "TestDealDameageOnDistance"])");
    hero->GetSkillSystem()->AttackUseSkill(both);
    EXPECT_EQ(foe->hits, 2);
    EXPECT_FLOAT_EQ(foe->health, 100 - 10 - 5);
}

// A character that goes back to the pool when its health runs out, as an enemy does.
class MortalCharacter : public FakeCharacter {
public:
    // The base call comes first so that the killing blow is still counted. Going inactive then
    // marks the object as back in the pool.
    void SetHealth(float value) override {
        FakeCharacter::SetHealth(value);
        if (value <= 0) sceneObject().SetActive(false);
    }
};

TEST_F(SkillsTest, OneBlowHurtsEachTargetOnceThroughItsFirstLiveHealthPart) {
    auto object = [this](const std::string& name) { return scene->CreateObject(name); };
    // Killed by its first hit; its second collider's entry finds it back in the pool.
    engine::SceneObject* frail = object("Frail");
    auto* frailHealth = frail->AddComponent<MortalCharacter>();
    frailHealth->health = 5;
    // Its health behind a part that has none.
    engine::SceneObject* behind = object("Behind");
    behind->AddComponent<engine::Light2D>();
    auto* behindHealth = behind->AddComponent<FakeCharacter>();
    // Its first health part on its way out: the second one takes the blow.
    engine::SceneObject* replaced = object("Replaced");
    auto* leaving = replaced->AddComponent<FakeCharacter>();
    auto* staying = replaced->AddComponent<FakeCharacter>();
    // Nothing to hurt, and an object gone before the blow.
    engine::SceneObject* wall = object("Wall");
    engine::SceneObject* gone = object("Gone");
    auto* after = object("After")->AddComponent<FakeCharacter>();

    auto* deployer = object("Blow")->AddComponent<TestEnemyAttackDeployer>();
    deployer->skillData = std::make_shared<SkillData>();
    deployer->skillData->damage = 10;
    // The list is filled by hand, without a selector. The wall, the destroyed object and the null
    // entry sit before the last target, so a hit on that one proves none of them ends the loop
    // early.
    deployer->skillData->attackTargets = {frail, behind, frail,   replaced,
                                          wall,  gone,   nullptr, &after->sceneObject()};
    engine::SceneObject::Destroy(gone);
    // Runs the frame that completes the destruction, after which the list entry for the object
    // reads as null.
    Frames(1);
    ASSERT_FALSE(deployer->skillData->attackTargets[5]);
    // No frame follows this call, so the component is still attached but on its way out when the
    // effect runs. The effect has to skip it and go on to the next health part.
    engine::Component::Destroy(leaving);
    auto* effect =
        DeployerConfigFactory::CreateObject<IImapactEffect>("TestDealDameageImapactEffect");
    ASSERT_TRUE(effect);
    effect->Execute(*deployer);

    // The first hit takes 5 down to -5 and deactivates the object, so its second entry in the list
    // is passed over.
    EXPECT_EQ(frailHealth->hits, 1);
    EXPECT_FALSE(frail->activeSelf());
    EXPECT_EQ(behindHealth->hits, 1);
    EXPECT_FLOAT_EQ(behindHealth->health, 90);
    EXPECT_EQ(leaving->hits, 0);
    EXPECT_EQ(staying->hits, 1);
    EXPECT_EQ(after->hits, 1);
    // The next blow meets the same list: only the living are hurt again.
    effect->Execute(*deployer);
    EXPECT_EQ(frailHealth->hits, 1);
    EXPECT_EQ(behindHealth->hits, 2);
    EXPECT_EQ(staying->hits, 2);
    EXPECT_EQ(after->hits, 2);
}

TEST_F(SkillsTest, PeriodicWindowTicksAtItsIntervalAndNotWhilePaused) {
    FakeCharacter* hero = MakeCharacter();
    auto* foe = MakeTarget({0.3f, 0, 0});
    Frames(1);
    // The one-second window comes from the template, the interval of 0.25 s from this record.
    auto window = Record("Win", R"("templateName": ["Window"], "damegeCD": 0.25, "damage": 1)");
    hero->GetSkillSystem()->AttackUseSkill(window);
    auto* d = Deployed<TestSkillDeployer>(hero->GetSkillSystem()->SkillObjectID);
    ASSERT_TRUE(d);
    Frames(1, 0.1f);
    EXPECT_EQ(foe->hits, 1) << "the first tick comes on the first frame";
    Dispatch(GameEvents::Stop, true);
    // Two seconds of pause is twice the length of the window, so a timer that kept running would
    // have closed it.
    Frames(20, 0.1f);
    EXPECT_EQ(foe->hits, 1);
    EXPECT_TRUE(d->onAttack) << "the window does not run down while paused";
    Dispatch(GameEvents::Stop, false);
    // Together with the frame before the pause this makes 1.3 s of running time. At 0.1 s a frame,
    // an interval of 0.25 s is first reached on the third frame, which is why the ticks come 0.3 s
    // apart.
    Frames(12, 0.1f);
    // Ticks at 0, 0.3, 0.6, 0.9 of the 1-second window (0.1 s frames), then it closes.
    EXPECT_EQ(foe->hits, 4);
    EXPECT_FALSE(d->onAttack);
    // The end of the window stops the damage but does not hide the object, unlike the blow's show
    // time.
    EXPECT_TRUE(d->sceneObject().activeSelf());
}

TEST_F(SkillsTest, BulletLightGrowsOnceQueued) {
    FakeCharacter* hero = MakeCharacter();
    // Speed 0 and a long duration keep every bullet out, so each shot has to add a new object,
    // which is then the last in the pool's list.
    auto gun = Record("GunRec", R"("templateName": ["Gun"], "imapactType": [], "durationTime": 5,
        "bollet": {"name": "Bolt", "speed": 0})");
    SkillSystem* skills = hero->GetSkillSystem();
    skills->AttackUseSkill(gun);
    auto* d = Deployed<CreateBolletSkillDeployer>(skills->SkillObjectID);
    ASSERT_TRUE(d);
    d->changeBolletLight = true;
    d->changeBolletLightSize = 0.2f;
    auto shoot = [&] {
        d->DeloySkill();
        auto objects = Common::ObjectPool::Instance()->ObjectsOf("Bolt");
        return objects.back();
    };
    engine::SceneObject* first = shoot();
    // The template's 0.3 plus the queued 0.2 gives 0.5, and the collider radius is set to the
    // light's new size instead of growing from its own 0.05.
    EXPECT_FLOAT_EQ(first->GetComponent<engine::Light2D>()->size, 0.5f);
    EXPECT_FLOAT_EQ(first->GetComponent<engine::CircleCollider2D>()->radius, 0.5f);
    EXPECT_EQ(first->transform().parent(), bullets);
    // A new object, as the first bullet is still out. It also gets 0.5 and not 0.7: the growth is
    // queued once, kept for later bullets, and the queued amount then reads zero.
    engine::SceneObject* later = shoot();
    EXPECT_FLOAT_EQ(later->GetComponent<engine::Light2D>()->size, 0.5f);
    EXPECT_FLOAT_EQ(d->changeBolletLightSize, 0);
}

TEST_F(SkillsTest, OrbitLayoutDurationAndEarlyRedeploy) {
    FakeCharacter* hero = MakeCharacter();
    auto ring = Record("RingRec", R"("templateName": ["Ring"], "imapactType": [], "durationTime": 1,
        "fanRadius": 2, "bollet": {"name": "Bolt", "move": false, "speed": 90, "shotGunBolletNum": 3})");
    SkillSystem* skills = hero->GetSkillSystem();
    skills->AttackUseSkill(ring);
    auto* d = Deployed<OrbitTargetSkillDeployer>(skills->SkillObjectID);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->orbitingObjects.size(), 3u);
    // Three objects share the circle, 120 degrees apart, starting on the x axis: the second stands
    // at 2 cos 120 = -1 and 2 sin 120 = 1.732.
    const engine::Vec3 want[] = {{2, 0, 0}, {-1, 1.7320508f, 0}, {-1, -1.7320508f, 0}};
    for (int i = 0; i < 3; ++i) {
        const engine::Vec3 p = d->orbitingObjects[static_cast<size_t>(i)]->transform().position();
        EXPECT_NEAR(p.x, want[i].x, 1e-4);
        EXPECT_NEAR(p.y, want[i].y, 1e-4);
    }
    // Twenty frames of 1/60 s are a third of a second, so 90 degrees per second turns the ring by
    // 30 degrees.
    Frames(20);
    const engine::Vec3 turned = d->orbitingObjects[0]->transform().position();
    EXPECT_NEAR(turned.x, 2 * std::cos(30 * 0.0174533f), 1e-3)
        << "90 degrees per second, counter-clockwise";
    EXPECT_NEAR(turned.y, 2 * std::sin(30 * 0.0174533f), 1e-3);

    // Laid out again before its time is up: the old ring goes back to the pool, each object once.
    std::vector<engine::SceneObject*> old;
    for (auto& o : d->orbitingObjects) old.push_back(o.get());
    d->DeloySkill();
    EXPECT_EQ(Active("Bolt"), 3) << "only the new ring is out";
    // A pool that has not grown means the old ring was handed back before the new one was taken
    // out; the other order would leave six objects.
    EXPECT_EQ(Common::ObjectPool::Instance()->ObjectsOf("Bolt").size(), 3u)
        << "the new ring reuses the old objects";
    // About 1.17 s, counted from the second layout, so the one-second duration has passed.
    Frames(70);
    EXPECT_EQ(Active("Bolt"), 0) << "a ring is collected when its duration is over";
    EXPECT_TRUE(d->orbitingObjects.empty());

    ring->bollet.shotGunBolletNum = 0;
    skills->AttackUseSkill(ring);
    auto* empty = Deployed<OrbitTargetSkillDeployer>(skills->SkillObjectID);
    // Two frames of 0.25 s use up half of the one-second duration. With no object left to carry
    // the clock, the deployer itself must keep it.
    Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(empty->durationTime, 0.5f) << "an empty ring still runs its duration";
}

TEST_F(SkillsTest, FlyingBulletTravelsHitsTwoOnItsPathThenGoesBack) {
    FakeCharacter* hero = MakeCharacter();
    auto* a = MakeTarget({3, 0, 0}, "A");
    auto* b = MakeTarget({6, 0, 0}, "B");
    Frames(1);
    // The effect list is empty, so the 7 points of damage come from the bullet's own contacts. At
    // speed 10 for one second it reaches x = 10, past both targets.
    auto gun = Record("Shot",
                      R"("templateName": ["Gun"], "imapactType": [], "durationTime": 1, "damage": 7,
        "bollet": {"name": "Bolt", "speed": 10})");
    hero->GetSkillSystem()->AttackUseSkill(gun);
    engine::SceneObject* bolt = Common::ObjectPool::Instance()->ObjectsOf("Bolt").at(0);
    // The bullet's layer follows its owner: the hero is on the player's layer, so the bullet gets
    // the one that collides with enemies and walls.
    EXPECT_EQ(bolt->layer(), engine::Layers::NameToLayer("PlayerBollet"));
    float last = 0;
    // The position is read before each frame, so the last value is from the final frame the bullet
    // was still out. One frame covers about 0.17, hence the tolerance of 0.2. The cap of 90 frames
    // ends the loop if the bullet does not go back.
    for (int i = 0; i < 90 && bolt->activeSelf(); ++i) {
        last = bolt->transform().position().x;
        Frames(1);
    }
    EXPECT_FALSE(bolt->activeSelf());
    EXPECT_NEAR(last, 10, 0.2f);
    EXPECT_FLOAT_EQ(a->health, 93);
    EXPECT_FLOAT_EQ(b->health, 93);
}

TEST_F(SkillsTest, AShotsObjectGoesBackAndARecordIsRefilledOnlyOnceNoBulletReadsIt) {
    Asset("OneShot", "Skills/OneShot.object.json",
          R"({"name": "OneShot", "components": [{"type": "CreateBolletSkillDeployer",
              "collectAfterDeploy": true}]})");
    FakeCharacter* hero = MakeCharacter();
    auto shots = Record("Shots", R"("templateName": ["OneShot"], "imapactType": [],
        "durationTime": 1, "damage": 7, "bollet": {"name": "Bolt", "speed": 10})");
    auto* pool = Common::ObjectPool::Instance();
    // The bullet of the shot: the oldest free one, else a new one.
    auto shoot = [&] {
        // Asked before the shot, because afterwards the bullet is in use and could not be told
        // from the others.
        engine::SceneObject* next = pool->FindUsableObject("Bolt");
        hero->GetSkillSystem()->AttackUseSkill(shots);
        return (next ? next : pool->ObjectsOf("Bolt").back())->GetComponent<BolletFly>();
    };
    BolletFly* first = shoot();
    ASSERT_EQ(pool->ObjectsOf("OneShot").size(), 1u);
    EXPECT_FALSE(pool->ObjectsOf("OneShot")[0]->activeSelf());
    std::shared_ptr<SkillData> firstRecord = first->skillData;
    ASSERT_TRUE(firstRecord);
    EXPECT_NE(firstRecord, shots) << "a bullet reads a copy, never the shared asset";
    // An upgrade of the source reaches the next shot, not the bullet already flying.
    shots->damage = 9;
    BolletFly* second = shoot();
    EXPECT_EQ(pool->ObjectsOf("OneShot").size(), 1u) << "the shot's object is reused";
    ASSERT_NE(second, first);
    EXPECT_NE(second->skillData, firstRecord);
    // The first bullet keeps 7 while the second, fired after the change, carries 9: the source is
    // copied when a shot is fired.
    EXPECT_FLOAT_EQ(first->skillData->damage, 7);
    EXPECT_FLOAT_EQ(second->skillData->damage, 9);
    // Back in the pool, the first bullet lets its record go; the next shot refills that one.
    SkillData* const released = firstRecord.get();
    // The test's own pointer counts as a reader and would keep the record from being refilled. The
    // raw pointer stays behind just to compare addresses.
    firstRecord.reset();
    first->Collect();
    EXPECT_FALSE(first->skillData);
    shots->damage = 11;
    BolletFly* third = shoot();
    EXPECT_EQ(third, first);
    // The same address with a damage of 11 shows that the released record was filled again from
    // the source instead of a new one being made.
    EXPECT_EQ(third->skillData.get(), released);
    EXPECT_FLOAT_EQ(third->skillData->damage, 11);
    EXPECT_FLOAT_EQ(second->skillData->damage, 9);
    EXPECT_FLOAT_EQ(shots->damage, 11);
}

// Primed, the object that fires every shot holds a spare record for each bullet the pool holds:
// shots while every earlier bullet still flies take those, each bullet its own; once all are
// out, the one a landed bullet let go is found behind those still read.
TEST_F(SkillsTest, APrimedShooterTakesItsSpareRecordsOneBulletEach) {
    Asset("OneShot", "Skills/OneShot.object.json",
          R"({"name": "OneShot", "components": [{"type": "CreateBolletSkillDeployer",
              "collectAfterDeploy": true}]})");
    FakeCharacter* hero = MakeCharacter();
    // Bullets that stand still for 100 seconds stay out through the whole test, so no record is
    // released until one is collected by hand.
    auto shots = Record("Shots", R"("templateName": ["OneShot"], "imapactType": [],
        "durationTime": 100, "damage": 7, "bollet": {"name": "Bolt", "speed": 0})");
    auto* pool = Common::ObjectPool::Instance();
    // Two shooters are reserved although one serves every shot, so the count further down would
    // reveal a shot that had to create a third.
    pool->Reserve("OneShot", 2);
    pool->Reserve("Bolt", 4);
    SkillManager::PrimePooledObjects(shots);
    auto* shooter = pool->FindUsableObject("OneShot")->GetComponent<CreateBolletSkillDeployer>();
    EXPECT_EQ(shooter->spareRecordCount(), 4u);
    // Its own record and the four spares: five bullets in flight.
    for (int i = 0; i < 5; ++i) hero->GetSkillSystem()->AttackUseSkill(shots);
    EXPECT_EQ(pool->CountOf("OneShot"), 2u) << "every shot came from one object";
    std::vector<BolletFly*> bullets;
    for (engine::SceneObject* o : pool->ObjectsOf("Bolt"))
        bullets.push_back(o->GetComponent<BolletFly>());
    // Four bullets were reserved and five were fired, so the pool made one more.
    ASSERT_EQ(bullets.size(), 5u);
    for (size_t i = 0; i < bullets.size(); ++i) {
        ASSERT_TRUE(bullets[i]->skillData);
        EXPECT_FLOAT_EQ(bullets[i]->skillData->damage, 7);
        // Compares each bullet with those before it, which covers every pair: two bullets on one
        // record would both change when it is refilled.
        for (size_t j = 0; j < i; ++j) EXPECT_NE(bullets[i]->skillData, bullets[j]->skillData);
    }
    SkillData* const landed = bullets[1]->skillData.get();
    bullets[1]->Collect();
    shots->damage = 8;
    // One bullet and one record are free at this point, so this shot must find both: the second
    // bullet gets its old record back with 8, while the first still reads 7.
    hero->GetSkillSystem()->AttackUseSkill(shots);
    EXPECT_EQ(bullets[1]->skillData.get(), landed);
    EXPECT_FLOAT_EQ(bullets[1]->skillData->damage, 8);
    EXPECT_FLOAT_EQ(bullets[0]->skillData->damage, 7);
}

// Priming hands a free object a record ahead of its first use; a later use with another
// record (or the same one changed) must still deploy what that use asked for.
TEST_F(SkillsTest, APrimedObjectDeploysTheRecordOfItsUseNotTheOneItWasPrimedWith) {
    FakeCharacter* hero = MakeCharacter();
    FakeCharacter* foe = MakeTarget({0.5f, 0, 0});
    Frames(1);
    // Both records carry the same skill id, so matching ids are not enough to decide that a primed
    // object already holds the right data.
    auto weak = Record("Weak", R"("skillID": 1, "damage": 3)");
    auto strong = Record("Strong", R"("skillID": 1, "damage": 25)");
    auto* pool = Common::ObjectPool::Instance();
    pool->Reserve("Blow", 2);
    SkillManager::PrimePooledObjects(weak);
    for (engine::SceneObject* o : pool->ObjectsOf("Blow")) {
        EXPECT_FALSE(o->activeInHierarchy()) << "priming takes nothing out of the pool";
        // Priming attaches the id holder ahead of time; the use below then writes its own id into
        // it.
        EXPECT_TRUE(o->GetComponent<IDHolder>());
        ASSERT_TRUE(o->GetComponent<TestEnemyAttackDeployer>()->skillData);
    }
    EXPECT_FLOAT_EQ(foe->health, 100) << "priming deploys nothing";

    const int id = hero->GetSkillSystem()->AttackUseSkill(strong);
    // 100 - 25 = 75. Had the object kept the record it was primed with, the target would stand at
    // 97.
    EXPECT_FLOAT_EQ(foe->health, 75);
    auto* blow = Deployed<TestEnemyAttackDeployer>(id);
    ASSERT_TRUE(blow);
    EXPECT_EQ(blow->sceneObject().GetComponent<IDHolder>()->UniqueID, id);
    EXPECT_FLOAT_EQ(blow->skillData->damage, 25);
    EXPECT_NE(blow->skillData, strong);
    EXPECT_NE(blow->skillData, weak);
    EXPECT_FLOAT_EQ(weak->damage, 3) << "the record it was primed with is left alone";
}

TEST_F(SkillsTest, BulletsFreezeOnStopAndEndAtAWall) {
    FakeCharacter* hero = MakeCharacter();
    engine::SceneObject* wall = scene->CreateObject("Wall");
    wall->SetLayer(engine::Layers::NameToLayer("Wall"));
    wall->transform().SetPosition({1, 0, 0});
    // The wall has a collider but no body; the bullet brings the kinematic body and the trigger
    // that make the contact count.
    wall->AddComponent<engine::CircleCollider2D>()->radius = 0.1f;
    Frames(1);
    auto gun = Record("ShotW", R"("templateName": ["Gun"], "imapactType": [], "durationTime": 5,
        "bollet": {"name": "Bolt", "speed": 1})");
    hero->GetSkillSystem()->AttackUseSkill(gun);
    engine::SceneObject* bolt = Common::ObjectPool::Instance()->ObjectsOf("Bolt").at(0);
    Dispatch(GameEvents::Stop, true);
    // At speed 1 these thirty frames would have carried the bullet to 0.5; while stopped it must
    // stay exactly where it was fired.
    Frames(30);
    EXPECT_FLOAT_EQ(bolt->transform().position().x, 0);
    Dispatch(GameEvents::Stop, false);
    // The wall's edge is at 0.9 and the bullet's radius 0.05, so they touch near x = 0.85, after
    // about 51 frames. These two seconds are enough for that and still far from the five-second
    // lifetime.
    Frames(120);
    EXPECT_FALSE(bolt->activeSelf()) << "stopped by the wall long before its lifetime";
    EXPECT_LT(bolt->transform().position().x, 1);
}

TEST_F(SkillsTest, ContinuousDamageTicksAtItsIntervalThenGoesBack) {
    FakeCharacter* hero = MakeCharacter();
    auto* foe = MakeTarget({0.2f, 0, 0});
    Frames(1);
    // The Fire template has no collider or body, so the hits come from the bullet's own search
    // within the fan radius of 0.5 and not from contacts.
    auto fire =
        Record("FireRec", R"("templateName": ["Gun"], "imapactType": [], "durationTime": 2.5,
        "damegeCD": 1, "fanRadius": 0.5, "damage": 2, "bollet": {"name": "Fire", "Layer": "Enemies"})");
    hero->GetSkillSystem()->AttackUseSkill(fire);
    engine::SceneObject* flame = Common::ObjectPool::Instance()->ObjectsOf("Fire").at(0);
    int frames = 0;
    // The cap of 400 frames, four seconds, ends the loop if the flame stays out.
    while (flame->activeSelf() && frames < 400) {
        Frames(1, 0.01f);
        ++frames;
    }
    // Ticks fall at about 0, 1 and 2 seconds; a fourth at 3 would come after the 2.5-second
    // duration has ended.
    EXPECT_EQ(foe->hits, 3);
    EXPECT_NEAR(frames * 0.01f, 2.5f, 0.03f);
}

}  // namespace
