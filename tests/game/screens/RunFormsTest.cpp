// The forms around a run on the shipped scene: the pause (what it freezes, what opens it, what
// it never covers), the settings and the game-over summary.
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "characters/CharacterAttributes.h"
#include "characters/Coin.h"
#include "characters/Joystick.h"
#include "characters/Player.h"
#include "characters/TestEnemy.h"
#include "config/shenchadata.h"
#include "core/BestRun.h"
#include "core/GameManager.h"
#include "core/PlayerSettings.h"
#include "core/RunStats.h"
#include "core/SoundEffects.h"
#include "core/SoundManager.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "progression/EquipmentBase.h"
#include "progression/EquipmentSystem.h"
#include "screens/PauseForms.h"
#include "ui/BaseUIForms.h"

namespace {

// The shipped scene with consent given and a run started by a tap on the start button. The
// clock follows the run clock, so a wave draws the same enemies however long a pause lasted.
class PauseRunTest : public ScreensDataTest {
protected:
    // Tears down the previous run and brings up an identical one through the real start button.
    // Whatever outlives a scene, such as the time scale, the random state and the session
    // counters, is set again here, because some tests boot more than once.
    void Boot() {
        // The frame loop refers to the scene, so it is released first.
        loop.reset();
        scene.reset();
        UIManager::SetInstance(nullptr);
        // Time and its scale are global. A run left in a pause would otherwise pass its scale of 0
        // on to the next one.
        engine::Time::Reset();
        engine::Time::SetTimeScale(1);
        scene = std::make_unique<engine::Scene>();
        engine::Scene::SetCurrent(scene.get());
        loop = std::make_unique<engine::FrameLoop>(*scene);
        // The clock source below reads this field on each call. Null stands for a run time of 0,
        // and it also keeps the source away from the manager of the scene just destroyed.
        gm = nullptr;
        engine::Clock::SetSource([this] {
            const double run = gm ? gm->gameDurationTime : 0.0;
            return engine::Clock::SeededStart(3) +
                   static_cast<int64_t>(run * engine::Clock::kTicksPerSecond);
        });
        engine::Random::InitState(3);
        RunStats::ResetSession();
        // The start screen comes first only when consent is already saved, so this is written
        // before the scene is loaded.
        shenchadata consent;
        consent.tongyi = true;
        consent.SaveData();
        ASSERT_TRUE(engine::LoadSceneFile(*scene, "scenes/Main"));
        scene->GetSystem<engine::ui::EventSystem>();
        Frames(2);
        ASSERT_TRUE(FormShowing("GameStart"));
        TapForm("GameStart", "Start");
        ASSERT_TRUE(FormShowing("PlayerControlNode"));
        // Once this is set the clock advances with the run time alone, so it stands still for as
        // long as a pause holds that time.
        gm = GameManager::Instance();
        player = GlobalSetting::Instance()->PlayerInstance.get();
        ASSERT_TRUE(player);
    }
    // The settings and the effects volume are shared by the whole process. The volume is a copy
    // inside the sound effects, so putting the settings back does not reach it and it is restored
    // separately.
    ~PauseRunTest() override {
        engine::Time::SetTimeScale(1);
        PlayerSettings::Current() = PlayerSettings{};
        SoundEffects::Instance()->volume = PlayerSettings{}.effectsVolume;
    }
    // Reads the text of one label. If the form, the path or the text component is missing, the
    // result is a marker with the path in it, so a failed comparison shows what was not found; a
    // label that is really empty gives an empty string.
    std::string Label(const std::string& form, const std::string& path) {
        BaseUIForms* f = Form(form);
        engine::Transform* t = f ? f->transform().Find(path) : nullptr;
        auto* text = t ? t->sceneObject().GetComponent<engine::ui::Text>() : nullptr;
        return text ? text->text : "<no label " + path + ">";
    }

