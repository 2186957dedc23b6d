#pragma once
#include <string>

// The form manager as the layers below the UI see it: characters open "Over" and "LeveLUPNode",
// upgrades close the level-up form. The UI framework implements it; the flow controller
// installs it at start-up.
class IFormService {
public:
    virtual ~IFormService() = default;
    virtual void ShowForm(const std::string& name) = 0;
    virtual void CloseForm(const std::string& name) = 0;
};

namespace Forms {
// Makes `service` the form manager every layer reaches (nullptr removes it).
void Install(IFormService* service);
IFormService* Installed();
// Opens a form by name; without an installed manager an error is logged and nothing opens.
void Show(const std::string& name);
// Closes (or returns from) a form by name; without a manager nothing happens.
void Close(const std::string& name);
}  // namespace Forms
