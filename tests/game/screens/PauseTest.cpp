// The pause form on the shipped scene: what it freezes, what opens it and what it never covers.
#include <algorithm>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "characters/CharacterAttributes.h"
#include "characters/Player.h"
#include "characters/TestEnemy.h"
#include "config/shenchadata.h"
#include "core/GameManager.h"
#include "core/RunStats.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "progression/EquipmentBase.h"
#include "progression/EquipmentSystem.h"
#include "screens/PauseForms.h"
#include "ui/BaseUIForms.h"

namespace {

// The shipped scene with consent given and a run started by a tap on the start button. The
// clock follows the run clock, so a wave draws the same enemies however long a pause lasted.
class PauseRunTest : public ScreensDataTest {
protected:
    // Throws the old run away and starts the same one again: same seed, same clock, same saved
    // consent. The comparison test calls it twice and needs both runs to match frame for frame.
    void Boot() {
        // The loop was built over the scene, so it has to go before the scene does.
        loop.reset();
        scene.reset();
        UIManager::SetInstance(nullptr);
        engine::Time::Reset();
        // An open pause holds the time scale at 0. Without this a run begun after one would stand
        // still.
        engine::Time::SetTimeScale(1);
        scene = std::make_unique<engine::Scene>();
        engine::Scene::SetCurrent(scene.get());
        loop = std::make_unique<engine::FrameLoop>(*scene);
        // The old manager died with its scene. With null here the clock source returns the plain
        // seeded start until the new run is under way.
        gm = nullptr;
        engine::Clock::SetSource([this] {
            const double run = gm ? gm->gameDurationTime : 0.0;
            return engine::Clock::SeededStart(3) +
                   static_cast<int64_t>(run * engine::Clock::kTicksPerSecond);
        });
        engine::Random::InitState(3);
        RunStats::ResetSession();
        // Consent has to be on disk before the scene loads, or the flow would open the consent
        // form instead of the start screen.
        shenchadata consent;
        consent.tongyi = true;
        consent.SaveData();
        ASSERT_TRUE(engine::LoadSceneFile(*scene, "scenes/Main"));
        scene->GetSystem<engine::ui::EventSystem>();
        Frames(2);
        ASSERT_TRUE(FormShowing("GameStart"));
        TapForm("GameStart", "Start");
        ASSERT_TRUE(FormShowing("PlayerControlNode"));
        // From here on the clock source sees a manager and moves with the run time: 2.5 seconds of
        // play read as the seeded start plus 2.5 times the ticks of a second.
        gm = GameManager::Instance();
        player = GlobalSetting::Instance()->PlayerInstance.get();
        ASSERT_TRUE(player);
    }
    ~PauseRunTest() override { engine::Time::SetTimeScale(1); }

    // Looks the name up with count first, because operator[] on a standard map would add an empty
    // entry for an unknown form. Gives null for such a name; the pointer is borrowed from the
    // manager.
    BaseUIForms* Form(const std::string& name) {
        auto& all = Manager()._DicALLUIForms;
        return all.count(name) ? all[name].get() : nullptr;
    }
    // Aims a pointer at the centre of the button instead of calling its handler, so the tap takes
    // the same road as a finger. It runs frames itself, which matters wherever frames are counted.
    void TapForm(const std::string& form, const std::string& path) {
        BaseUIForms* f = Form(form);
        ASSERT_TRUE(f) << form;
        engine::Transform* t = f->transform().Find(path);
        ASSERT_TRUE(t) << path;
        PointerDriver driver(*scene);
        driver.Tap(driver.CentreOf(t->sceneObject()));
        Frames(2);
    }
    // The key is down for one frame and up for the next, so that a second press of the same key
    // counts as a new one.
    void Press(engine::Key key) {
        auto& input = scene->GetSystem<engine::Input>();
        input.InjectKey(key, true);
        Frames(1);
        input.InjectKey(key, false);
        Frames(1);
    }
    void Suspend() {
        scene->GetSystem<engine::Input>().Inject({engine::InputEvent::Type::Suspend});
        Frames(1);
    }
    // Everything a pause must hold still, as numbers.
    std::vector<double> State() {
        // The result is eight numbers of the player and the run, then three groups, each led by
        // its row count. Two enemies, one bullet and three items give 8 + (1 + 2*4) + (1 + 1*2) +
        // (1 + 3*2) = 27 numbers.
        std::vector<double> s;
        const engine::Vec3 p = player->transform().position();
        s.insert(s.end(),
                 {p.x, p.y, player->characterAttributes->Health, player->Exp(),
                  static_cast<double>(player->characterAttributes->Level), gm->gameDurationTime,
                  gm->CreateEnemyLeftTime, static_cast<double>(RunStats::Current().kills)});
        std::vector<std::vector<double>> enemies;
        for (TestEnemy* e : Live<TestEnemy>()) {
            const engine::Vec3 at = e->transform().position();
            enemies.push_back(
                {at.x, at.y, e->characterAttributes->Health, e->logicupdate_lefttime});
        }
        std::vector<std::vector<double>> bullets;
        for (engine::Transform* b : GlobalSetting::Instance()->BulletNode->children())
            if (b->sceneObject().activeInHierarchy())
                bullets.push_back({b->position().x, b->position().y});
        std::vector<std::vector<double>> cooldowns;
        for (EquipmentBase* item : Live<EquipmentBase>())
            cooldowns.push_back({item->cd, item->damagecd});
        // Sorting whole rows makes the result independent of the order in which the objects were
        // found. The leading size tells a lost row of one group from an extra row in the next.
        for (auto* group : {&enemies, &bullets, &cooldowns}) {
            std::sort(group->begin(), group->end());
            s.push_back(static_cast<double>(group->size()));
            for (const auto& row : *group) s.insert(s.end(), row.begin(), row.end());
        }
        // The tests read these two counts, so State has to run again before they are looked at
        // after new frames.
        enemyCount = enemies.size();
        bulletCount = bullets.size();
        return s;
    }
    // Walks the scene from its roots with a stack and gathers objects that carry a T. An inactive
    // object is dropped together with everything below it.
    template <class T>
    std::vector<T*> Live() {
        std::vector<T*> found;
        std::vector<engine::Transform*> stack(scene->roots().begin(), scene->roots().end());
        while (!stack.empty()) {
            engine::Transform* t = stack.back();
            stack.pop_back();
            if (!t->sceneObject().activeInHierarchy()) continue;
            if (T* c = t->sceneObject().GetComponent<T>()) found.push_back(c);
            stack.insert(stack.end(), t->children().begin(), t->children().end());
        }
        return found;
    }

