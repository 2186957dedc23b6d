/*
 * Turns a body's entry into a corridor trigger into an area report for the character found on it;
 * bodies without a character are ignored.
 */
#include "map/GalleryWay.h"

#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"
#include "map/AreaReport.h"
#include "map/NodeBase.h"
#include "map/NodeWay.h"

ENGINE_REGISTER_COMPONENT(GalleryWay, "GalleryWay");

void GalleryWay::SetNextNode(ICharacter& c) {
    // An unlinked corridor has no area to report.
    if (!way || !way->Parent) return;
    ReportArea(c, way->Parent->pos, -1, WayPos::Gallery);
}

void GalleryWay::OnTriggerBegin(engine::Collider& other) {
    if (ICharacter* c = CharacterOf(other.sceneObject())) SetNextNode(*c);
}

void GalleryWay::Reflect(engine::Fields<GalleryWay>& f) {
    f.Field("way", &GalleryWay::way);
}
