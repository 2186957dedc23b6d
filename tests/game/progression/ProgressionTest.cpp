// Equipment cooldowns, the upgrade table, the upgrade pool and its offers.
#include <gtest/gtest.h>

#include <set>

#include "config/ResourceManager.h"
#include "core/GameEvents.h"
#include "core/IFormService.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/render/Light2D.h"
#include "game/skills/SkillFixture.h"
#include "progression/EquipmentBase.h"
#include "progression/EquipmentSystem.h"
#include "progression/LevelUPBase.h"
#include "skills/Deployers.h"
#include "skills/SkillManager.h"

namespace {

// Sets up three kinds of equipment. Each is a pair of assets that refer to one another: the record
// lists its template in templateName, and the template's equipment component points back through
// skillData. The numbers in the records are the starting values for the sums the tests expect, so
// a change here shifts those results too.
class Equipped : public SkillTest {
protected:
    Equipped() {
        Asset("Bolt", "Skills/Bolt.object.json",
              R"({"name": "Bolt", "components": [{"type": "BolletFly"}]})");
        // With AttackCD 2 the gun fires several times in the five simulated seconds, while
        // durationTime 100 outlasts them.
        Asset(
            "GunRec", "Skills/GunRec.asset.json",
            R"({"type": "SkillData", "templateName": ["BolletFlyWeapon"], "AttackCD": 2, "durationTime": 100,
                  "damage": 1, "bollet": {"name": "Bolt", "speed": 0}})");
        Asset(
            "BolletFlyWeapon", "Equipment/BolletFlyWeapon.object.json",
            R"({"name": "Gun", "components": [{"type": "CampfireEquipment", "skillData": "Skills/GunRec"},
                  {"type": "CreateBolletSkillDeployer"}]})");
        // No damage is given; the upgrade test relies on it starting at 0.
        Asset(
            "LampRec", "Skills/LampRec.asset.json",
            R"({"type": "SkillData", "templateName": ["lantern"], "AttackCD": 0.5, "fanRadius": 0.6,
                  "selectorType": ["Circle"], "imapactType": ["TestDealDameage"], "positionType": ["StatickFirePos"]})");
        Asset(
            "lantern", "Equipment/lantern.object.json",
            R"({"name": "lantern", "components": [{"type": "TestEquipment", "skillData": "Skills/LampRec"},
                  {"type": "TestSkillDeployer", "onAttackCD": 1}, {"type": "Light2D", "size": 1.3}]})");
        Asset(
            "RingRec", "Skills/RingRec.asset.json",
            R"({"type": "SkillData", "templateName": ["firefly"], "AttackCD": 5, "durationTime": 4, "fanRadius": 0.5,
                  "bollet": {"name": "Bolt", "move": false, "speed": 90, "shotGunBolletNum": 3}})");
        Asset(
            "firefly", "Equipment/firefly.object.json",
            R"({"name": "firefly", "components": [{"type": "TestOrbitEquiipment", "skillData": "Skills/RingRec"},
                  {"type": "OrbitTargetSkillDeployer"}]})");
        hero = MakeCharacter();
        gear = hero->sceneObject().AddComponent<EquipmentSystem>();
    }
    // Counts the objects the pool lists under the key. The cooldown test reads a change in this
    // number as a deployment, so one that left the number unchanged would go unnoticed.
    size_t Made(const std::string& key) {
        return Common::ObjectPool::Instance()->ObjectsOf(key).size();
    }

    FakeCharacter* hero = nullptr;
    EquipmentSystem* gear = nullptr;
};

