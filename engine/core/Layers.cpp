/*
 * Keeps one process-wide table of layer names and the settings JSON they came from. Each lookup
 * goes through EnsureLoaded, which runs Reload the first time, so callers need no setup. The
 * LayerMask codec turns a list of names into bits through the same table.
 */
#include "engine/core/Layers.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace engine {
namespace {

struct LayerTable {
    bool loaded = false;
    std::string names[Layers::kCount];
    Json settings = Json::object();
};

LayerTable& Table() {
    static LayerTable t;
    return t;
}

}  // namespace

void Layers::Reload() {
    LayerTable& t = Table();
    // Set before the file is read, so a missing or broken file is tried once and not again at each
    // lookup.
    t.loaded = true;
    for (auto& n : t.names) n.clear();
    t.names[0] = "Default";
    t.settings = Json::object();
    const std::string file = Paths::Join(Paths::Resources(), "settings/Layers.json");
    if (!Files::Exists(file)) return;
    std::string error;
    auto text = Files::ReadAll(file, &error);
    if (!text) return Log::Error("{}: {}", file, error);
    Json j = ParseJson(*text, &error);
    if (j.is_discarded() || !j.is_object()) return Log::Error("{}: {}", file, error.empty() ? "expected an object" : error);
    // Stored before "layers" is checked, so Settings() still returns the other members when the
    // names are missing or malformed.
    t.settings = j;
    if (!j.contains("layers")) return;
    if (!j["layers"].is_object()) return Log::Error("{}: \"layers\" must map names to indices", file);
    for (auto it = j["layers"].begin(); it != j["layers"].end(); ++it) {
        if (!it.value().is_number_integer() || it.value().get<int>() < 0 || it.value().get<int>() >= kCount) {
            Log::Error("{}: layers.{}: expected an index from 0 to {}", file, it.key(), kCount - 1);
            continue;
        }
        // With two names for one index, the one visited last stays.
        t.names[it.value().get<int>()] = it.key();
    }
}

void Layers::EnsureLoaded() {
    if (!Table().loaded) Reload();
}

int Layers::NameToLayer(std::string_view name) {
    EnsureLoaded();
    // Unnamed slots are skipped, and the lowest index wins if two layers share a name.
    for (int i = 0; i < kCount; ++i)
        if (!Table().names[i].empty() && Table().names[i] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    EnsureLoaded();
    if (layer < 0 || layer >= kCount) return {};
    return Table().names[layer];
}

// With Default at 0 and Player at 8, both names give 0x101.
uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (auto n : names)
        if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
    return mask;
}

uint32_t Layers::GetMask(const std::vector<std::string>& names) {
    uint32_t mask = 0;
    for (const auto& n : names)
        if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
    return mask;
}

void Layers::Define(int layer, std::string name) {
    // Loading first matters: a later first load would clear the name set here.
    EnsureLoaded();
    if (layer >= 0 && layer < kCount) Table().names[layer] = std::move(name);
}

const Json& Layers::Settings() {
    EnsureLoaded();
    return Table().settings;
}

void Codec<LayerMask>::Read(const Json& j, LayerMask& v, ReadContext& c) {
    if (!j.is_array()) return Codec<uint32_t>::Read(j, v.value, c);
    uint32_t bits = 0;
    for (size_t i = 0; i < j.size(); ++i) {
        ReadContext::Scope scope(c, "[" + std::to_string(i) + "]");
        if (!j[i].is_string())
            return c.Error("expected a layer name, got " + detail::JsonTypeName(j[i]));
        const int layer = Layers::NameToLayer(j[i].get<std::string>());
        if (layer < 0) return c.Error("no layer is named \"" + j[i].get<std::string>() + "\"");
        bits |= 1u << static_cast<uint32_t>(layer);
    }
    // Assigned only after the whole list has been read, so a bad entry leaves the old mask; an
    // empty list gives 0.
    v.value = bits;
}

}  // namespace engine