    // Both pointers are borrowed and set by Boot. Going back to the start screen clears the player
    // instance, so a test that starts another run must fetch the player again.
    GameManager* gm = nullptr;
    Player* player = nullptr;
    size_t enemyCount = 0, bulletCount = 0;
};

// Plays one scripted run twice, straight through and with 240 paused frames in the middle, and
// asks for exactly equal numbers at the end. Both runs get the same 900 + extra + 300 frames of
// play.
TEST_F(PauseRunTest, PausedFramesChangeNothingAndTheRunGoesOnExactlyWhereItStopped) {
    constexpr int kWarmUp = 900, kPaused = 240, kAfter = 300;
    // Walking the whole time (a moving body must not slide on while paused), with flying bolts
    // besides the starting equipment.
    auto play = [&] {
        Boot();
        player->GetComponent<EquipmentSystem>()->AddEquip(*player, EquipMentName::BolletFlyWeapon);
        // The key is held down and not released, so the player is still walking when the pause
        // comes.
        scene->GetSystem<engine::Input>().InjectKey(engine::Key::D, true);
        Frames(kWarmUp);
        // On to a frame with a bolt in flight.
        int extra = 0;
        // State is called here for its side effect of refreshing bulletCount. A bolt first seen at
        // the third check gives extra = 2; the limit of 600 ends the search when none appears.
        for (; extra < 600 && (State(), bulletCount == 0); ++extra) Frames(1);
        return extra;
    };
    const int extra = play();
    // If the search ran to its limit, the counts are one frame old; this brings them up to date
    // for the checks below.
    State();
    ASSERT_GT(enemyCount, 0u) << "the comparison needs enemies on the floor";
    ASSERT_GT(bulletCount, 0u) << "the comparison needs bullets in flight";
    Frames(kAfter);
    const std::vector<double> unpaused = State();

    // The second run must reach its bolt after the same number of frames. Otherwise the two runs
    // had already parted before the pause, and comparing their ends would say nothing about it.
    ASSERT_EQ(play(), extra);
    const std::vector<double> before = State();
    // Opened by a direct call, as is the resume below: a key press would run frames of its own and
    // shift the comparison.
    ASSERT_TRUE(Pause::TryOpen());
    EXPECT_TRUE(gm->stop);
    Frames(kPaused);
    EXPECT_EQ(State(), before) << "something moved while paused";
    static_cast<Pause*>(Form("Pause"))->Resume();
    EXPECT_FALSE(gm->stop);
    Frames(kAfter);
    EXPECT_EQ(State(), unpaused);
    RecordProperty("enemies", static_cast<int>(enemyCount));
    RecordProperty("bullets", static_cast<int>(bulletCount));
}

// One way to open the pause. The name labels a failure, and which is used only when key is true.
struct Opener {
    const char* name;
    bool key;
    engine::Key which;
};

TEST_F(PauseRunTest, KeysPadStartAndSuspendOpenThePauseAndOnlyKeysCloseIt) {
    Boot();
    Frames(60);
    for (const Opener& o :
         {Opener{"Escape", true, engine::Key::Escape}, Opener{"P", true, engine::Key::P},
          Opener{"pad Start", true, engine::Key::PadStart},
          Opener{"suspend", false, engine::Key::Unknown}}) {
        SCOPED_TRACE(o.name);
        if (o.key)
            Press(o.which);
        else
            Suspend();
        ASSERT_TRUE(FormShowing("Pause"));
        EXPECT_TRUE(gm->stop);
        EXPECT_EQ(engine::Time::timeScale(), 0.0f);
        const float clock = gm->gameDurationTime;
        Frames(30);
        EXPECT_EQ(gm->gameDurationTime, clock);
        // Losing the focus again leaves it paused; a key closes it.
        Suspend();
        EXPECT_TRUE(FormShowing("Pause"));
        // A suspend can open the pause but not close it, so that row borrows Escape for the
        // closing.
        Press(o.key ? o.which : engine::Key::Escape);
        EXPECT_FALSE(FormShowing("Pause"));
        EXPECT_FALSE(gm->stop);
        EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    }
    TapForm("PlayerControlNode", "Pause");
    EXPECT_TRUE(FormShowing("Pause"));
    TapForm("Pause", "Panel/Resume");
    EXPECT_FALSE(FormShowing("Pause"));
    EXPECT_FALSE(gm->stop);
}

TEST_F(PauseRunTest, NeverOverTheLevelUpOrGameOverAndALevelUpWaitsUnderThePause) {
    Boot();
    Frames(30);
    auto gainLevel = [&] {
        // Adds the full cost of the current level on top of what is already there, which is enough
        // whatever the bar holds: with 4 collected and a cost of 10 it sets 14.
        player->SetExp(player->Exp() +
                       CharacterAttributes::GetLevelExp(player->characterAttributes->Level));
    };
    gainLevel();
    Frames(3);
    ASSERT_TRUE(FormShowing("LeveLUPNode"));
    // The key, the suspend, the HUD button and the direct call are tried in turn while the
    // level-up choice is open, and none may bring up the pause.
    Press(engine::Key::Escape);
    Suspend();
    TapForm("PlayerControlNode", "Pause");
    EXPECT_FALSE(Pause::TryOpen());
    EXPECT_FALSE(FormShowing("Pause"));
    TapForm("LeveLUPNode", "Card1");
    ASSERT_FALSE(FormShowing("LeveLUPNode"));
    EXPECT_FALSE(gm->stop);

    // A level gained just before the pause opens once the game goes on.
    Press(engine::Key::P);
    ASSERT_TRUE(FormShowing("Pause"));
    gainLevel();
    Frames(30);
    // Thirty paused frames pass with the level already earned, and the choice must still be
    // waiting.
    EXPECT_FALSE(FormShowing("LeveLUPNode"));
    TapForm("Pause", "Panel/Resume");
    Frames(2);
    EXPECT_TRUE(FormShowing("LeveLUPNode"));
    EXPECT_TRUE(gm->stop);
    TapForm("LeveLUPNode", "Card1");

    player->SetHealth(0);
    Frames(2);
    ASSERT_TRUE(FormShowing("Over"));
    Press(engine::Key::Escape);
    Suspend();
    EXPECT_FALSE(Pause::TryOpen());
    EXPECT_FALSE(FormShowing("Pause"));
    EXPECT_TRUE(gm->stop);
}

TEST_F(PauseRunTest, NoPauseOnTheStartScreenAndGivingUpEndsTheRunLikeDeath) {
    Boot();
    Frames(30);
    Press(engine::Key::P);
    TapForm("Pause", "Panel/GiveUp");
    EXPECT_FALSE(FormShowing("Pause"));
    ASSERT_TRUE(FormShowing("Over"));
    EXPECT_EQ(RunStats::Current().deaths, 1);
    EXPECT_EQ(player->characterAttributes->Health, 0);
    EXPECT_TRUE(gm->stop);
    // The time scale belongs to the pause and is back at 1, while gm->stop stays set for the
    // game-over form. The two are separate, and giving up must leave them in just this mix.
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    TapForm("Over", "Panel/Back");
    ASSERT_TRUE(FormShowing("GameStart"));
    EXPECT_FALSE(FormShowing("PlayerControlNode"));

    for (engine::Key key : {engine::Key::Escape, engine::Key::P, engine::Key::PadStart}) Press(key);
    Suspend();
    EXPECT_FALSE(Pause::TryOpen());
    EXPECT_FALSE(FormShowing("Pause"));
    TapForm("GameStart", "Start");
    EXPECT_FALSE(gm->stop);
}

TEST_F(PauseRunTest, SettingsOverThePauseCloseFirstThenThePause) {
    Boot();
    Frames(30);
    Press(engine::Key::Escape);
    TapForm("Pause", "Panel/Settings");
    ASSERT_TRUE(FormShowing("Settings"));
    EXPECT_TRUE(FormShowing("Pause"));
    // One Escape closes one layer: first the settings, with the game still stopped, then the
    // pause, which lets the run go on.
    Press(engine::Key::Escape);
    EXPECT_FALSE(FormShowing("Settings"));
    ASSERT_TRUE(FormShowing("Pause"));
    EXPECT_TRUE(gm->stop);
    Press(engine::Key::Escape);
    EXPECT_FALSE(FormShowing("Pause"));
    EXPECT_FALSE(gm->stop);
}

}  // namespace
