#pragma once
#include <optional>
#include <string>
#include <unordered_map>

namespace Quorvel {

// The display texts by identifier, from the resource "LauguageJSONConfig".
class LauguageMgr {
public:
    // Made on first use; reads the table then (an unreadable table leaves it empty).
    static LauguageMgr* GetInstance();
    // Reads the table again (tests).
    static void Reset();

    // The text of an identifier; none for an empty identifier, and none with a line in the
    // framework log when the table has no text for it.
    std::optional<std::string> ShowText(const std::string& strLauguageId) const;

private:
    LauguageMgr();
    std::unordered_map<std::string, std::string> _DicLauguageTraCache;
};

}  // namespace Quorvel
