#include "map/GalleryWay.h"

#include "map/NodeWay.h"

ENGINE_REGISTER_COMPONENT(GalleryWay, "GalleryWay");

void GalleryWay::Reflect(engine::Fields<GalleryWay>& f) { f.Field("way", &GalleryWay::way); }
