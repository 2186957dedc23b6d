#pragma once
#include "map/IIdentifiable.h"

namespace engine {
class Transform;
}

// Something that can be hurt. Only Health is supported by the characters; Died and DamagePos
// throw a not-implemented error on both.
class IHealth : public IIdentifiable {
public:
    virtual bool Died() const = 0;
    virtual void SetDied(bool died) = 0;
    virtual float Health() const = 0;
    // Sets the health; the character clamps it, flashes and dies at zero.
    virtual void SetHealth(float value) = 0;
    virtual engine::Transform* DamagePos() const = 0;
    virtual void SetDamagePos(engine::Transform* t) = 0;
};
