#include "map/GalleryWay.h"

#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"
#include "map/AreaReport.h"
#include "map/NodeBase.h"
#include "map/NodeWay.h"

ENGINE_REGISTER_COMPONENT(GalleryWay, "GalleryWay");

void GalleryWay::SetNextNode(engine::SceneObject& c) {
    if (!way || !way->Parent) return;
    if (engine::SceneObject* character = CharacterObjectOf(c)) ReportArea(*character, way->Parent->pos, -1, WayPos::Gallery);
}

void GalleryWay::OnTriggerBegin(engine::Collider& other) { SetNextNode(other.sceneObject()); }

void GalleryWay::Reflect(engine::Fields<GalleryWay>& f) { f.Field("way", &GalleryWay::way); }
