#pragma once
#include <string>

#include "engine/core/Reflection.h"

namespace Quorvel {

// Which canvas node a form hangs under; only pop-ups get the modal mask.
ENGINE_ENUM(UIFormsType, Normal, Fixed, PopUp)
// Side by side, stacked (each covers the previous one) or exclusive.
ENGINE_ENUM(UIFormsShowMode, Normal, ReverseChange, HideOther)
// The mask style behind a pop-up.
ENGINE_ENUM(UIFormsLucencyType, Lucency, Translucence, Impenetrable, Penetrate)

// The framework's constants: resource names, tags, canvas node names and mask colours.
class SysDefine {
public:
    static constexpr float SYS_LOGIC_UPDATE_TIME = 0.066f;

    static inline const std::string SYS_PATH_CANVAS = "Canvas";
    static inline const std::string SYS_PATH_CNLauguageJson = "LauguageJSONConfig";
    static inline const std::string SYS_PATH_SysConfigJson = "SysConfigInfo";
    static inline const std::string SYS_PATH_UIFormConfigJson = "UIFormsConfigInfo";

    static inline const std::string SYS_TAG_CANVAS = "_TagCanvas";
    static inline const std::string SYS_TAG_UICAMERA = "_TagUICamera";
    static inline const std::string SYS_TAG_MAINCAMERA = "MainCamera";

    static inline const std::string SYS_CANVAS_NORMAL_NODE_NAME = "Normal";
    static inline const std::string SYS_CANVAS_FIXED_NODE_NAME = "Fixed";
    static inline const std::string SYS_CANVAS_POPUP_NODE_NAME = "PopUp";
    static inline const std::string SYS_CANVAS_UISCRIPTS_NODE_NAME = "_UIScripts";
    static inline const std::string SYS_CANVAS_UIMASKPANELS_NODE_NAME = "UIMaskPanels";

    static constexpr float SYS_UIMASK_LUCENCY_COLOR_RGB = 255 / 255.0f;
    static constexpr float SYS_UIMASK_LUCENCY_COLOR_RGB_A = 0 / 255.0f;
    static constexpr float SYS_UIMASK_TRANSLUCENCY_COLOR_RGB = 220 / 255.0f;
    static constexpr float SYS_UIMASK_TRANSLUCENCY_COLOR_RGB_A = 50 / 255.0f;
    static constexpr float SYS_UIMASK_IMPENETRABLE_COLOR_RGB = 50 / 255.0f;
    static constexpr float SYS_UIMASK_IMPENETRABLE_COLOR_RGB_A = 200 / 255.0f;

    static constexpr float SYS_UICAMERA_DEPTH_INCREMENT = 100;

    static inline const std::string CardGroup = "CardGroup";
    static inline const std::string LowArea = "LowArea";
    static inline const std::string FirePos = "FirePos";
    static inline const std::string StaticFirePos = "StatickFirePos";
    static inline const std::string BloodUI = "BloodUI";

    // Configuration paths kept for tools that read the older XML settings; the game reads none.
    static std::string GetLogConfigPath();
    static std::string GetUIFormsConfigFilePath();
    static std::string GetLogConfigRootNodeName() { return "SystemConfigInfo"; }
    static std::string GetUIFormConfigRootNodeName() { return "UIFormsConfigInfo"; }
};

}  // namespace Quorvel
