#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Reflection.h"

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

// A bit per object layer. Read from a number or from a list of layer names
// (["UI", "Player"]), so that a template or scene can say which layers a camera draws
// without knowing their indices; an unknown name is an error.
struct LayerMask {
    uint32_t value = 0xFFFFFFFFu;
    LayerMask(uint32_t bits = 0xFFFFFFFFu) : value(bits) {}
    operator uint32_t() const { return value; }
};

template <>
struct Codec<LayerMask> {
    static void Read(const Json& j, LayerMask& v, ReadContext& c);
    static Json Write(const LayerMask& v) { return v.value; }
};

}  // namespace engine
