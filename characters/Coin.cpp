/*
 * Runs a pooled coin from drop to pick-up. Init must come first, as it finds the parts and resets
 * the flight; the coin then rests until flyToPlayer is set from outside. From there each update
 * raises the speed kept in the MovementController and steers at the player's current position,
 * until the trigger pays out and returns the coin to the pool.
 */
#include "characters/Coin.h"

#include <algorithm>

#include "characters/MovementController.h"
#include "characters/Player.h"
#include "core/GlobalSetting.h"
#include "core/ObjectPool.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"

ENGINE_REGISTER_COMPONENT(Coin, "Coin");

void Coin::Reflect(engine::Fields<Coin>& f) {
    f.Field("sprites", &Coin::sprites)
        .Field("image", &Coin::image)
        .Field("valueList", &Coin::valueList)
        .Field("speed_min", &Coin::speed_min)
        .Field("speed_max", &Coin::speed_max)
        .Field("speed_UpRange", &Coin::speed_UpRange);
}

bool Coin::Init(int style) {
    if (!image) image = GetComponentInChildren<engine::SpriteRenderer>(true);
    // Has to precede ChangeStyle, which refuses a style without a value.
    if (valueList.empty()) valueList = {3, 4, 5};
    if (!movementController) movementController = GetComponent<MovementController>();
    if (!image || !movementController) {
        engine::Log::Error("Coin: \"{}\" needs a SpriteRenderer and a MovementController",
                           sceneObject().name());
        return false;
    }
    ChangeStyle(style);
    // A reused coin still carries the speed and flag of its last flight.
    movementController->moveSpeed = speed_min;
    flyToPlayer = false;
    return true;
}

void Coin::ChangeStyle(int Style) {
    if (Style == -1) return;
    const auto i = static_cast<size_t>(Style);
    // Both lists must cover the style before either is read, so a refused style leaves picture and
    // value as they were, still matching each other.
    if (Style < 0 || i >= sprites.size() || i >= valueList.size()) {
        engine::Log::Error("Coin: \"{}\" has no style {}", sceneObject().name(), Style);
        return;
    }
    if (image) image->sprite = sprites[i];
    value = valueList[i];
}

void Coin::OnUpdate() {
    if (!flyToPlayer || !movementController) return;
    Player* player = GlobalSetting::Instance()->PlayerInstance.get();
    if (!player) return;
    // With the default numbers the speed climbs from 0.5 to 3 at 6 per second, reaching the cap
    // after about 0.42 s.
    movementController->moveSpeed = std::min(
        movementController->moveSpeed + speed_UpRange * engine::Time::deltaTime(), speed_max);
    const engine::Vec3 d = player->transform().position() - transform().position();
    movementController->CharacterMoveOntransform({d.x, d.y});
}

void Coin::OnTriggerBegin(engine::Collider&) {
    // The "Coin" layer meets only the player's collider.
    if (Player* player = GlobalSetting::Instance()->PlayerInstance.get()) player->GetCoin(*this);
    // Comes after GetCoin, so the player deals with the coin before the pool takes it back.
    // Without a player the coin is collected all the same.
    Common::ObjectPool::Instance()->CollectObject(&sceneObject());
}
