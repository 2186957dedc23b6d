#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/FieldsFwd.h"
#include "engine/core/JsonFwd.h"

namespace engine {

// Object layers by name. The names come from "settings/Layers.json" under the resources
// folder ({"layers": {"Default": 0, "Player": 8, ...}, ...}), read on first use; the other
// members of that file (such as the collision matrix) belong to the systems that read them.
class Layers {
public:
    static constexpr int kCount = 32;

    // Index of a layer name; -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    // Name of a layer index; "" when unnamed.
    static std::string LayerToName(int layer);
    // A bit mask of the named layers; unknown names add nothing.
    static uint32_t GetMask(std::initializer_list<std::string_view> names);
    static uint32_t GetMask(const std::vector<std::string>& names);

    // Names a layer (tests, tools).
    static void Define(int layer, std::string name);
    // The whole settings file as read (an empty object when there is none).
    static const Json& Settings();
    // Reads the settings again from the resources folder.
    static void Reload();

private:
    static void EnsureLoaded();
};

}  // namespace engine
