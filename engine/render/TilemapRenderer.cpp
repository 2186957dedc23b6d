#include "engine/render/TilemapRenderer.h"

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"
#include "engine/tilemap/Tilemap.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(TilemapRenderer, "TilemapRenderer");

void TilemapRenderer::OnEnable() { sceneObject().scene().GetSystem<RenderSystem>().Add(*this); }
void TilemapRenderer::OnDisable() {
    if (auto* s = sceneObject().scene().FindSystem<RenderSystem>()) s->Remove(*this);
}
Tilemap* TilemapRenderer::tilemap() const { return GetComponent<Tilemap>(); }

void TilemapRenderer::Reflect(Fields<TilemapRenderer>& f) {
    f.Field("color", &TilemapRenderer::color)
        .Field("sortingLayerName", &TilemapRenderer::sortingLayerName)
        .Field("sortingOrder", &TilemapRenderer::sortingOrder);
}

}  // namespace engine
