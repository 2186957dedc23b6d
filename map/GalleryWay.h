#pragma once
#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"

class NodeWay;
class ICharacter;

// A corridor trigger: a body entering it is told it is in the corridor of its connector's area.
class GalleryWay : public engine::Component {
public:
    // The connector whose area the corridor is reported as.
    NodeWay* way = nullptr;

    // Tells the character on `c` that it is in this corridor; its exit side stays.
    void SetNextNode(ICharacter& c);
    // A body entered the trigger.
    void OnTriggerBegin(engine::Collider& other) override;

    static void Reflect(engine::Fields<GalleryWay>& f);
};
