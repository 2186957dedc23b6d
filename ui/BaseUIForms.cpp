/*
 * Gives UI forms their shared behaviour: an identifier, showing and hiding, and shortcuts to the
 * framework's managers. Init must run before the identifier means anything, since it finds or adds
 * the holder that ID and SetID use. Pop-up forms also raise and drop the modal mask as they are
 * shown and hidden. Calls to the form manager and the mask do nothing when those have no instance.
 */
#include "ui/BaseUIForms.h"

#include "core/IDFactory.h"
#include "core/IDHolder.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "ui/HierarchyHelper.h"
#include "ui/LauguageMgr.h"
#include "ui/MessageCenter.h"
#include "ui/UIManager.h"
#include "ui/UIMaskMgr.h"

ENGINE_REGISTER_COMPONENT(Quorvel::BaseUIForms, "BaseUIForms");

namespace Quorvel {

int BaseUIForms::ID() const {
    return id ? id->UniqueID : -1;
}

// Before Init there is no holder and the value is silently dropped.
void BaseUIForms::SetID(int value) {
    if (id) id->UniqueID = value;
}

// Running it again reuses the same holder but replaces its identifier, so an ID kept from an
// earlier showing goes stale.
void BaseUIForms::Init() {
    id = GetComponent<IDHolder>();
    if (!id) id = sceneObject().AddComponent<IDHolder>();
    id->UniqueID = IDFactory::GetUniqueID();
}

void BaseUIForms::Display() {
    sceneObject().SetActive(true);
    if (_CurrentUIType.UIForms_Type == UIFormsType::PopUp)
        if (UIMaskMgr* mask = UIMaskMgr::GetInstance())
            mask->SetMaskWindow(&sceneObject(), _CurrentUIType.UIForms_LucencyType);
}

void BaseUIForms::Hiding() {
    sceneObject().SetActive(false);
    if (_CurrentUIType.UIForms_Type == UIFormsType::PopUp)
        if (UIMaskMgr* mask = UIMaskMgr::GetInstance()) mask->CancleMaskWindow();
}

void BaseUIForms::Redisplay() {
    Display();
}

void BaseUIForms::Freeze() {
    sceneObject().SetActive(true);
}

// Only the first dot counts: "A.B.C" gives "B.C", and a name without a dot is returned whole.
std::string BaseUIForms::FormName() const {
    std::string name = type() ? type()->name : std::string();
    const size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

void BaseUIForms::CloseOrReturnUIForms() {
    if (UIManager* manager = UIManager::GetInstance()) manager->CloseOrReturnUIForms(FormName());
}

void BaseUIForms::ShowUIForms(const std::string& uiFormName) {
    if (UIManager* manager = UIManager::GetInstance()) manager->ShowUIForms(uiFormName, false, -1);
}

void BaseUIForms::RigisteButtonObjectEvent(const std::string& buttonName,
                                           EventTriggerListener::VoidDelegate delHandle) {
    engine::Transform* button = HierarchyHelper::FindTheChild(&sceneObject(), buttonName);
    if (!button) return;
    // Assigning replaces any click callback set earlier on that button.
    EventTriggerListener::Get(&button->sceneObject())->onClick = std::move(delHandle);
}

void BaseUIForms::SendMessage(const std::string& strMsgType, const std::string& strSmallClassType,
                              std::any objMsgContent) {
    MessageCenter::SendMessage(strMsgType,
                               KeyValuesUpdate(strSmallClassType, std::move(objMsgContent)));
}

std::optional<std::string> BaseUIForms::Show(const std::string& info) const {
    return LauguageMgr::GetInstance()->ShowText(info);
}

}  // namespace Quorvel
