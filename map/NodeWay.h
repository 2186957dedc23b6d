#pragma once
#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

class NodeBase;
class GalleryWay;
class ICharacter;

// A connector where a corridor leaves an area. A body entering its trigger is told it is in
// the connector's area, in a room.
class NodeWay : public engine::Component {
public:
    // The side of the area the connector belongs to.
    int order = 0;
    NodeBase* Parent = nullptr;
    // The linked neighbour on that side.
    NodeBase* Next = nullptr;
    // Way points on either side of the connector.
    engine::Transform* WayPos1 = nullptr;
    engine::Transform* WayPos2 = nullptr;
    // The corridor trigger of this connector, if any.
    GalleryWay* galleryWay = nullptr;

    // The way point nearer to pos (WayPos2 unless WayPos1 is strictly nearer).
    engine::Vec2 GetTargetPos(engine::Vec2 pos) const;
    // Tells the character on `c` (the player or an enemy, found on c or its parents) that it
    // is in this connector's area, in a room; other objects are ignored.
    void SetNextNode(ICharacter& c);
    // A body entered the trigger.
    void OnTriggerBegin(engine::Collider& other) override;

    static void Reflect(engine::Fields<NodeWay>& f);
};
