/*
 * Fills and wires the consent, start, game-over, level-up and question screens. Their Init methods
 * look up widgets below the screen's own object, bind the clicks and write the labels. Control
 * leaves a screen through the installed IGameFlow, through a dispatched GameEvents message or, for
 * the question, through a callback. Label words are looked up in the language table by a key built
 * from a prefix and an enum name, with a fallback given in the code. Init may run again on a later
 * showing, so handlers are either cleared first or bound behind a null check.
 */
#include "screens/Screens.h"

#include <fmt/format.h>

#include <cmath>

#include "characters/Player.h"
#include "config/shenchadata.h"
#include "core/BestRun.h"
#include "core/GameEvents.h"
#include "core/GlobalSetting.h"
#include "core/RunStats.h"
#include "core/SoundManager.h"
#include "engine/app/Application.h"
#include "engine/app/FrameLoop.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progression/EquipmentSystem.h"
#include "progression/LevelUPBase.h"
#include "screens/IGameFlow.h"
#include "screens/PauseForms.h"
#include "ui/HierarchyHelper.h"
#include "ui/LauguageMgr.h"

ENGINE_REGISTER_COMPONENT(shencha, "shencha");
ENGINE_REGISTER_COMPONENT(GameStart, "GameStart");
ENGINE_REGISTER_COMPONENT(BackButton, "BackButton");
ENGINE_REGISTER_COMPONENT(Over, "Over");
ENGINE_REGISTER_COMPONENT(LeveLUPNode, "LeveLUPNode");
ENGINE_REGISTER_COMPONENT(ChoiceDialogUI, "ChoiceDialogUI");

namespace {

// Looked up at the moment of the click, so a controller installed after the screen was set up is
// still found. The result may be null: callers test it and carry on with the rest of their click.
IGameFlow* Flow() {
    IGameFlow* flow = IGameFlow::Installed();
    if (!flow) engine::Log::Error("screens: no game flow controller is installed");
    return flow;
}

// A text of the language table, or `fallback` when the table has none (the table logs that).
std::string TextOr(const std::string& id, const std::string& fallback) {
    std::optional<std::string> text = Quorvel::LauguageMgr::GetInstance()->ShowText(id);
    return text ? *text : fallback;
}

}  // namespace

void shencha::Reflect(engine::Fields<shencha>& f) {
    f.Base<Quorvel::BaseUIForms>()
        .Field("tongyi", &shencha::tongyi)
        .Field("jvjue", &shencha::jvjue);
}

void shencha::Init() {
    // The click handler below captures this shared pointer, so the record lives as long as the
    // handler does. It may be null, in which case the handler starts from a default record.
    std::shared_ptr<shenchadata> t = shenchadata::LoadData();
    // Where the consent flag and the optional logs would go, so the player can check.
    if (auto* folder = Quorvel::HierarchyHelper::GetTheChildComponent<engine::ui::Text>(
            &sceneObject(), "Folder"))
        folder->text = "数据文件夹：" + engine::Paths::PersistentData();
    // The screen opens once per launch; a second opening must not stack a second set of handlers.
    if (tongyi) {
        tongyi->onClick.RemoveAllListeners();
        tongyi->onClick.AddListener([this, t] {
            // A copy, so the shipped default record stays as it is for the process.
            shenchadata record = t ? *t : shenchadata();
            record.tongyi = true;
            try {
                record.SaveData();
            } catch (const engine::IoError& e) {
                // The player agreed: play now, and ask again next launch.
                engine::Log::Error("shencha: cannot store the consent: {}", e.what());
            }
            // Reached whether or not the save succeeded, because the catch above swallows the
            // IoError. Closing does not depend on the flow either, so accepting ends this screen
            // in both cases.
            if (IGameFlow* flow = Flow()) flow->FirstStartGame();
            CloseOrReturnUIForms();
        });
    }
    if (jvjue) {
        jvjue->onClick.RemoveAllListeners();
        jvjue->onClick.AddListener([] { engine::Application::Quit(); });
    }
}

void GameStart::Reflect(engine::Fields<GameStart>& f) {
    f.Base<Quorvel::BaseUIForms>().Field("Start", &GameStart::Start);
}

