/*
 * Connects sprite renderers to the scene's render system and keeps the table of sorting layers. A
 * renderer adds itself when enabled and removes itself when disabled. The layer table is filled on
 * the first rank lookup, or earlier by Define, and each new definition raises the version that
 * tells cached sort keys to resolve again.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(SpriteRenderer, "SpriteRenderer");

namespace {
struct SortingLayerTable {
    bool loaded = false;
    std::vector<std::string> names;
};
SortingLayerTable& Table() {
    static SortingLayerTable t;
    return t;
}
void EnsureDefault(std::vector<std::string>& names) {
    if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
}
}  // namespace

// The first match wins when a name is listed twice. An unknown name is looked up once more as
// "Default", which Define guarantees is in the table, so the recursion ends there.
int SortingLayers::Rank(const std::string& name) {
    SortingLayerTable& t = Table();
    if (!t.loaded) Reload();
    for (size_t i = 0; i < t.names.size(); ++i)
        if (t.names[i] == name) return static_cast<int>(i);
    if (name != "Default") return Rank("Default");
    return 0;
}

void SortingLayers::Define(std::vector<std::string> names) {
    EnsureDefault(names);
    Table().names = std::move(names);
    Table().loaded = true;
    ++version_;
}

// Flipping the top bit of `order` makes signed values compare correctly as unsigned: -1 becomes
// 0x7FFFFFFF and 0 becomes 0x80000000. Rank 2 with order -1 gives 0x000000027FFFFFFF, just below
// the same rank with order 0.
uint64_t SortingLayers::Key(const std::string& name, int order) {
    const auto rank = static_cast<uint64_t>(static_cast<uint32_t>(Rank(name)));
    const auto inLayer = static_cast<uint64_t>(static_cast<uint32_t>(order) ^ 0x80000000u);
    return (rank << 32) | inLayer;
}

// Entries that are not strings are skipped. Without a usable list, Define still leaves "Default"
// in place.
void SortingLayers::Reload() {
    std::vector<std::string> names;
    const Json& settings = Layers::Settings();
    if (settings.is_object() && settings.contains("sortingLayers") && settings["sortingLayers"].is_array())
        for (const Json& n : settings["sortingLayers"])
            if (n.is_string()) names.push_back(n.get<std::string>());
    Define(std::move(names));
}

void SpriteRenderer::OnEnable() {
    // Called for its effect: it fills the key cache, loading the layer table if need be, before
    // the renderer is registered.
    sortKey();
    sceneObject().scene().GetSystem<RenderSystem>().Add(*this);
}
void SpriteRenderer::OnDisable() {
    // The system is looked up without being assumed to exist, so disabling works when the scene
    // has none.
    if (auto* s = sceneObject().scene().FindSystem<RenderSystem>()) s->Remove(*this);
}

void SpriteRenderer::Reflect(Fields<SpriteRenderer>& f) {
    f.Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY)
        .Field("sortingLayerName", &SpriteRenderer::sortingLayerName)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder);
}

}  // namespace engine
