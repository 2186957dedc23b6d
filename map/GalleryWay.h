#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

class NodeWay;

// A corridor trigger: a body entering it is told it is in the corridor of its connector's area.
class GalleryWay : public engine::Component {
public:
    // The connector whose area the corridor is reported as.
    NodeWay* way = nullptr;

    static void Reflect(engine::Fields<GalleryWay>& f);
};