// The null checks on the two button fields let a repeated Init skip both the lookup and the
// binding. Without them a second handler would be added, and one click would open the settings or
// start the run twice.
void GameStart::Init() {
    BaseUIForms::Init();
    // Escape over the settings opened from here.
    sceneObject().scene().GetSystem<PauseControl>();
    if (!SettingsButton) {
        SettingsButton = Quorvel::HierarchyHelper::GetTheChildComponent<engine::ui::Button>(
            &sceneObject(), "Settings");
        if (SettingsButton)
            SettingsButton->onClick.AddListener([this] { ShowUIForms("Settings"); });
    }
    if (Start) return;
    // No name is checked here, unlike the lookup of "Settings" above, so which button becomes
    // Start depends on how the template lays out its children.
    Start = sceneObject().GetComponentInChildren<engine::ui::Button>(true);
    if (!Start) return;
    // The screen closes before the run starts, so StartGame does not run with this form still open
    // on top.
    Start->onClick.AddListener([this] {
        CloseOrReturnUIForms();
        if (IGameFlow* flow = Flow()) flow->StartGame();
    });
}

// Called by Over::Init. The sound is stopped ahead of the guard, so that happens on each call,
// while the click is bound once.
void BackButton::Init() {
    if (SoundManager* sound = SoundManager::Instance()) sound->Stop();
    if (button) return;
    button = GetComponent<engine::ui::Button>();
    if (button) button->onClick.AddListener([] { Dispatch(GameEvents::Reset); });
}

void Over::Reflect(engine::Fields<Over>& f) {
    f.Base<Quorvel::BaseUIForms>().Field("BackButton", &Over::BackButton);
}

// Stop goes out with true first, so listeners such as bullets and deployers freeze before the
// figures are read. The summary is written ahead of the guard and is therefore refreshed on each
// showing; the button is looked up once.
void Over::Init() {
    Dispatch(GameEvents::Stop, true);
    ShowSummary();
    if (BackButton) return;
    // The member BackButton hides the class of the same name inside Over, hence the leading "::"
    // on the type.
    BackButton = sceneObject().GetComponentInChildren<::BackButton>(true);
    if (BackButton) BackButton->Init();
}

namespace {

// The run clock as the HUD shows it: hours, minutes and seconds of at least two digits.
std::string ClockText(float seconds) {
    // Negative times count as zero and fractions are dropped. For example 3725.9 becomes 3725,
    // which gives 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, so "01:02:05". Hours do not
    // wrap: 360000 seconds read "100:00:00".
    const auto total = static_cast<long long>(std::floor(std::max(seconds, 0.0f)));
    return fmt::format("{:02}:{:02}:{:02}", total / 3600, total / 60 % 60, total % 60);
}

// The equipment the player carries, in the order it was obtained, in words.
std::string EquipmentText() {
    // The player can be gone when the screen opens. A null player, a player without an
    // EquipmentSystem and an empty list all end in the "none" text.
    const Player* player = GlobalSetting::Instance()->PlayerInstance.get();
    const auto* equipment = player ? player->GetComponent<EquipmentSystem>() : nullptr;
    std::string text;
    if (equipment)
        for (const auto& [name, item] : equipment->Equipments) {
            // The enum name serves twice: as the tail of the table key, and as the text shown when
            // the table lacks that key.
            const std::string id(engine::EnumName(name));
            if (!text.empty()) text += TextOr("Summary_Separator", "、");
            text += TextOr("Equip_" + id, id);
        }
    return text.empty() ? TextOr("Summary_None", "无") : text;
}

}  // namespace

// Builds a record of the finished run, hands it to KeepBest, then writes the labels from both
// records. The Summary_Best text is a format string known only at run time, hence fmt::runtime. A
// translation may use up to four placeholders, filled in the order floor, time, level, kills;
// asking for a fifth makes fmt throw.
void Over::ShowSummary() {
    const RunCounters& run = RunStats::Current();
    // Asks for the flow directly instead of through Flow(), so a missing controller gives a run
    // time of 0 and no error in the log.
    const IGameFlow* flow = IGameFlow::Installed();
    RunRecord record;
    record.seconds = flow ? flow->RunSeconds() : 0;
    record.floor = run.deepestFloor;
    record.level = run.highestLevel;
    record.kills = run.kills;
    record.coins = run.coins;
    const RunRecord best = RunRecord::KeepBest(record);
    engine::SceneObject* root = &sceneObject();
    // A label the template does not have is skipped, so one can be removed from the layout without
    // touching this code.
    auto set = [root](const char* path, const std::string& text) {
        if (auto* label =
                Quorvel::HierarchyHelper::GetTheChildComponent<engine::ui::Text>(root, path))
            label->text = text;
    };
    set("Panel/TimeValue", ClockText(record.seconds));
    set("Panel/FloorValue", std::to_string(record.floor));
    set("Panel/LevelValue", std::to_string(record.level));
    set("Panel/KillsValue", std::to_string(record.kills));
    set("Panel/CoinsValue", std::to_string(record.coins));
    set("Panel/EquipValue", EquipmentText());
    // The run just stored is the best when nothing stored beats it.
    const bool newBest = !best.Beats(record);
    set("Panel/Best",
        newBest ? TextOr("Summary_NewBest", "新纪录！")
                : fmt::format(
                      fmt::runtime(TextOr("Summary_Best", "最佳：第{}层 · {} · 等级{} · 击杀{}")),
                      best.floor, ClockText(best.seconds), best.level, best.kills));
}

