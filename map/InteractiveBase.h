#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

// Something the player can use while standing in its trigger area. Entering and leaving the
// area raise "InteractiveButtonActive" with the interactable (an InteractiveBase*) as data; the
// HUD's interact button then calls OnInteractive.
class InteractiveBase : public engine::Component {
public:
    // True while a body is inside as of the last contact event; any body that leaves clears it.
    bool enter = false;

    // Calls Init on the first frame.
    void OnStart() override { Init(); }
    // Set-up of the first frame; the base does nothing.
    virtual void Init() {}
    void OnTriggerBegin(engine::Collider& other) override;
    // The use operation; the base only logs "InteractiveBase OnClick".
    virtual void OnInteractive();
    void OnTriggerEnd(engine::Collider& other) override;

    static void Reflect(engine::Fields<InteractiveBase>& f) { f.Field("enter", &InteractiveBase::enter); }
};
