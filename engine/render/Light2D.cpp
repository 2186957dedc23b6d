#include "engine/render/Light2D.h"

#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Light2D, "Light2D");

void Light2D::OnEnable() { sceneObject().scene().GetSystem<RenderSystem>().Add(*this); }
void Light2D::OnDisable() {
    if (auto* s = sceneObject().scene().FindSystem<RenderSystem>()) s->Remove(*this);
}

}  // namespace engine
