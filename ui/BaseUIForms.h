#pragma once
#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"

class IDHolder;

// The base of every UI form; a form's name is its class name. Init runs on every showing.
class BaseUIForms : public engine::Component {
public:
    // Gives the form's IDHolder (added when missing) a fresh identifier.
    virtual void Init();
    // Activates the form's object.
    virtual void Display();
    // Deactivates the form's object.
    virtual void Hiding();

    static void Reflect(engine::Fields<BaseUIForms>&) {}
};
