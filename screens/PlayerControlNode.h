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

// The in-game HUD: the joystick handed to the player, health and experience bars, level, floor
// and time labels and the interact button. Every showing sets the widgets from the live player.
class PlayerControlNode : public Quorvel::BaseUIForms {
public:
    void Init() override;
    static void Reflect(engine::Fields<PlayerControlNode>& f);

    InteractiveButton* button = nullptr;
    Joystick* joystick = nullptr;
    HpBar* hpBar = nullptr;
    ExpBar* expBar = nullptr;
    LevelText* levelText = nullptr;
    FloorNumber* floorNumber = nullptr;
    Timepass* timepass = nullptr;
};