TEST_F(Equipped, RedeploysEveryAttackCDAcrossUnevenFrames) {
    gear->AddEquip(*hero, EquipMentName::BolletFlyWeapon);
    EquipmentBase* gun = gear->GetEquip(EquipMentName::BolletFlyWeapon);
    ASSERT_TRUE(gun) << Errors();
    EXPECT_EQ(Made("Bolt"), 1u) << "deployed once when equipped";
    // The first wait after equipping is 0.5 s, not the full AttackCD of 2, which is why the due
    // times below start at 0.5 and then go up in steps of 2.
    EXPECT_FLOAT_EQ(gun->cd, 0.5f);
    // The item works on a record other than the loaded asset, so upgrades can change it without
    // touching the asset.
    EXPECT_NE(gun->WorkingRecord(), gun->skillData.get());

    // Frames of 0.07, 0.13 and 0.11 s in turn; a deployment is due at 0.5, 2.5 and 4.5 s.
    const float steps[] = {0.07f, 0.13f, 0.11f};
    std::vector<float> times;
    float t = 0;
    // Starts from the bullet made on equipping, so that one is not recorded as a timed deployment.
    size_t seen = Made("Bolt");
    for (int i = 0; t < 5; ++i) {
        engine::Time::BeginFrame(steps[i % 3]);
        gear->Attack(*hero);
        if (Made("Bolt") != seen) {
            // t has not yet been advanced by this frame's step, so the recorded time is the start
            // of the frame. Starts run 0, 0.07, 0.20, 0.31, 0.38, 0.51, which makes 0.51 the
            // earliest that can satisfy the first due time of 0.5.
            times.push_back(t);
            seen = Made("Bolt");
        }
        t += steps[i % 3];
    }
    ASSERT_EQ(times.size(), 3u);
    // Each deployment comes on the first frame at or after it is due; a late frame delays the
    // ones after it, since the cooldown restarts from AttackCD.
    const float due[] = {0.5f, 2.5f, 4.5f};
    // Lateness adds up by at most one longest frame, 0.13 s, per deployment, so the upper limits
    // are 0.63, 2.76 and 4.89 s. The small tolerance below absorbs float rounding in the summed
    // steps.
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(times[static_cast<size_t>(i)], due[i] - 1e-3f) << i;
        EXPECT_LE(times[static_cast<size_t>(i)], due[i] + 0.13f * static_cast<float>(i + 1)) << i;
    }

    gear->AddEquip(*hero, EquipMentName::BolletFlyWeapon);
    EXPECT_EQ(gear->Equipments.size(), 1u) << "a name already held keeps its first item";
    EXPECT_EQ(gear->GetEquip(EquipMentName::BolletFlyWeapon), gun);
}

TEST_F(Equipped, OrbitEquipmentHangsOnTheCharacterAndShowsItsSecondRing) {
    gear->AddEquip(*hero, EquipMentName::firefly);
    EquipmentBase* ring = gear->GetEquip(EquipMentName::firefly);
    ASSERT_TRUE(ring) << Errors();
    EXPECT_EQ(ring->transform().parent()->sceneObject().name(), "StatickFirePos");
    EXPECT_EQ(Active("Bolt"), 0) << "the first ring goes straight back";
    // Forty frames of 0.02 s make 0.8 s. That is well short of the ring's AttackCD of 5, so the
    // second ring has to come after a shorter first wait, and it is still within its durationTime
    // of 4 when counted.
    for (int i = 0; i < 40; ++i) {
        Frames(1, 0.02f);
        gear->Attack(*hero);
    }
    // Three is the shotGunBolletNum of the ring's record.
    EXPECT_EQ(Active("Bolt"), 3);

    auto* levels = dynamic_cast<TestOrbitEquiipment*>(ring);
    // Four levels together take the count from 3 to 5, the speed from 90 to 130 and the damage
    // from nothing to 0.4.
    for (int i = 0; i < 4; ++i) levels->LevelUp();
    EXPECT_EQ(ring->WorkingRecord()->bollet.shotGunBolletNum, 5);
    EXPECT_FLOAT_EQ(ring->WorkingRecord()->bollet.speed, 130);
    EXPECT_NEAR(ring->WorkingRecord()->damage, 0.4f, 1e-5);
}

