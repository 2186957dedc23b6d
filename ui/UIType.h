#pragma once
#include "engine/core/Reflection.h"
#include "ui/SysDefine.h"

namespace Quorvel {

// How a form is placed, shown and masked; authored on each form's template.
struct UIType {
    // Showing the form first empties the form stack.
    bool IsClearReverseChange = false;
    UIFormsType UIForms_Type = UIFormsType::Normal;
    UIFormsShowMode UIForms_ShowMode = UIFormsShowMode::Normal;
    UIFormsLucencyType UIForms_LucencyType = UIFormsLucencyType::Lucency;

    static void Reflect(engine::Fields<UIType>& f) {
        f.Field("IsClearReverseChange", &UIType::IsClearReverseChange)
            .Field("UIForms_Type", &UIType::UIForms_Type)
            .Field("UIForms_ShowMode", &UIType::UIForms_ShowMode)
            .Field("UIForms_LucencyType", &UIType::UIForms_LucencyType);
    }
};

}  // namespace Quorvel
