/*
 * Drives the consent, start, game over, choice and in-run forms through the UI manager, and checks
 * what they ask of the flow controller, write to disk, or raise on the event bus. A tap is a
 * pointer down and up at the centre of an object's rectangle, followed by one frame that delivers
 * it, so the tests run a frame after showing a form before they press anything in it. Panels that
 * react to events are driven by dispatching those events directly and reading back text, fill and
 * active state. The event bus and the interact button's state outlive a single form, so listeners
 * are tied to a scene component and the HUD fixture resets the button when it ends.
 */
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "characters/CharacterAttributes.h"
#include "characters/Joystick.h"
#include "characters/Player.h"
#include "config/shenchadata.h"
#include "core/GameEvents.h"
#include "engine/app/Application.h"
#include "engine/app/FrameLoop.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "map/InteractiveBase.h"
#include "screens/HudWidgets.h"
#include "screens/InteractiveButton.h"
#include "screens/PlayerControlNode.h"
#include "screens/Screens.h"

namespace {

// Gives null both for a path that does not resolve and for an object without a text part, so
// callers assert on the result before reading it.
engine::ui::Text* Label(engine::SceneObject& form, const std::string& path) {
    engine::Transform* t = form.transform().Find(path);
    return t ? t->sceneObject().GetComponent<engine::ui::Text>() : nullptr;
}

// The recording flow looks for the consent file at the moment FirstStartGame is called. That turns
// an ordering rule into a flag: a form that started the game first and saved afterwards would
// leave consentStoredFirst false.
TEST_F(ScreensTest, AcceptingConsentStoresTheFlagBeforeTheStartScreenOpens) {
    BaseUIForms* consent = Manager().ShowUIForms("shencha", false, -1);
    ASSERT_TRUE(consent);
    Frames(1);
    ASSERT_TRUE(Label(consent->sceneObject(), "Panel/Folder"));
    EXPECT_NE(Label(consent->sceneObject(), "Panel/Folder")->text.find(data), std::string::npos);
    TapOn(consent->sceneObject(), "Panel/Accept");
    EXPECT_EQ(flow.firstStarts, 1);
    EXPECT_TRUE(flow.consentStoredFirst);
    EXPECT_FALSE(consent->sceneObject().activeSelf());
    // Clears what the resource manager still holds, so the check below does not lean on an object
    // left over from the accept.
    ResourceManager::Reset();
    EXPECT_TRUE(shenchadata::LoadData()->tongyi);
    EXPECT_FALSE(engine::Application::quitRequested());
}

TEST_F(ScreensTest, RefusingConsentQuitsAndWritesNothing) {
    BaseUIForms* consent = Manager().ShowUIForms("shencha", false, -1);
    ASSERT_TRUE(consent);
    Frames(1);
    TapOn(consent->sceneObject(), "Panel/Refuse");
    EXPECT_TRUE(engine::Application::quitRequested());
    EXPECT_EQ(flow.firstStarts, 0);
    // The data folder is a new temporary one for this test, so a count of zero means the refusal
    // left no trace on disk.
    EXPECT_EQ(FilesWritten(), 0u);
}

TEST_F(ScreensTest, TheStartButtonClosesTheScreenAndStartsARun) {
    BaseUIForms* start = Manager().ShowUIForms("GameStart", false, -1);
    ASSERT_TRUE(start);
    Frames(1);
    // Shown again after a reset, the button is bound once.
    Manager().CloseOrReturnUIForms("GameStart");
    Manager().ShowUIForms("GameStart", false, -1);
    // The form pointer comes from the first show, so this also relies on the manager reusing the
    // same form. A second binding would make the one tap count two starts.
    TapOn(start->sceneObject(), "Start");
    EXPECT_EQ(flow.starts, 1);
    EXPECT_FALSE(start->sceneObject().activeSelf());
}

// Holds test listeners on the process-wide bus for the life of the test's scene.
class Probe : public engine::Component {};

TEST_F(ScreensTest, TheBackButtonRaisesResetOncePerPressAlsoAfterASecondGameOver) {
    int resets = 0;
    std::vector<bool> stops;
    auto* ev = event_manager::Instance();
    auto* probe = scene->CreateObject("probe")->AddComponent<Probe>();
    ev->add_event_listener(
        "Reset", on_event_handler(probe, [&](const std::string&, const std::any&) { ++resets; }));
    ev->add_event_listener("Stop",
                           on_event_handler(probe, [&](const std::string&, const std::any& d) {
                               // The cast throws unless Stop carries exactly a bool.
                               stops.push_back(std::any_cast<bool>(d));
                           }));
    auto* over = static_cast<Over*>(Manager().ShowUIForms("Over", false, -1));
    ASSERT_TRUE(over && over->BackButton);
    // Opening the form is itself what raises Stop with true; nothing has been pressed yet.
    EXPECT_EQ(stops, std::vector<bool>{true});
    Frames(1);
    TapOn(over->sceneObject(), "Panel/Back");
    EXPECT_EQ(resets, 1);
    TapOn(over->sceneObject(), "Panel/Back");
    EXPECT_EQ(resets, 2);
    Manager().CloseOrReturnUIForms("Over");
    EXPECT_FALSE(over->sceneObject().activeSelf());
    Manager().ShowUIForms("Over", false, -1);
    // The second show adds one more true, and neither the presses nor the close in between added
    // an entry.
    EXPECT_EQ(stops, (std::vector<bool>{true, true}));
    EXPECT_EQ(over->BackButton->button->onClick.listenerCount(), 1u);
    Frames(1);
    TapOn(over->sceneObject(), "Panel/Back");
    EXPECT_EQ(resets, 3);
}

TEST_F(ScreensTest, TheChoiceDialogAnswersOnlyWithACallback) {
    auto* dialog = static_cast<ChoiceDialogUI*>(Manager().ShowUIForms("ChoiceDialogUI", false, -1));
    ASSERT_TRUE(dialog && dialog->Text);
    EXPECT_EQ(dialog->Text->text, "选择");
    Frames(1);
    // No callback is set yet, so both taps must pass without effect; the answers checked below
    // come from the later pair.
    TapOn(dialog->sceneObject(), "ChoiceTrue");
    TapOn(dialog->sceneObject(), "ChoiceFalse");
    std::vector<int> answers;
    dialog->on_Event_Handler = [&](int32_t choice) { answers.push_back(choice); };
    TapOn(dialog->sceneObject(), "ChoiceTrue");
    TapOn(dialog->sceneObject(), "ChoiceFalse");
    // The accepting button answers 1 and the refusing one -1, in the order they were tapped.
    EXPECT_EQ(answers, (std::vector<int>{1, -1}));
    dialog->CloseUI();
    EXPECT_FALSE(dialog->sceneObject().activeSelf());
}

// A door stand-in that counts its uses.
class CountingInteractable : public InteractiveBase {
public:
    void OnInteractive() override { ++uses; }
    int uses = 0;
};

class HudTest : public ScreensTest {
protected:
    // The player gets its attributes and is registered before the HUD is shown, because the form
    // takes its opening values and its joystick link from that player. Showing it first would
    // leave nothing to read.
    HudTest() {
        auto* o = scene->CreateObject("player", battle);
        player = o->AddComponent<Player>();
        auto a = std::make_shared<CharacterAttributes>();
        a->MaxHealth = 100;
        a->Health = 100;
        a->Level = 1;
        a->Exp = 0;
        player->characterAttributes = a;
        registry->SetPlayerInstance(player);
        hud =
            static_cast<PlayerControlNode*>(Manager().ShowUIForms("PlayerControlNode", false, -1));
    }
    // The button keeps its current interactable in static state, so it is cleared here, while the
    // scene still exists, or the next test would start with this one's door.
    ~HudTest() override { InteractiveButton::RestButton(); }
    Player* player = nullptr;
    PlayerControlNode* hud = nullptr;
};

TEST_F(HudTest, ARunStartsWithAFullHealthBarAndAnEmptyExperienceBar) {
    ASSERT_TRUE(hud);
    ASSERT_TRUE(hud->hpBar && hud->expBar && hud->levelText && hud->floorNumber && hud->timepass &&
                hud->button);
    EXPECT_EQ(hud->hpBar->text->text, "100/100");
    EXPECT_FLOAT_EQ(hud->hpBar->Hpbar->fillAmount, 1);
    EXPECT_EQ(hud->hpBar->Hpbar->type, engine::ui::ImageType::Filled);
    // The 50 is not set by the fixture: it is the requirement the game works out for level 1.
    EXPECT_EQ(hud->expBar->text->text, "0/50");
    EXPECT_FLOAT_EQ(hud->expBar->Hpbar->fillAmount, 0);
    EXPECT_EQ(hud->levelText->text->text, "当前等级:1");
    // The floor comes from the recording flow, which answers 2, and the time below from its zero
    // run seconds.
    EXPECT_EQ(hud->floorNumber->text->text, "当前层数:2");
    EXPECT_EQ(hud->timepass->text->text, "0:0:0");
    ASSERT_TRUE(hud->joystick);
    EXPECT_EQ(player->joystick, hud->joystick);
}

TEST_F(HudTest, TheBarsAndLabelsShowTheirEvents) {
    ASSERT_TRUE(hud);
    struct Case {
        Bar bar;
        float fill;
        const char* text;
    };
    // A bar is the maximum followed by the current value, while the text reads current/maximum:
    // {80, 20} fills 20 / 80 = 0.25 and shows "20/80". A zero maximum must give an empty bar
    // instead of a division by zero.
    for (const Case& c : {Case{{80, 20}, 0.25f, "20/80"}, Case{{100, 37.5f}, 0.375f, "37.5/100"},
                          Case{{0, 5}, 0.0f, "5/0"}, Case{{0, 0}, 0.0f, "0/0"}}) {
        Dispatch(GameEvents::HP, c.bar);
        EXPECT_FLOAT_EQ(hud->hpBar->Hpbar->fillAmount, c.fill) << c.text;
        EXPECT_EQ(hud->hpBar->text->text, c.text);
        Dispatch(GameEvents::Exp, c.bar);
        EXPECT_FLOAT_EQ(hud->expBar->Hpbar->fillAmount, c.fill) << c.text;
    }
    Dispatch(GameEvents::Level, std::string("当前等级:3"));
    Dispatch(GameEvents::Floor, std::string("当前层数:4"));
    Dispatch(GameEvents::Time, std::string("00:01:02"));
    EXPECT_EQ(hud->levelText->text->text, "当前等级:3");
    EXPECT_EQ(hud->floorNumber->text->text, "当前层数:4");
    EXPECT_EQ(hud->timepass->text->text, "00:01:02");
    // Shown again in a later run, the widgets are not registered twice.
    const size_t listeners = event_manager::Instance()->event_listeners["HP"].size();
    Manager().CloseOrReturnUIForms("PlayerControlNode");
    Manager().ShowUIForms("PlayerControlNode", false, -1);
    EXPECT_EQ(event_manager::Instance()->event_listeners["HP"].size(), listeners);
    // Reopening reads the player again, so the "0/0" left by the last event gives way to the
    // untouched 100/100.
    EXPECT_EQ(hud->hpBar->text->text, "100/100");
}

TEST_F(HudTest, TheInteractButtonFollowsTheDoorAndUsesIt) {
    ASSERT_TRUE(hud);
    auto* door = scene->CreateObject("door")->AddComponent<CountingInteractable>();
    engine::SceneObject& button = hud->button->sceneObject();
    EXPECT_FALSE(button.activeSelf());
    // Pressing with no door registered must do nothing.
    InteractiveButton::OnClick();
    door->enter = true;
    // The cast makes the payload a base pointer, the type listeners expect; the door's enter flag
    // then decides whether the event shows or hides the button.
    Dispatch(GameEvents::InteractiveButtonActive, static_cast<InteractiveBase*>(door));
    EXPECT_TRUE(button.activeSelf());
    Frames(1);
    TapOn(hud->sceneObject(), "Interact");
    EXPECT_EQ(door->uses, 1);
    door->enter = false;
    Dispatch(GameEvents::InteractiveButtonActive, static_cast<InteractiveBase*>(door));
    EXPECT_FALSE(button.activeSelf());
    InteractiveButton::OnClick();
    EXPECT_EQ(door->uses, 1);
    door->enter = true;
    Dispatch(GameEvents::InteractiveButtonActive, static_cast<InteractiveBase*>(door));
    // The reset drops the door even though its enter flag is still true, so the click that follows
    // leaves the use count at 1.
    InteractiveButton::RestButton();
    EXPECT_FALSE(button.activeSelf());
    InteractiveButton::OnClick();
    EXPECT_EQ(door->uses, 1);
}

TEST_F(HudTest, TheReloadMarkerSlidesOverTheDurationAndAnInstantReloadEndsAtOnce) {
    ASSERT_TRUE(hud);
    Frames(1);
    // The search includes inactive objects, since the marker starts hidden.
    auto* reload = hud->sceneObject().GetComponentInChildren<PlayerGunReload>(true);
    ASSERT_TRUE(reload && reload->reloadmove);
    EXPECT_FALSE(reload->sceneObject().activeSelf());
    Dispatch(GameEvents::PlayerGunReload, 0.0f);
    EXPECT_FALSE(reload->sceneObject().activeSelf());
    EXPECT_FALSE(reload->reload);
    EXPECT_FLOAT_EQ(reload->reloadmove->localPosition().x, -406);
    Dispatch(GameEvents::PlayerGunReload, 1.0f);
    EXPECT_TRUE(reload->sceneObject().activeSelf());
    Frames(30, 1.0f / 60);
    // Thirty frames of 1/60 s are half of the one-second reload, so the marker has covered 37.5 of
    // the 75 units from -481 to -406. One frame moves it 1.25, which the tolerance of 1.5 allows
    // for.
    EXPECT_NEAR(reload->reloadmove->localPosition().x, -481 + 37.5f, 1.5f);
    // Brings the total to 62 frames, just over a second, so rounding in the frame times cannot
    // leave the reload unfinished.
    Frames(32, 1.0f / 60);
    EXPECT_FALSE(reload->sceneObject().activeSelf());
    // The ammunition label shows its event too.
    Dispatch(GameEvents::PlayerGunNum, std::string("12"));
    EXPECT_EQ(hud->sceneObject().GetComponentInChildren<PlayeGunNum>(true)->textMesh->text, "X12");
}

}  // namespace
