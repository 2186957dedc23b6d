#pragma once
#include "engine/core/Reflection.h"

// A maximum and a current value (the payload of "HP" and "Exp").
struct Bar {
    float max = 0;
    float now = 0;
    static void Reflect(engine::Fields<Bar>& f) {
        f.Field("max", &Bar::max).Field("now", &Bar::now);
    }
};
