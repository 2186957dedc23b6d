#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/render/Sprite.h"

namespace engine {
class SpriteRenderer;
}
class MovementController;

// A coin dropped by a dying enemy: lies still until the player comes near, then homes in
// with growing speed and gives its value as experience on contact.
class Coin : public engine::Component {
public:
    // style 0..2 picks the picture and value; a coin without a MovementController or
    // renderer logs an error naming the object and returns false.
    bool Init(int style);
    // -1 leaves sprite and value unchanged; a style without a picture or value is an error.
    void ChangeStyle(int Style);
    void OnUpdate() override;
    void OnTriggerBegin(engine::Collider& other) override;

    static void Reflect(engine::Fields<Coin>& f);

    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    engine::SpriteRenderer* image = nullptr;
    float value = 0;
    std::vector<float> valueList;
    float speed_min = 0.5f;
    float speed_max = 3;
    float speed_UpRange = 6;
    bool flyToPlayer = false;
    MovementController* movementController = nullptr;
};
