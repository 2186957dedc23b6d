#pragma once
#include "engine/core/Reflection.h"
#include "ui/BaseUIForms.h"

class InteractiveButton;
class Joystick;
class HpBar;
class ExpBar;
class LevelText;
class FloorNumber;
class Timepass;
class PauseButton;

// The in-game HUD: the joystick handed to the player, health and experience bars, level, floor
// and time labels, the interact button and the pause button. Every showing sets the widgets from
// the live player and places the joystick on the side the settings ask for.
class PlayerControlNode : public Quorvel::BaseUIForms {
public:
    void Init() override;
    // Puts the joystick on the left or the right and mirrors the buttons at the bottom.
    void ApplyJoystickSide(bool left);
    static void Reflect(engine::Fields<PlayerControlNode>& f);

    InteractiveButton* button = nullptr;
    Joystick* joystick = nullptr;
    HpBar* hpBar = nullptr;
    ExpBar* expBar = nullptr;
    LevelText* levelText = nullptr;
    FloorNumber* floorNumber = nullptr;
    Timepass* timepass = nullptr;
    PauseButton* pauseButton = nullptr;

private:
    // The template puts the joystick on the left.
    bool joystickLeft_ = true;
};