TEST_F(Equipped, UpgradeTable) {
    gear->AddEquip(*hero, EquipMentName::lantern);
    gear->AddEquip(*hero, EquipMentName::firefly);
    gear->AddEquip(*hero, EquipMentName::BolletFlyWeapon);
    EquipmentBase* lamp = gear->GetEquip(EquipMentName::lantern);
    EquipmentBase* ring = gear->GetEquip(EquipMentName::firefly);
    EquipmentBase* gun = gear->GetEquip(EquipMentName::BolletFlyWeapon);
    ASSERT_TRUE(lamp && ring && gun) << Errors();
    // Builds a throwaway record and hands it straight to ApplyUpgrade, so the test needs no pool
    // or buttons. Effects pile up on the item's working record, so later expectations depend on
    // the calls before them.
    auto apply = [](EquipmentBase* e, UpgradeType type, float v) {
        LevelUPBaseData r;
        r.upgradeType = type;
        r.Value = v;
        LevelUPBase::ApplyUpgrade(r, *e);
    };

    // 0.5 - 1 would be -0.5, so the floor applies.
    apply(lamp, UpgradeType::CD, 1);
    EXPECT_FLOAT_EQ(lamp->WorkingRecord()->AttackCD, 0.05f)
        << "the cooldown never drops below 0.05";
    // The light grows by twice the value, 1.3 + 2 * 0.5 = 2.3, while the fan radius grows by the
    // value itself, 0.6 + 0.5 = 1.1.
    apply(lamp, UpgradeType::Radius, 0.5f);
    EXPECT_FLOAT_EQ(lamp->light2D->size, 2.3f);
    EXPECT_FLOAT_EQ(lamp->WorkingRecord()->fanRadius, 1.1f);
    apply(lamp, UpgradeType::Damege, 2);
    apply(lamp, UpgradeType::Damege, 2);
    EXPECT_FLOAT_EQ(lamp->WorkingRecord()->damage, 4) << "the same upgrade twice applies twice";
    EXPECT_EQ(lamp->skillData->damage, 0) << "the asset never changes";

    // 1.9 counts as 1, giving 3 + 1 = 4; rounding would give 5.
    apply(ring, UpgradeType::Count, 1.9f);
    EXPECT_EQ(ring->WorkingRecord()->bollet.shotGunBolletNum, 4) << "the count is truncated";
    EXPECT_FLOAT_EQ(ring->cd, 0.5f);
    apply(gun, UpgradeType::Count, 3);
    EXPECT_EQ(gun->WorkingRecord()->bollet.shotGunBolletNum, 0) << "Count only for an orbit";

    // For the gun, Radius is stored on the deployer as a flag and a size for the light of its
    // bullets.
    apply(gun, UpgradeType::Radius, 0.2f);
    auto* bullets = dynamic_cast<CreateBolletSkillDeployer*>(gun->deployer);
    EXPECT_TRUE(bullets->changeBolletLight);
    EXPECT_FLOAT_EQ(bullets->changeBolletLightSize, 0.2f);
    apply(gun, UpgradeType::DurationTime, 1.5f);
    EXPECT_FLOAT_EQ(gun->WorkingRecord()->durationTime, 101.5f);
}

// Upgrade records of the test's own, in a pool set by hand.
class Offers : public ::testing::Test {
protected:
    // Two records are of one kind when both type and equipment match; sharing just one of them is
    // not enough.
    static bool SameKindForTest(const LevelUPBaseData& x, const LevelUPBaseData& y) {
        return x.upgradeType == y.upgradeType && x.EquipMentname == y.EquipMentname;
    }
    // The pools are static members of LevelUPBase, so records left in them would carry over into
    // the next test.
    ~Offers() override { LevelUPBase::PoolReset(); }
    static std::shared_ptr<LevelUPBaseData> R(EquipMentName e, UpgradeType t) {
        auto r = std::make_shared<LevelUPBaseData>();
        r->EquipMentname = e;
        r->upgradeType = t;
        return r;
    }
    // Fills both static lists alike, so the full list and the drawable pool agree.
    void Pool(std::vector<std::shared_ptr<LevelUPBaseData>> records) {
        LevelUPBase::AlllevelBases = records;
        LevelUPBase::levelBasesPool = records;
    }
};

