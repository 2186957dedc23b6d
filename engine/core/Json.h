#pragma once
#include <nlohmann/json.hpp>

#include <string>

#include "engine/core/JsonFwd.h"

namespace engine {

// Arrays and objects may nest this deep in any JSON the engine reads.
inline constexpr int kMaxJsonDepth = 128;
// Parses JSON text; a discarded value (with the parser's message, holding the place) when the
// text is not valid JSON.
Json ParseJson(const std::string& text, std::string* error);

}  // namespace engine
