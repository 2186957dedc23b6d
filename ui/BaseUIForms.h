#pragma once
#include <any>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Reflection.h"
#include "ui/EventTriggerListener.h"
#include "ui/ILogicUpdate.h"
#include "ui/UIType.h"

class IDHolder;

namespace Quorvel {

// The base of every UI form; a form's name is its class name (its registered type name). The
// form manager runs Init on every showing, then shows or hides the form as its UIType says.
class BaseUIForms : public engine::Component, public ILogicUpdate {
public:
    const UIType& CurrentUIType() const { return _CurrentUIType; }
    UIType& CurrentUIType() { return _CurrentUIType; }

    // The identifier of the form's IDHolder; -1 before the first Init.
    int ID() const override;
    void SetID(int value) override;

    // Gives the form's IDHolder (added when missing) a fresh identifier.
    virtual void Init();
    // Activates the form's object; a pop-up then raises the modal mask with its style.
    virtual void Display();
    // Deactivates the form's object; a pop-up then drops the modal mask.
    virtual void Hiding();
    virtual void Redisplay();
    // A covered stacked form stays visible.
    virtual void Freeze();
    void logic_update() override {}

    // The form's name: its class name after the first ".".
    std::string FormName() const;
    // Closes this form through the form manager.
    void CloseOrReturnUIForms();
    void ShowUIForms(const std::string& uiFormName);
    // Sets the click callback of the pointer listener on the descendant `buttonName`.
    void RigisteButtonObjectEvent(const std::string& buttonName,
                                  EventTriggerListener::VoidDelegate delHandle);
    // A key-value message of `strMsgType` through the message centre.
    void SendMessage(const std::string& strMsgType, const std::string& strSmallClassType,
                     std::any objMsgContent);
    // The language table's text for `info`.
    std::optional<std::string> Show(const std::string& info) const;

    static void Reflect(engine::Fields<BaseUIForms>& f) {
        f.Field("_CurrentUIType", &BaseUIForms::_CurrentUIType);
    }

    UIType _CurrentUIType;
    IDHolder* id = nullptr;
};

}  // namespace Quorvel

// Game code outside the framework names the form base without its namespace.
using Quorvel::BaseUIForms;