TEST_F(Offers, DistinctWhenThePoolAllowsFewerWhenNotNeverLooping) {
    auto a = R(EquipMentName::lantern, UpgradeType::Damege);
    auto b = R(EquipMentName::lantern, UpgradeType::Radius);
    auto c = R(EquipMentName::firefly, UpgradeType::Damege);
    auto a2 = R(EquipMentName::lantern, UpgradeType::Damege);
    auto d = R(EquipMentName::CampfireWeapon, UpgradeType::CD);
    // These four records are all of different kinds and no two share an equipment, so three offers
    // must be found on each draw.
    Pool({a, c, d, R(EquipMentName::flashlight, UpgradeType::Radius)});
    for (int i = 0; i < 50; ++i) {
        auto offers = LevelUPBase::DrawOffers();
        ASSERT_EQ(offers.size(), 3u);
        // The set compares pointers, so its size drops below 3 if one record is offered twice.
        EXPECT_EQ(std::set<std::shared_ptr<LevelUPBaseData>>(offers.begin(), offers.end()).size(),
                  3u);
    }
    // After lantern Radius and firefly Damege, lantern Damege clashes in type and equipment.
    Pool({a, b, c});
    // The number of offers depends on the order drawn. When a comes last, its equipment matches b
    // and its type matches c, so the draw ends at two; other orders may give three. Repeating the
    // draw gives both outcomes a chance to show up.
    for (int i = 0; i < 50; ++i) {
        auto offers = LevelUPBase::DrawOffers();
        ASSERT_GE(offers.size(), 2u);
        ASSERT_LE(offers.size(), 3u);
        EXPECT_FALSE(SameKindForTest(*offers[0], *offers[1]));
    }
    Pool({a});
    EXPECT_EQ(LevelUPBase::DrawOffers().size(), 1u) << "a pool of one record gives one offer";
    // a and a2 are separate objects with equal type and equipment, so this shows that kinds are
    // compared and not just pointers.
    Pool({a, a2});
    EXPECT_EQ(LevelUPBase::DrawOffers().size(), 1u) << "records of one kind give one offer";
    Pool({a, b});
    EXPECT_EQ(LevelUPBase::DrawOffers().size(), 2u) << "no third that differs from both";
}

// Ignores requests to show a form and keeps the names of closed ones in order, so the test can
// check both which form was closed and how often.
class FormsSpy : public IFormService {
public:
    void ShowForm(const std::string&) override {}
    void CloseForm(const std::string& name) override { closed.push_back(name); }
    std::vector<std::string> closed;
};

class Screen : public GameSceneTest {
public:
    void OnStop(const bool& paused) { stops.push_back(paused); }
    std::vector<bool> stops;
};

TEST_F(Screen, EmptyPoolOffersNothingAndTheLevelUpStillCloses) {
    FormsSpy forms;
    Forms::Install(&forms);
    // Inside a TEST_F body, this has the type of a class generated from Screen. The cast makes the
    // object's type match the class of the member function pointer.
    Listen(GameEvents::Stop, static_cast<Screen*>(this), &Screen::OnStop);
    LevelUPBase::PoolReset();
    // The record goes into the full list alone and not into levelBasesPool, from which offers are
    // drawn.
    LevelUPBase::AlllevelBases.push_back(
        std::make_shared<LevelUPBaseData>());  // nothing left to offer
    std::vector<LevelUPBase*> buttons;
    for (int i = 0; i < 3; ++i)
        buttons.push_back(scene->CreateObject("Choice")->AddComponent<LevelUPBase>());
    // With no offers the level-up must still end by itself: the form is closed once, Stop is sent
    // once with false so the game resumes, and the three buttons are hidden. Otherwise the player
    // would be left on a paused screen with nothing to pick.
    EXPECT_EQ(LevelUPBase::OfferChoices(buttons), 0);
    EXPECT_EQ(forms.closed, std::vector<std::string>{"LeveLUPNode"});
    EXPECT_EQ(stops, std::vector<bool>{false});
    for (auto* b : buttons) EXPECT_FALSE(b->sceneObject().activeSelf());

    // A choice for an equipment nobody holds does nothing but still closes and resumes.
    auto r = std::make_shared<LevelUPBaseData>();
    r->EquipMentname = EquipMentName::flashlight;
    // Init has to come first, since it gives the button the record that Choose acts on.
    buttons[0]->Init(r);
    buttons[0]->Choose();
    // One close came from OfferChoices and the second from Choose.
    EXPECT_EQ(forms.closed.size(), 2u);
    // The spy is a local object, so it must be uninstalled before it goes out of scope. The checks
    // above are EXPECT and do not return early, so a failed one still reaches this cleanup.
    Forms::Install(nullptr);
    LevelUPBase::PoolReset();
}

// The shipped upgrade assets.
class ShippedUpgrades : public SceneTest {
protected:
    ShippedUpgrades() { ResourceManager::Reset(); }
    ~ShippedUpgrades() override {
        LevelUPBase::PoolReset();
        ResourceManager::Reset();
    }
    // With equip true this counts the records that grant the equipment itself, with false its
    // other upgrades. The comparison yields a bool, which adds 0 or 1 to n.
    static size_t Count(const std::vector<std::shared_ptr<LevelUPBaseData>>& list, EquipMentName e,
                        bool equip) {
        size_t n = 0;
        for (const auto& r : list)
            n += r->EquipMentname == e && (r->upgradeType == UpgradeType::Equip) == equip;
        return n;
    }
};

