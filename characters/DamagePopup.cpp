/*
 * Shows one number per use of a pooled popup. ShowDamage ends the old tweens, sets colour and
 * text, then starts a fade on the label and a rise on the popup's own transform. The late update
 * projects that moving transform onto the label's canvas each frame, and the end of the rise hands
 * the object back to the pool.
 */
#include "characters/DamagePopup.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/GlobalSetting.h"
#include "core/ObjectPool.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

ENGINE_REGISTER_COMPONENT(DamagePopup, "DamagePopup");

void DamagePopup::Reflect(engine::Fields<DamagePopup>& f) {
    f.Field("moveYDistance", &DamagePopup::moveYDistance)
        .Field("duration", &DamagePopup::duration)
        .Field("damageText", &DamagePopup::damageText);
}

void DamagePopup::OnCreate() {
    if (!damageText) damageText = GetComponentInChildren<engine::ui::Text>(true);
    group_ = GetComponentInChildren<engine::ui::CanvasGroup>(true);
}

engine::TweenSystem& DamagePopup::Tweens() {
    if (!tweens_) tweens_ = &sceneObject().scene().GetSystem<engine::TweenSystem>();
    return *tweens_;
}

void DamagePopup::FindLabelParts() {
    // The cache is keyed by the label pointer, so assigning another damageText triggers a new
    // search, while a label without a canvas is not searched for again every frame.
    if (partsOf_ == damageText) return;
    partsOf_ = damageText;
    labelRect_ = damageText ? damageText->GetComponent<engine::ui::RectTransform>() : nullptr;
    labelCanvas_ = damageText ? damageText->GetComponentInParent<engine::ui::Canvas>() : nullptr;
}

void DamagePopup::EndPreviousUse() {
    // What Tweens::Kill finds for a transform and for a component, without looking the
    // system and the kind of object up per call.
    const void* label = damageText ? static_cast<const engine::Object*>(damageText) : nullptr;
    // The cast to engine::Object comes before the conversion to void*, because a void pointer
    // keeps only an address and a base part may lie at a different one than the whole object.
    const void* group = group_ ? static_cast<const engine::Object*>(group_) : nullptr;
    Tweens().Kill({&transform(), label, group});
}

void DamagePopup::ShowDamage(float damageAmount) {
    EndPreviousUse();
    if (!damageText) return;
    engine::Color color{1, 0, 0, 1};
    // The sign only selects the colour: -12.7 shows a green 12, and 12.7 a red 12.
    if (damageAmount < 0) {
        color = {0, 1, 0, 1};
        damageAmount = -damageAmount;
    }
    damageText->color = color;
    // Written in place: the label's string keeps its buffer from one use to the next.
    char digits[24];
    const auto written = fmt::format_to_n(digits, sizeof digits, "{}",
                                          static_cast<long long>(std::trunc(damageAmount)));
    // format_to_n writes no terminator and reports the full length even when it had to cut, so the
    // length is capped at the buffer.
    damageText->text.assign(digits, std::min(written.size, sizeof digits));
    MoveAndFade();
}

void DamagePopup::MoveAndFade() {
    engine::ui::Text* label = damageText;
    // The fade starts from the label's present alpha, so the colour has to be set beforehand.
    // InExpo keeps the number readable for most of the time and drops it near the end.
    Tweens().Float(*label, label->color.a, 0, duration).SetEase(engine::Ease::InExpo);
    engine::SceneObject* self = &sceneObject();
    Tweens()
        .MoveY(transform(), transform().position().y + moveYDistance, duration)
        .SetEase(engine::Ease::OutQuad)
        .OnComplete([self] { Common::ObjectPool::Instance()->CollectObject(self); });
    // Places the label at once instead of leaving it at the spot of its previous use until the
    // next late update.
    OnLateUpdate();
}

void DamagePopup::OnLateUpdate() {
    if (!damageText) return;
    const engine::Camera* camera = GlobalSetting::Instance()->MainCamera;
    FindLabelParts();
    engine::ui::RectTransform* rect = labelRect_;
    const engine::ui::Canvas* canvas = labelCanvas_;
    if (!camera || !rect || !canvas) return;
    const engine::Vec3 screen = camera->WorldToScreenPoint(transform().position());
    // A screen x of 960 on a canvas scaled by 2 becomes 480 units; a scale of zero falls back to 1
    // to avoid dividing by it.
    const float scale = canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1;
    // The label is anchored at the canvas's bottom-left, so its position is the screen point
    // in canvas units.
    rect->anchorMin = rect->anchorMax = {0, 0};
    rect->anchoredPosition = {screen.x / scale, screen.y / scale};
}
