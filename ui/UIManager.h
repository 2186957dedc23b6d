#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "core/IFormService.h"
#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Object.h"

namespace Quorvel {

class BaseUIForms;

// Loads forms by name once and keeps them, hangs each under the canvas node of its type and
// shows and closes it by its show mode: side by side (Normal), on a stack where each covers
// the previous one (ReverseChange) or alone (HideOther). Errors go to the framework log and
// the call gives none.
class UIManager : public engine::Component, public IFormService {
public:
    // The manager; on first use made on an object "_UIManager", which builds the UI canvas.
    static UIManager* GetInstance();
    // Makes `manager` the instance (a stand-in, or one built elsewhere).
    static void SetInstance(UIManager* manager) { instance_ = manager; }

    // Opens the form `name` (loading it on first use) and runs its Init; none with showFalse,
    // an empty name, or a form that cannot be loaded.
    virtual BaseUIForms* ShowUIForms(const std::string& name, bool showFalse, int sort);
    // Closes the form `name` as its show mode says; a stacked form closes whatever is on top.
    virtual void CloseOrReturnUIForms(const std::string& name);
    // Moves the form to a sibling index under its parent.
    void SetUISortingOrder(BaseUIForms* form, int sortOrder);
    // Writes the containers' sizes to the framework log.
    void Test_DisplayArrayCount();

    void ShowForm(const std::string& name) override { ShowUIForms(name, false, -1); }
    void CloseForm(const std::string& name) override { CloseOrReturnUIForms(name); }

    // Leaves the form service when it was the installed one.
    void OnDestroy() override;

    static void Reflect(engine::Fields<UIManager>&) {}

    std::unordered_map<std::string, engine::Weak<BaseUIForms>> _DicALLUIForms;
    std::vector<engine::Weak<BaseUIForms>> _StaCurrentUIForms;
    std::unordered_map<std::string, engine::Weak<BaseUIForms>> _DicCurrentShowUIForms;
    engine::Transform* _CanvasTransform = nullptr;
    engine::Transform* _CanTransformNormal = nullptr;
    engine::Transform* _CanTransformFixed = nullptr;
    engine::Transform* _CanTransformPopUp = nullptr;
    engine::Transform* _CanTransformUIScripts = nullptr;

private:
    // Containers, the canvas from its template and the canvas nodes.
    void SetUp();
    BaseUIForms* LoadUIForms(const std::string& name);
    void LoadUIToCurrentCache(const std::string& name, BaseUIForms* form);
    void PushUIFormToStack(const std::string& name, BaseUIForms* form);
    void EnterUIFormsAndHideOther(const std::string& name, BaseUIForms* form);
    void ExitUIForms(const std::string& name);
    void PopUIForms();
    void ExitUIFormsAndDisplayOther(const std::string& name);
    BaseUIForms* Cached(const std::string& name) const;

    static inline engine::Weak<UIManager> instance_;
};

}  // namespace Quorvel

// Game code outside the framework names the form manager without its namespace.
using Quorvel::UIManager;