    // Null for a form the manager does not know. The count comes first so that the lookup does not
    // add an entry for it.
    BaseUIForms* Form(const std::string& name) {
        auto& all = Manager()._DicALLUIForms;
        return all.count(name) ? all[name].get() : nullptr;
    }
    // Taps the screen point at the button's centre and then runs two frames, enough for the form
    // changes the tests look for next.
    void TapForm(const std::string& form, const std::string& path) {
        BaseUIForms* f = Form(form);
        ASSERT_TRUE(f) << form;
        engine::Transform* t = f->transform().Find(path);
        ASSERT_TRUE(t) << path;
        PointerDriver driver(*scene);
        driver.Tap(driver.CentreOf(t->sceneObject()));
        Frames(2);
    }
    // A full press costs two frames. The release matters: a key still held would not go down again
    // on the next press.
    void Press(engine::Key key) {
        auto& input = scene->GetSystem<engine::Input>();
        input.InjectKey(key, true);
        Frames(1);
        input.InjectKey(key, false);
        Frames(1);
    }
    // Sends the event of the app losing the focus. No matching return is sent, since the pause is
    // expected to stay until the player closes it.
    void Suspend() {
        scene->GetSystem<engine::Input>().Inject({engine::InputEvent::Type::Suspend});
        Frames(1);
    }
    // Everything a pause must hold still, as numbers.
    std::vector<double> State() {
        // Eight numbers for the player and the run, then enemies, bullets and cooldowns, each
        // group preceded by its size. With no bullets in flight that group is a single 0, so the
        // cooldowns after it are still told apart.
        std::vector<double> s;
        const engine::Vec3 p = player->transform().position();
        s.insert(s.end(),
                 {p.x, p.y, player->characterAttributes->Health, player->Exp(),
                  static_cast<double>(player->characterAttributes->Level), gm->gameDurationTime,
                  gm->CreateEnemyLeftTime, static_cast<double>(RunStats::Current().kills)});
        // Rows stay together as small vectors so that sorting moves an enemy's position, health
        // and timer as one.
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
        // The walk order depends on the hierarchy, not on the game, so the rows are sorted before
        // they are joined.
        for (auto* group : {&enemies, &bullets, &cooldowns}) {
            std::sort(group->begin(), group->end());
            s.push_back(static_cast<double>(group->size()));
            for (const auto& row : *group) s.insert(s.end(), row.begin(), row.end());
        }
        // A side result for the tests: the counts describe the moment of the latest State call,
        // not the current frame.
        enemyCount = enemies.size();
        bulletCount = bullets.size();
        return s;
    }
    // Depth-first search over active objects. The list is complete before the caller touches an
    // entry, so a caller may kill or collect what it finds without disturbing the walk.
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

