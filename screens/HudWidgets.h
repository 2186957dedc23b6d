#pragma once
#include <string>

#include "core/Bar.h"
#include "core/GameEvents.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "ui/BaseUIForms.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

// A bar of the HUD: a fill of now / max and the text "now/max". Its event is registered once.
class BarWidget : public engine::Component {
public:
    // Shows hp over max and registers for the bar's event the first time.
    void Init(float max, float hp);
    void OnBar(const Bar& bar);

    engine::ui::Text* text = nullptr;
    engine::ui::Image* Hpbar = nullptr;
    bool init = false;

protected:
    virtual GameEvent<Bar> Event() const = 0;
    void Show(float max, float now);
    // Reused for every update, so a bar update does not allocate once it has its size.
    std::string buffer_;
};

// Health: listens to "HP".
class HpBar : public BarWidget {
public:
    static void Reflect(engine::Fields<HpBar>& f);

protected:
    GameEvent<Bar> Event() const override { return GameEvents::HP; }
};

// Experience towards the next level: listens to "Exp".
class ExpBar : public BarWidget {
public:
    static void Reflect(engine::Fields<ExpBar>& f);

protected:
    GameEvent<Bar> Event() const override { return GameEvents::Exp; }
};

// A label of the HUD that shows its event's text as received.
class TextWidget : public engine::Component {
public:
    // Shows `pass` and registers for the label's event the first time.
    void Init(const std::string& pass);
    void OnText(const std::string& pass);

    engine::ui::Text* text = nullptr;

protected:
    virtual GameEvent<std::string> Event() const = 0;
    virtual bool& Registered() = 0;
};

// "当前等级:" and the level.
class LevelText : public TextWidget {
public:
    static void Reflect(engine::Fields<LevelText>& f);
    bool init = false;

protected:
    GameEvent<std::string> Event() const override { return GameEvents::Level; }
    bool& Registered() override { return init; }
};

// "当前层数:" and the floor number.
class FloorNumber : public TextWidget {
public:
    static void Reflect(engine::Fields<FloorNumber>& f);
    bool initcomp = false;

protected:
    GameEvent<std::string> Event() const override { return GameEvents::Floor; }
    bool& Registered() override { return initcomp; }
};

// The run clock.
class Timepass : public TextWidget {
public:
    static void Reflect(engine::Fields<Timepass>& f);
    bool init = false;

protected:
    GameEvent<std::string> Event() const override { return GameEvents::Time; }
    bool& Registered() override { return init; }
};

// The gun's ammunition as "X" and a count; nothing in the game raises "PlayerGunNum" yet.
class PlayeGunNum : public engine::Component {
public:
    void OnStart() override;
    void OnGunNum(const std::string& num);
    static void Reflect(engine::Fields<PlayeGunNum>& f);

    engine::ui::Text* textMesh = nullptr;
};

// A marker sliding from startpos to arrivepos over a reload; nothing raises "PlayerGunReload" yet.
class PlayerGunReload : public engine::Component {
public:
    void OnStart() override;
    void OnUpdate() override;
    // Starts the slide over `duration` seconds; a duration of zero or less ends it at once.
    void OnReload(const float& duration);
    static void Reflect(engine::Fields<PlayerGunReload>& f);

    engine::Transform* reloadmove = nullptr;
    bool reload = false;
    float startpos = -481;
    float arrivepos = -406;
    float reloadtime = 0;
    float reloadpasstime = 0;
    float reloadspeed = 0;

private:
    void MoveMarker(float x);
};

// A frame counter form that nothing opens; listens to "update_frameID".
class PlayerAndBossBloodUI : public Quorvel::BaseUIForms {
public:
    void OnStart() override;
    void OnFrameID(const int& frame);
    static void Reflect(engine::Fields<PlayerAndBossBloodUI>& f);

    engine::ui::Text* frameID_label = nullptr;
};
