#pragma once
// Names the JSON value type for declarations (`const Json&` parameters) without the library.
#include <nlohmann/json_fwd.hpp>

namespace engine {

using Json = nlohmann::json;

}  // namespace engine
