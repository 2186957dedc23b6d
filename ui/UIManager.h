#pragma once
#include <string>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Object.h"

class BaseUIForms;

// Opens and closes UI forms by name. This form manager takes each form from the pool under
// its name, below GlobalSetting's Canvas node; the stacking, show modes and modal mask of the
// full framework replace ShowUIForms and CloseOrReturnUIForms.
class UIManager : public engine::Component {
public:
    // The manager; made on an object "_UIManager" on first use.
    static UIManager* GetInstance();
    // Makes `manager` the instance (a stand-in, or one built elsewhere).
    static void SetInstance(UIManager* manager) { instance_ = manager; }

    // Shows the form `name` and runs its Init; none (and nothing shown) with showFalse, or
    // when the form cannot be made (the resource manager logs why).
    virtual BaseUIForms* ShowUIForms(const std::string& name, bool showFalse, int sort);
    // Hides the form `name`; an empty or unknown name does nothing.
    virtual void CloseOrReturnUIForms(const std::string& name);

    static void Reflect(engine::Fields<UIManager>&) {}

protected:
    std::unordered_map<std::string, engine::Weak<BaseUIForms>> shown_;

private:
    static inline engine::Weak<UIManager> instance_;
};