TEST_F(ShippedUpgrades, PoolAtRunStartAndAfterAnEquipPick) {
    LevelUPBase::PoolReset();
    LevelUPBase::GetDataInPool();
    // The total is exact, so adding or removing an upgrade asset means changing it here.
    ASSERT_EQ(LevelUPBase::AlllevelBases.size(), 48u);
    const EquipMentName all[] = {EquipMentName::lantern, EquipMentName::firefly,
                                 EquipMentName::CampfireWeapon, EquipMentName::BolletFlyWeapon,
                                 EquipMentName::flashlight};
    for (EquipMentName e : all) {
        EXPECT_GE(Count(LevelUPBase::AlllevelBases, e, false), 5u) << engine::EnumName(e);
        EXPECT_EQ(Count(LevelUPBase::AlllevelBases, e, true), 1u) << engine::EnumName(e);
    }
    for (const auto& r : LevelUPBase::AlllevelBases) EXPECT_FALSE(r->description.empty());

    EquipmentSystem gear;
    gear.TakeStartingEquipment(EquipMentName::lantern);
    // A reference, so the checks after CheckChangePool see the changed pool and not a copy.
    auto& pool = LevelUPBase::levelBasesPool;
    // Taking the lantern puts its upgrades in the pool and keeps its own Equip record out.
    // Equipment not yet held is present just through its Equip record, so the firefly has one of
    // those and no upgrades.
    EXPECT_EQ(Count(pool, EquipMentName::lantern, false),
              Count(LevelUPBase::AlllevelBases, EquipMentName::lantern, false));
    EXPECT_EQ(Count(pool, EquipMentName::lantern, true), 0u);
    EXPECT_EQ(Count(pool, EquipMentName::firefly, true), 1u);
    EXPECT_EQ(Count(pool, EquipMentName::flashlight, true), 1u);
    EXPECT_EQ(Count(pool, EquipMentName::firefly, false), 0u);

    // Holding a shared_ptr of its own keeps the record alive when CheckChangePool takes it out of
    // the pool.
    std::shared_ptr<LevelUPBaseData> getFirefly;
    for (const auto& r : pool)
        if (r->EquipMentname == EquipMentName::firefly && r->upgradeType == UpgradeType::Equip)
            getFirefly = r;
    // Picking the firefly swaps its Equip record for its full set of upgrades, so it cannot be
    // offered as new equipment again.
    LevelUPBase::CheckChangePool(getFirefly);
    EXPECT_EQ(Count(pool, EquipMentName::firefly, true), 0u);
    EXPECT_EQ(Count(pool, EquipMentName::firefly, false),
              Count(LevelUPBase::AlllevelBases, EquipMentName::firefly, false));
}

}  // namespace

namespace {

// Every shipped skill record names templates, classes and layers that exist.
TEST(ShippedSkills, RecordsAreUsable) {
    ResourceManager::Reset();
    engine::ScopedLogCapture log;
    for (const char* name : {"SkillLantern", "SkillFirefly", "SkillCampfire", "SkillBolletFly",
                             "SkillFlashlight", "EnemyMelee", "EnemyShoot"}) {
        auto record = ResourceManager::Load<SkillData>(name);
        ASSERT_TRUE(record) << name;
        // CheckRecord returns an empty string for a usable record; any other text is shown in the
        // failure.
        EXPECT_EQ(SkillManager::CheckRecord(*record), "") << name;
    }
    // The two enemy records must keep different ids, 1 for melee and 2 for shooting.
    EXPECT_EQ(ResourceManager::Load<SkillData>("EnemyMelee")->skillID, 1);
    EXPECT_EQ(ResourceManager::Load<SkillData>("EnemyShoot")->skillID, 2);
    for (const char* name :
         {"lantern", "firefly", "CampfireWeapon", "BolletFlyWeapon", "flashlight"}) {
        auto tmpl = ResourceManager::Load<engine::ObjectTemplate>(name);
        ASSERT_TRUE(tmpl) << name;
    }
    ResourceManager::Reset();
}

}  // namespace
