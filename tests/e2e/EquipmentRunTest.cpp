// A run on the shipped scene and assets in which the starting lantern kills enemies, their coins
// reach the player, a level-up opens and its first offer changes an equipment's record.
#include <gtest/gtest.h>

#include "characters/CharacterAttributes.h"
#include "config/shenchadata.h"
#include "core/GameManager.h"
#include "core/GlobalSetting.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Template.h"
#include "map/ICharacter.h"
#include "progression/EquipmentBase.h"
#include "progression/EquipmentSystem.h"
#include "progression/LevelUPBase.h"
#include "screens/Screens.h"
#include "support/SceneTest.h"

namespace {

class EquipmentRunTest : public SceneTest {};

TEST_F(EquipmentRunTest, LanternKillsCoinsLevelUpAndAnUpgrade) {
    // One floor and one set of waves every time.
    engine::Clock::FollowGameTime(engine::Clock::SeededStart(5));
    shenchadata consent;
    consent.tongyi = true;
    consent.SaveData();
    ASSERT_TRUE(engine::LoadSceneFile(*scene, "scenes/Main"));
    Frames(2);
    GameManager::Instance()->StartGame();
    GlobalSetting* registry = GlobalSetting::Instance();
    ASSERT_TRUE(registry->PlayerInstance);
    ICharacter* player = registry->PlayerCharacter();
    auto* gear = player->GetSceneObject().GetComponent<EquipmentSystem>();
    ASSERT_TRUE(gear);
    EquipmentBase* lantern = gear->GetEquip(EquipMentName::lantern);
    ASSERT_TRUE(lantern);
    ASSERT_TRUE(lantern->WorkingRecord());

    // The player walks up to an enemy now and then (enemies also come by themselves when they
    // think); the lantern does the rest.
    const int startLevel = player->GetCharacterAttributes()->Level;
    std::vector<LevelUPBase*> cards;
    bool levelled = false;
    for (int i = 0; i < 120 * 60 && !levelled; ++i) {
        // Enemies fight back now; keep the player standing so the test is about the lantern.
        if (auto a = player->GetCharacterAttributes(); a && a->Health < a->MaxHealth / 2)
            player->SetHealth(a->MaxHealth);
        if (i % 90 == 0)
            for (auto& [id, enemy] : registry->EnemyList)
                if (ICharacter* e = enemy.get()) {
                    const engine::Vec3 at = e->GetSceneObject().transform().position();
                    player->GetSceneObject().transform().SetPosition({at.x + 0.1f, at.y, 0});
                    break;
                }
        Frames(1);
        cards.clear();
        if (auto* form = scene->FindObjectOfType<LeveLUPNode>())
            for (LevelUPBase* c : {form->LevelUPBase1, form->LevelUPBase2, form->LevelUPBase3})
                if (c && c->isActiveAndEnabled() && c->data) cards.push_back(c);
        levelled = !cards.empty();
    }
    ASSERT_TRUE(levelled) << "a level-up opened within two minutes";
    // Levels come only from coins, and coins only from slain enemies.
    EXPECT_GT(player->GetCharacterAttributes()->Level, startLevel);

    // The first card: an improvement of a held equipment changes its record, a new equipment
    // joins the player.
    LevelUPBase* card = cards.front();
    const auto record = card->data;
    const size_t heldBefore = gear->Equipments.size();
    const float damageBefore = lantern->WorkingRecord()->damage;
    const float radiusBefore = lantern->WorkingRecord()->fanRadius;
    const float cdBefore = lantern->WorkingRecord()->AttackCD;
    card->Choose();
    if (record->upgradeType == UpgradeType::Equip) {
        EXPECT_EQ(gear->Equipments.size(), heldBefore + 1);
        EXPECT_TRUE(gear->GetEquip(record->EquipMentname));
    } else {
        ASSERT_EQ(record->EquipMentname, EquipMentName::lantern);
        const SkillData* r = lantern->WorkingRecord();
        EXPECT_TRUE(r->damage != damageBefore || r->fanRadius != radiusBefore ||
                    r->AttackCD != cdBefore);
    }
    Frames(60);
    EXPECT_TRUE(registry->PlayerInstance);
}

}  // namespace
