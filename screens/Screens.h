#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "ui/BaseUIForms.h"

class LevelUPBase;
namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

// The consent screen of a first launch: accepting stores consent and goes to the start screen,
// refusing quits without writing anything.
class shencha : public Quorvel::BaseUIForms {
public:
    void Init() override;
    static void Reflect(engine::Fields<shencha>& f);

    engine::ui::Button* tongyi = nullptr;
    engine::ui::Button* jvjue = nullptr;
};

// The start screen: its button closes it and starts a run; a second one opens the settings.
class GameStart : public Quorvel::BaseUIForms {
public:
    void Init() override;
    static void Reflect(engine::Fields<GameStart>& f);

    engine::ui::Button* Start = nullptr;
    engine::ui::Button* SettingsButton = nullptr;
};

// The back button of the game-over screen: raises "Reset".
class BackButton : public engine::Component {
public:
    // Stops the music and binds the click once.
    void Init();
    static void Reflect(engine::Fields<BackButton>&) {}

    engine::ui::Button* button = nullptr;
};

// The game-over screen: pauses the game; its back button resets the run. It shows how the run
// went (the run counters, the run clock and the equipment carried) beside the best run so far,
// which it keeps in the data folder.
class Over : public Quorvel::BaseUIForms {
public:
    void Init() override;
    static void Reflect(engine::Fields<Over>& f);

    ::BackButton* BackButton = nullptr;

private:
    void ShowSummary();
};

// Three upgrade choices after a level gained; the game waits until one is taken.
class LeveLUPNode : public Quorvel::BaseUIForms {
public:
    void Init() override;
    static void Reflect(engine::Fields<LeveLUPNode>& f);

    LevelUPBase* LevelUPBase1 = nullptr;
    LevelUPBase* LevelUPBase2 = nullptr;
    LevelUPBase* LevelUPBase3 = nullptr;

private:
    // The type and the equipment of a card in words and icons, from the language table.
    void DescribeCard(LevelUPBase& card);
};

// A two-button question; the callback gets 1 for yes and -1 for no.
class ChoiceDialogUI : public Quorvel::BaseUIForms {
public:
    void Init() override;
    void CloseUI() { CloseOrReturnUIForms(); }
    static void Reflect(engine::Fields<ChoiceDialogUI>& f);

    engine::ui::Button* ChoiceTrue = nullptr;
    engine::ui::Button* ChoiceFalse = nullptr;
    engine::ui::Text* Text = nullptr;
    std::function<void(int32_t)> on_Event_Handler;
};
