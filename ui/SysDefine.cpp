/*
 * Builds the full paths of two XML configuration files in the streaming folder.
 */
#include "ui/SysDefine.h"

#include "engine/core/Files.h"

namespace Quorvel {

std::string SysDefine::GetLogConfigPath() {
    return engine::Paths::Streaming() + "/LogConfigInfo.xml";
}

std::string SysDefine::GetUIFormsConfigFilePath() {
    return engine::Paths::Streaming() + "/UIFormsConfigInfo.xml";
}

}  // namespace Quorvel