void LeveLUPNode::Reflect(engine::Fields<LeveLUPNode>& f) {
    f.Base<Quorvel::BaseUIForms>()
        .Field("LevelUPBase1", &LeveLUPNode::LevelUPBase1)
        .Field("LevelUPBase2", &LeveLUPNode::LevelUPBase2)
        .Field("LevelUPBase3", &LeveLUPNode::LevelUPBase3);
}

// The offer has to come first, since DescribeCard words what it left on the cards. A missing card,
// or one without data, gets no text or icon here.
void LeveLUPNode::Init() {
    LevelUPBase::OfferChoices({LevelUPBase1, LevelUPBase2, LevelUPBase3});
    for (LevelUPBase* card : {LevelUPBase1, LevelUPBase2, LevelUPBase3})
        if (card && card->data) DescribeCard(*card);
}

void LeveLUPNode::DescribeCard(LevelUPBase& card) {
    // The enum names feed the same "Equip_" keys as the game-over summary, so a piece of equipment
    // reads the same on both screens.
    const std::string equipment(engine::EnumName(card.EquipMentname));
    const std::string kind(engine::EnumName(card.upgradeType));
    engine::SceneObject* root = &card.sceneObject();
    if (auto* label =
            Quorvel::HierarchyHelper::GetTheChildComponent<engine::ui::Text>(root, "EquipText"))
        label->text = TextOr("Equip_" + equipment, equipment);
    if (auto* label =
            Quorvel::HierarchyHelper::GetTheChildComponent<engine::ui::Text>(root, "TypeText"))
        label->text = TextOr("Upgrade_" + kind, kind);
    // Icons come from the sheet when it is there; without it the flat colour stays.
    auto icon = [&](const char* child, int cell) {
        auto* image =
            Quorvel::HierarchyHelper::GetTheChildComponent<engine::ui::Image>(root, child);
        if (!image) return;
        engine::ReadContext ctx;
        // The part after "#" picks one cell of the sheet. Sprite and colour change together and
        // only after a successful load, so a failed one leaves the image as it was.
        if (auto sprite = engine::Sprite::Load("sprites/ui/Icons#" + std::to_string(cell), ctx)) {
            image->sprite = sprite;
            image->color = engine::Color::White();
        }
    };
    // Cells follow the enum values: equipment 1 to 5 takes cells 0 to 4, and upgrade type 0 takes
    // cell 5. Reordering either enum, or adding a sixth equipment, means changing the sheet and
    // these offsets together.
    icon("EquipIcon", static_cast<int>(card.EquipMentname) - 1);
    icon("TypeIcon", 5 + static_cast<int>(card.upgradeType));
}

void ChoiceDialogUI::Reflect(engine::Fields<ChoiceDialogUI>& f) {
    f.Base<Quorvel::BaseUIForms>()
        .Field("ChoiceTrue", &ChoiceDialogUI::ChoiceTrue)
        .Field("ChoiceFalse", &ChoiceDialogUI::ChoiceFalse)
        .Field("Text", &ChoiceDialogUI::Text);
}

// The click handlers read on_Event_Handler when clicked, so the callback may be set or replaced
// after Init, and a click without one does nothing. A click does not close the dialog; whoever
// asked the question does that through CloseUI.
void ChoiceDialogUI::Init() {
    BaseUIForms::Init();
    auto bind = [this](const char* child, int32_t choice) -> engine::ui::Button* {
        engine::Transform* node = transform().Find(child);
        engine::ui::Button* b =
            node ? node->sceneObject().GetComponentInChildren<engine::ui::Button>(true) : nullptr;
        if (b)
            b->onClick.AddListener([this, choice] {
                if (on_Event_Handler) on_Event_Handler(choice);
            });
        return b;
    };
    if (!ChoiceTrue) ChoiceTrue = bind("ChoiceTrue", 1);
    if (!ChoiceFalse) ChoiceFalse = bind("ChoiceFalse", -1);
    // The caption is written again on each Init, so a caller with its own question must set the
    // text afterwards.
    if (!Text) Text = sceneObject().GetComponentInChildren<engine::ui::Text>(true);
    if (Text) Text->text = "选择";
}
