#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace engine {
class TweenSystem;
}
namespace engine::ui {
class Text;
class RectTransform;
class Canvas;
class CanvasGroup;
}  // namespace engine::ui

// A floating number over a character: red for damage, green for healing; it rises, fades and
// goes back to the pool. The label lives on a small overlay canvas of its own that the popup
// keeps over its world position.
class DamagePopup : public engine::Component {
public:
    // Finds the label among the children when not set.
    void OnCreate() override;
    // Starts a use of the popup: the tweens of its previous use end here, so a callback of that
    // use cannot send this one back to the pool.
    void ShowDamage(float damageAmount);
    void MoveAndFade();
    // Keeps the label over the popup's world position on the main camera.
    void OnLateUpdate() override;

    static void Reflect(engine::Fields<DamagePopup>& f);

    float moveYDistance = 0.2f;
    float duration = 0.5f;
    engine::ui::Text* damageText = nullptr;

private:
    // Stops the tweens of the popup's previous use (it may have gone back to the pool with its
    // parent while they still ran).
    void EndPreviousUse();
    // The label's rectangle and canvas, found once for the label they belong to.
    void FindLabelParts();

    const engine::ui::Text* partsOf_ = nullptr;
    engine::ui::RectTransform* labelRect_ = nullptr;
    const engine::ui::Canvas* labelCanvas_ = nullptr;
    engine::ui::CanvasGroup* group_ = nullptr;
    engine::TweenSystem& Tweens();
    // The scene's tweens, found once: thousands of popups start and stop theirs in one frame.
    engine::TweenSystem* tweens_ = nullptr;
};
