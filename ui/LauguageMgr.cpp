/*
 * Looks up display texts by identifier in a table held in memory. GetInstance builds the instance
 * on first use, the constructor fills the table from the JSON resource, and ShowText only reads it
 * afterwards. Reset destroys the instance, so a pointer kept from an earlier GetInstance must not
 * be used after it.
 */
#include "ui/LauguageMgr.h"

#include <fmt/format.h>

#include <memory>

#include "engine/core/Log.h"
#include "ui/ConfigManagerByJson.h"
#include "ui/Log.h"
#include "ui/SysDefine.h"

namespace Quorvel {

namespace {
std::unique_ptr<LauguageMgr>& Instance() {
    static std::unique_ptr<LauguageMgr> instance;
    return instance;
}
}  // namespace

LauguageMgr::LauguageMgr() {
    try {
        ConfigManagerByJson config(SysDefine::SYS_PATH_CNLauguageJson);
        _DicLauguageTraCache = config.AppSetting();
    } catch (const JsonAnalysisException& e) {
        engine::Log::Warning("{}", e.what());
    }
}

LauguageMgr* LauguageMgr::GetInstance() {
    auto& instance = Instance();
    // Uses new because std::make_unique cannot reach the private constructor.
    if (!instance) instance.reset(new LauguageMgr());
    return instance.get();
}

void LauguageMgr::Reset() {
    Instance().reset();
}

std::optional<std::string> LauguageMgr::ShowText(const std::string& strLauguageId) const {
    if (strLauguageId.empty()) return std::nullopt;
    if (!_DicLauguageTraCache.empty()) {
        auto it = _DicLauguageTraCache.find(strLauguageId);
        // An entry with an empty text counts as missing, so it is logged and gives no value
        // either.
        if (it != _DicLauguageTraCache.end() && !it->second.empty()) return it->second;
    }
    Log::Write(fmt::format("Quorvel.LauguageMgr/GetDisplayText()/"
                           "从集合中查询无法查询出有效结果。参数strLauguageId='{}'",
                           strLauguageId),
               Log::Level::Special);
    return std::nullopt;
}

}  // namespace Quorvel
