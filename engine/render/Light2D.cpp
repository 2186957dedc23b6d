/*
 * Registers the light component, lists its four fields for reflection and ties it to its scene's
 * render system: enabling adds it, disabling removes it if that system can still be found.
 */
#include "engine/render/Light2D.h"

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Light2D, "Light2D");

void Light2D::OnEnable() { sceneObject().scene().GetSystem<RenderSystem>().Add(*this); }
void Light2D::OnDisable() {
    if (auto* s = sceneObject().scene().FindSystem<RenderSystem>()) s->Remove(*this);
}

void Light2D::Reflect(Fields<Light2D>& f) {
    f.Field("lightType", &Light2D::lightType)
        .Field("size", &Light2D::size)
        .Field("color", &Light2D::color)
        .Field("intensity", &Light2D::intensity);
}

}  // namespace engine