    GameManager* gm = nullptr;
    Player* player = nullptr;
    size_t enemyCount = 0, bulletCount = 0;
};

// The first run gives the expected end state, the second is paused in the middle. Equality is
// exact, without a tolerance, so even a tiny drift during the pause or a frame lost on resuming
// fails it.
TEST_F(PauseRunTest, PausedFramesChangeNothingAndTheRunGoesOnExactlyWhereItStopped) {
    constexpr int kWarmUp = 900, kPaused = 240, kAfter = 300;
    // Walking the whole time (a moving body must not slide on while paused), with flying bolts
    // besides the starting equipment.
    auto play = [&] {
        Boot();
        player->GetComponent<EquipmentSystem>()->AddEquip(*player, EquipMentName::BolletFlyWeapon);
        scene->GetSystem<engine::Input>().InjectKey(engine::Key::D, true);
        Frames(kWarmUp);
        // On to a frame with a bolt in flight.
        int extra = 0;
        // The comma expression refreshes bulletCount through State and then tests it. The loop
        // stops with extra at the number of added frames, 600 at most.
        for (; extra < 600 && (State(), bulletCount == 0); ++extra) Frames(1);
        return extra;
    };
    const int extra = play();
    State();
    ASSERT_GT(enemyCount, 0u) << "the comparison needs enemies on the floor";
    ASSERT_GT(bulletCount, 0u) << "the comparison needs bullets in flight";
    Frames(kAfter);
    const std::vector<double> unpaused = State();

    // Equal values show that both runs were in step up to the pause, which the last comparison
    // relies on.
    ASSERT_EQ(play(), extra);
    const std::vector<double> before = State();
    // Pausing and resuming are called directly because taps and key presses run frames, and both
    // runs must get the same number of them.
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

// A row of the table below; key chooses between pressing which and sending a suspend.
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
        // The pause works on two levels, the manager's stop flag and the time scale, and both are
        // checked on opening and again on closing.
        EXPECT_EQ(engine::Time::timeScale(), 0.0f);
        const float clock = gm->gameDurationTime;
        Frames(30);
        EXPECT_EQ(gm->gameDurationTime, clock);
        // Losing the focus again leaves it paused; a key closes it.
        Suspend();
        EXPECT_TRUE(FormShowing("Pause"));
        // Rows with a key close the pause with that same key. The suspend row needs Escape,
        // because a second suspend leaves the pause open.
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

// Only one of these forms may hold the game at a time. The level-up choice and the game-over form
// keep the pause out, and an open pause holds back a level-up until the run goes on.
TEST_F(PauseRunTest, NeverOverTheLevelUpOrGameOverAndALevelUpWaitsUnderThePause) {
    Boot();
    Frames(30);
    auto gainLevel = [&] {
        // The sum is at least the cost of the level even when the bar is empty. The player itself
        // notices it on a later frame, hence the frames after each call.
        player->SetExp(player->Exp() +
                       CharacterAttributes::GetLevelExp(player->characterAttributes->Level));
    };
    gainLevel();
    Frames(3);
    ASSERT_TRUE(FormShowing("LeveLUPNode"));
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
    EXPECT_FALSE(FormShowing("LeveLUPNode"));
    TapForm("Pause", "Panel/Resume");
    Frames(2);
    EXPECT_TRUE(FormShowing("LeveLUPNode"));
    EXPECT_TRUE(gm->stop);
    // The choice is taken so that the run is moving again before the player is killed.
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

// Giving up has to leave the same traces as dying: health 0, one death counted and the game-over
// form. Back on the start screen none of the ways to pause may work, and a new run must still
// start.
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
    // The pause has given back its time scale although the game stays stopped, now on account of
    // the game-over form.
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

// With two forms on top of each other a key closes the upper one, and the pause beneath keeps the
// game stopped until its own key press.
TEST_F(PauseRunTest, SettingsOverThePauseCloseFirstThenThePause) {
    Boot();
    Frames(30);
    Press(engine::Key::Escape);
    TapForm("Pause", "Panel/Settings");
    ASSERT_TRUE(FormShowing("Settings"));
    EXPECT_TRUE(FormShowing("Pause"));
    Press(engine::Key::Escape);
    EXPECT_FALSE(FormShowing("Settings"));
    ASSERT_TRUE(FormShowing("Pause"));
    EXPECT_TRUE(gm->stop);
    Press(engine::Key::Escape);
    EXPECT_FALSE(FormShowing("Pause"));
    EXPECT_FALSE(gm->stop);
}

// Changes settings in the middle of a run and checks them three times: on the form, in the sound
// and the HUD that use them, and after a new boot that reads them from the file.
TEST_F(PauseRunTest, SettingsApplyAtOnceAndAreThereAfterARestart) {
    Boot();
    Frames(30);
    Press(engine::Key::Escape);
    TapForm("Pause", "Panel/Settings");
    ASSERT_TRUE(FormShowing("Settings"));
    EXPECT_EQ(Label("Settings", "Panel/MusicValue"), "100%");
    // Three taps take the music from 100% to 70%, so a tap is worth ten points.
    for (int i = 0; i < 3; ++i) TapForm("Settings", "Panel/MusicDown");
    TapForm("Settings", "Panel/EffectsUp");
    TapForm("Settings", "Panel/Flashes");
    TapForm("Settings", "Panel/JoystickSide");
    EXPECT_EQ(Label("Settings", "Panel/MusicValue"), "70%");
    EXPECT_EQ(Label("Settings", "Panel/EffectsValue"), "80%");
    // The labels read "off" for the flashes and "right side" for the joystick after one tap on
    // each.
    EXPECT_EQ(Label("Settings", "Panel/Flashes/Label"), "关闭");
    EXPECT_EQ(Label("Settings", "Panel/JoystickSide/Label"), "右侧");
    // Checked on the playing source, not on the stored setting. The float comparison allows for
    // the rounding of a volume reached in steps.
    EXPECT_FLOAT_EQ(scene->FindObjectOfType<SoundManager>()->audioSource->volume, 0.7f);
    EXPECT_FLOAT_EQ(SoundEffects::Instance()->volume, 0.8f);

    // The HUD changed sides under the form: the stick on the right, the interact button left.
    auto centreX = [&](const std::string& path) {
        // Gives the x of an element's centre on the screen, worked out by the same driver that
        // places the taps. The HUD and the path must exist.
        PointerDriver driver(*scene);
        return driver.CentreOf(Form("PlayerControlNode")->transform().Find(path)->sceneObject()).x;
    };
    const float width = static_cast<float>(engine::Screen::width());
    EXPECT_GT(centreX("Joystick"), width / 2);
    // The interact button is hidden away from a door; its anchors moved to the left edge.
    EXPECT_EQ(Form("PlayerControlNode")
                  ->transform()
                  .Find("Interact")
                  ->sceneObject()
                  .GetComponent<engine::ui::RectTransform>()
                  ->anchorMin.x,
              0.0f);
    TapForm("Settings", "Panel/Back");
    TapForm("Pause", "Panel/Resume");
    // The stick works where it now is.
    auto& input = scene->GetSystem<engine::Input>();
    // The touch starts at the stick's new place, so the drag fails if only the picture had moved
    // and not the area that takes the touch.
    const engine::Vec2 stick{centreX("Joystick"), 300};
    input.InjectPointerDown(0, stick);
    Frames(1);
    // The drag goes 80 along y and nowhere along x, so a working stick must point clearly along y.
    input.InjectPointerMove(0, stick + engine::Vec2{0, 80});
    Frames(2);
    EXPECT_GT(player->joystick->direction().y, 0.5f);
    input.InjectPointerUp(0, stick);
    Frames(1);

    // The next launch reads the file.
    PlayerSettings::Current() = PlayerSettings{};
    // The settings in memory have just been put back to their defaults, so the changed values
    // found below must come from the file.
    Boot();
    PlayerSettings::LoadCurrent();
    EXPECT_FLOAT_EQ(PlayerSettings::Current().musicVolume, 0.7f);
    EXPECT_FLOAT_EQ(PlayerSettings::Current().effectsVolume, 0.8f);
    EXPECT_FALSE(PlayerSettings::Current().flashes);
    EXPECT_FALSE(PlayerSettings::Current().joystickLeft);
    TapForm("PlayerControlNode", "Pause");
    TapForm("Pause", "Panel/Resume");
    player->Init();
    // Boot showed the HUD before the file was read here. It is shown again so that it takes its
    // side from the loaded settings.
    Manager().ShowUIForms("PlayerControlNode", false, -1);
    EXPECT_GT(centreX("Joystick"), width / 2);
}

// Boot goes straight into a run, so the start screen is reached by giving that run up. The
// settings are then closed once by key and once by their button, and both must lead back to the
// start screen.
TEST_F(PauseRunTest, SettingsFromTheStartScreenCloseBackToIt) {
    Boot();
    TapForm("PlayerControlNode", "Pause");
    TapForm("Pause", "Panel/GiveUp");
    TapForm("Over", "Panel/Back");
    ASSERT_TRUE(FormShowing("GameStart"));
    TapForm("GameStart", "Settings");
    ASSERT_TRUE(FormShowing("Settings"));
    Press(engine::Key::Escape);
    EXPECT_FALSE(FormShowing("Settings"));
    EXPECT_TRUE(FormShowing("GameStart"));
    TapForm("GameStart", "Settings");
    TapForm("Settings", "Panel/Back");
    EXPECT_FALSE(FormShowing("Settings"));
    TapForm("GameStart", "Start");
    EXPECT_TRUE(FormShowing("PlayerControlNode"));
}

// Runs the same hit with the setting on and off. The off case shows that the colour change comes
// from the flash and not from the hit itself.
TEST_F(PauseRunTest, HitFlashesFollowTheSetting) {
    for (bool flashes : {true, false}) {
        SCOPED_TRACE(flashes ? "flashes on" : "flashes off");
        PlayerSettings::Current().flashes = flashes;
        Boot();
        // Time for the first enemies to appear; the check below needs at least one.
        Frames(600);
        std::vector<TestEnemy*> enemies = Live<TestEnemy>();
        ASSERT_FALSE(enemies.empty());
        TestEnemy* enemy = enemies.front();
        auto* sprite = enemy->GetComponentInChildren<engine::SpriteRenderer>();
        ASSERT_TRUE(sprite);
        const engine::Color before = sprite->color;
        // The hit is this small so that the enemy lives on and its sprite can still be read a few
        // frames later.
        enemy->SetHealth(enemy->characterAttributes->Health - 0.01f);
        Frames(3);
        // One line covers both cases: the red part must differ from before when flashes are on and
        // be unchanged when they are off.
        EXPECT_EQ(sprite->color.r != before.r, flashes);
    }
}

// Plays a run whose results the test counts for itself, then compares those with the session
// counters, the labels of the form and the saved best run. A second, empty run checks that the
// best is kept.
TEST_F(PauseRunTest, TheSummaryShowsTheRunCountersAndTheBestRun) {
    Boot();
    Frames(600);
    // A scripted run: every enemy on the floor slain, every coin they dropped taken, two doors.
    int kills = 0;
    for (TestEnemy* e : Live<TestEnemy>()) {
        e->SetHealth(0);
        ++kills;
    }
    ASSERT_GT(kills, 0);
    Frames(1);
    int coins = 0;
    for (Coin* c : Live<Coin>()) {
        player->GetCoin(*c);
        ++coins;
    }
    // Gives any earned level time to open its choice. The loop then takes a card until no choice
    // is left, since an open one would keep the run stopped.
    Frames(3);
    while (FormShowing("LeveLUPNode")) TapForm("LeveLUPNode", "Card1");
    gm->ToNextDoor();
    gm->ToNextDoor();
    Frames(120);
    // Time and level are noted before the pause is opened. Only whole seconds are compared later.
    const float seconds = gm->gameDurationTime;
    const int level = player->characterAttributes->Level;
    Press(engine::Key::Escape);
    TapForm("Pause", "Panel/GiveUp");
    ASSERT_TRUE(FormShowing("Over"));

    // The same numbers as the bot's summary prints, which are the session's counters.
    const RunCounters& session = RunStats::Session();
    EXPECT_EQ(session.kills, kills);
    // Coins that flew in by themselves count too.
    EXPECT_GE(session.coins, coins);
    // Floors are counted from one here: the run starts on floor 1 and two doors lead to 3.
    EXPECT_EQ(session.deepestFloor, 3);
    EXPECT_EQ(session.highestLevel, level);
    EXPECT_EQ(Label("Over", "Panel/KillsValue"), std::to_string(session.kills));
    EXPECT_EQ(Label("Over", "Panel/CoinsValue"), std::to_string(session.coins));
    EXPECT_EQ(Label("Over", "Panel/FloorValue"), std::to_string(session.deepestFloor));
    EXPECT_EQ(Label("Over", "Panel/LevelValue"), std::to_string(session.highestLevel));
    const int whole = static_cast<int>(seconds);
    // Hours, minutes and seconds with two digits each: 3725 seconds give 3725 / 3600 = 1, 62 % 60
    // = 2 and 3725 % 60 = 5, so 01:02:05.
    EXPECT_EQ(Label("Over", "Panel/TimeValue"),
              fmt::format("{:02}:{:02}:{:02}", whole / 3600, whole / 60 % 60, whole % 60));
    std::string equipment;
    // Builds the expected line in the order in which the equipment is stored, with the separator
    // before each name but the first. The names come from the language table under the prefix
    // Equip_, so the test follows the texts of the current language.
    for (const auto& [name, item] : player->GetComponent<EquipmentSystem>()->Equipments) {
        if (!equipment.empty()) equipment += "、";
        equipment += *Quorvel::LauguageMgr::GetInstance()->ShowText(
            "Equip_" + std::string(engine::EnumName(name)));
    }
    EXPECT_FALSE(equipment.empty());
    EXPECT_EQ(Label("Over", "Panel/EquipValue"), equipment);
    // The label announces a new record, and the next check makes sure that this run was really
    // saved as the best.
    EXPECT_EQ(Label("Over", "Panel/Best"), "新纪录！这是目前最好的一局");
    EXPECT_EQ(RunRecord::LoadBest().kills, kills);

    // A shorter second run shows the first as the best.
    TapForm("Over", "Panel/Back");
    TapForm("GameStart", "Start");
    Frames(10);
    // The player is fetched again because the test's own pointer belongs to the first run.
    GlobalSetting::Instance()->PlayerInstance->SetHealth(0);
    Frames(2);
    ASSERT_TRUE(FormShowing("Over"));
    // The summary counts the second run alone, which ended after a few frames without a kill.
    EXPECT_EQ(Label("Over", "Panel/KillsValue"), "0");
    // The expected line is made of the first run's numbers: floor 3 and the time, level and kills
    // noted above. The second run's own time label is only checked for being filled.
    EXPECT_EQ(Label("Over", "Panel/Best"),
              fmt::format("最佳记录：第3层 · {} · 等级{} · 击杀{}",
                          Label("Over", "Panel/TimeValue").empty() ? "" : [&] {
                              return fmt::format("{:02}:{:02}:{:02}", whole / 3600,
                                                 whole / 60 % 60, whole % 60);
                          }(),
                          level, kills));
}

}  // namespace
