/*
 * Reports a character's area when its body enters a connector's trigger, and gives route builders
 * the nearer of the connector's two way points. PathFinder calls GetTargetPos and SetNextNode
 * directly, so a report can also come without a trigger event.
 */
#include "map/NodeWay.h"

#include <glm/geometric.hpp>
#include <stdexcept>

#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"
#include "map/AreaReport.h"
#include "map/GalleryWay.h"
#include "map/NodeBase.h"

ENGINE_REGISTER_COMPONENT(NodeWay, "NodeWay");

engine::Vec2 NodeWay::GetTargetPos(engine::Vec2 pos) const {
    if (!WayPos1 || !WayPos2) throw std::logic_error("NodeWay: both way points must be set");
    const engine::Vec2 a(WayPos1->position()), b(WayPos2->position());
    // Squared lengths order the same way as lengths, so no root is needed: offsets (3, 4) and (6,
    // 0) compare as 25 < 36 and choose a.
    const engine::Vec2 da = a - pos, db = b - pos;
    return glm::dot(da, da) < glm::dot(db, db) ? a : b;
}

void NodeWay::SetNextNode(ICharacter& c) {
    if (!Parent) return;
    ReportArea(c, Parent->pos, order, WayPos::House);
}

void NodeWay::OnTriggerBegin(engine::Collider& other) {
    if (ICharacter* c = CharacterOf(other.sceneObject())) SetNextNode(*c);
}

void NodeWay::Reflect(engine::Fields<NodeWay>& f) {
    f.Field("order", &NodeWay::order)
        .Field("Parent", &NodeWay::Parent)
        .Field("Next", &NodeWay::Next)
        .Field("WayPos1", &NodeWay::WayPos1)
        .Field("WayPos2", &NodeWay::WayPos2)
        .Field("galleryWay", &NodeWay::galleryWay);
}
