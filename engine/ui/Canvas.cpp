/*
 * Sizes and places canvases over the screen, and keeps the links between a canvas and the parts of
 * a single-label tree. Fit derives a scale factor from the screen and the scaler, writes the
 * rectangle in canvas units, then places the transform as an overlay or in front of a camera. An
 * overlay remembers its last fit and returns early while nothing differs. The label links run both
 * ways: the canvas holds raw pointers to the parts, and each part's tie points back so that its
 * destruction clears them.
 */
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace engine::ui {

ENGINE_REGISTER_COMPONENT(Canvas, "Canvas");
ENGINE_REGISTER_COMPONENT(CanvasScaler, "CanvasScaler");
ENGINE_REGISTER_COMPONENT(CanvasGroup, "CanvasGroup");

namespace detail {

// The canvas forgets the whole label, not just the dying part, so its raw pointer to that part
// does not outlive it.
LabelTie::~LabelTie() {
    if (canvas_) canvas_->DropLabel();
}

// A tied part is already known to its canvas, so only an untied one is reported; without a UI
// system nothing happens.
void LabelTie::Enabled(Component& part) const {
    if (canvas_) return;
    if (auto* ui = part.sceneObject().scene().FindSystem<UISystem>())
        ui->PartEnabled(part.sceneObject());
}

}  // namespace detail

Canvas::~Canvas() {
    DropLabel();
}

// The rectangle, the label's rectangle and the text must be non-null; the scaler and the group may
// be null.
void Canvas::TieLabel(const detail::CanvasLabel& parts) {
    // A part tied to another canvas (moved here from its tree) unties that canvas first.
    auto tie = [&](detail::LabelTie& t) {
        // The other canvas clears only ties that still point to it, so parts already taken over in
        // this call keep their new owner.
        if (t.canvas_ && t.canvas_ != this) t.canvas_->DropLabel();
        t.canvas_ = this;
    };
    label_ = parts;
    label_.state = detail::CanvasLabel::State::Label;
    tie(label_.rect->labelTie_);
    if (label_.scaler) tie(label_.scaler->labelTie_);
    if (label_.group) tie(label_.group->labelTie_);
    tie(label_.labelRect->labelTie_);
    tie(label_.text->labelTie_);
}

void Canvas::DropLabel() {
    detail::CanvasLabel& l = label_;
    auto untie = [&](detail::LabelTie& t) {
        if (t.canvas_ == this) t.canvas_ = nullptr;
    };
    if (l.state == detail::CanvasLabel::State::Label) {
        untie(l.rect->labelTie_);
        if (l.scaler) untie(l.scaler->labelTie_);
        if (l.group) untie(l.group->labelTie_);
        untie(l.labelRect->labelTie_);
        untie(l.text->labelTie_);
    }
    // Puts the state back to Unknown, from General as well as from Label.
    l = {};
}

const Camera* Canvas::eventCamera() const {
    if (renderMode != RenderMode::ScreenSpaceCamera) return nullptr;
    return worldCamera.get();
}

void Canvas::OnCreate() {
    if (!GetComponent<RectTransform>()) sceneObject().AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    sceneObject().scene().GetSystem<UISystem>().Add(*this);
}

void Canvas::OnDisable() {
    if (auto* ui = sceneObject().scene().FindSystem<UISystem>()) ui->Remove(*this);
}

// The walk starts at the parent, and a disabled canvas above does not count.
bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = t->sceneObject().GetComponent<Canvas>(); c && c->enabled()) return false;
    return true;
}

namespace {

// Sets the world scale through the parent's scale.
void SetWorldScale(Transform& t, float s) {
    Vec3 parent{1, 1, 1};
    if (t.parent()) parent = t.parent()->lossyScale();
    // A parent axis scaled to nearly zero counts as 1, which avoids dividing by zero. With a
    // parent x scale of 2 and s of 0.5, the local x scale is 0.25.
    auto safe = [](float v) { return std::fabs(v) < 1e-12f ? 1.0f : v; };
    t.SetLocalScale({s / safe(parent.x), s / safe(parent.y), 1 / safe(parent.z)});
}

// Places an overlay at a world point with no rotation and a uniform world scale (z 1) through
// a parent that is unrotated: its matrix is then diagonal, and the local values are divisions
// per axis instead of the general inverse. False when the parent is rotated or flat.
bool PlaceUnderUnrotated(Transform& t, const Vec3& at, float scale) {
    const Transform* parent = t.parent();
    if (!parent) return false;
    const glm::mat4& m = parent->localToWorldMatrix();
    const Quat r = parent->rotation();
    if (r.w != 1.0f || r.x != 0.0f || r.y != 0.0f || r.z != 0.0f) return false;
    // The divisions below would ignore skew, so the off-axis terms must be exactly zero too;
    // otherwise the caller takes the general path.
    if (m[0][1] != 0 || m[0][2] != 0 || m[1][0] != 0 || m[1][2] != 0 || m[2][0] != 0 ||
        m[2][1] != 0)
        return false;
    const Vec3 s{m[0][0], m[1][1], m[2][2]};
    if (std::fabs(s.x) < 1e-12f || std::fabs(s.y) < 1e-12f || std::fabs(s.z) < 1e-12f) return false;
    // Under a parent that only moved (a popup over a walking character) only the position
    // changes; the others are left unwritten.
    const Quat none(1, 0, 0, 0);
    if (t.localRotation() != none) t.SetLocalRotation(none);
    // Column 3 of the matrix is the parent's translation. With the parent at x 100 and scaled by
    // 2, a target x of 960 gives a local x of (960 - 100) / 2 = 430.
    t.SetLocalPosition({(at.x - m[3][0]) / s.x, (at.y - m[3][1]) / s.y, (at.z - m[3][2]) / s.z});
    const Vec3 local{scale / s.x, scale / s.y, 1 / s.z};
    if (t.localScale() != local) t.SetLocalScale(local);
    return true;
}

}  // namespace

void Canvas::FitToScreen() {
    Fit(GetComponent<CanvasScaler>(), GetComponent<RectTransform>());
}

// The given scaler may be null or disabled, which means a scale of 1.
RectTransform* Canvas::Fit(const CanvasScaler* scaler, RectTransform* rt) {
    const Camera* camera = eventCamera();
    const Vec2 screen = camera ? Vec2(camera->pixelWidth(), camera->pixelHeight())
                               : Vec2(Screen::width(), Screen::height());
    const float scale = scaler && scaler->enabled() ? scaler->ScaleFactorFor(screen) : 1.0f;
    if (!rt) rt = sceneObject().AddComponent<RectTransform>();
    // For example, a 1280x720 screen with a 1920x1080 reference in Expand mode gives a scale of
    // 2/3, so the size is 1920x1080 units and the rectangle starts at (-960, -540).
    const Vec2 size = screen / scale;
    const Rect whole{-size.x / 2, -size.y / 2, size.x, size.y};
    Transform& t = transform();
    // An overlay fitted to this screen and scale, whose rectangle and placement nobody has
    // touched since, is fitted already; writing it again would move its whole tree.
    if (!camera && fitted_ == rt && fitVersion_ == t.worldVersion() && screen == screenSize_ &&
        scale == scaleFactor_ && !rt->hasWritten_ && rt->anchorMin == Vec2(0, 0) &&
        rt->anchorMax == Vec2(0, 0) && rt->pivot == Vec2(0.5f, 0.5f) && rt->sizeDelta == size &&
        rt->anchoredPosition == Vec2(0, 0) && rt->rect_ == whole && rt->parentRect_ == whole)
        return rt;
    screenSize_ = screen;
    scaleFactor_ = scale;
    // Set again only on the overlay path. A camera canvas leaves it null, so each call places it
    // afresh and it follows a camera that moves or zooms.
    fitted_ = nullptr;
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0.5f, 0.5f};
    rt->sizeDelta = size;
    rt->anchoredPosition = {0, 0};
    rt->rect_ = whole;
    rt->parentRect_ = rt->rect_;
    rt->hasWritten_ = false;

    if (!camera) {
        const Vec3 centre{screenSize_.x / 2, screenSize_.y / 2, 0};
        if (!PlaceUnderUnrotated(t, centre, scaleFactor_)) {
            t.SetRotation(Quat(1, 0, 0, 0));
            t.SetPosition(centre);
            SetWorldScale(t, scaleFactor_);
        }
        // Read once so that any later move, here or above, shows in the version.
        t.localToWorldMatrix();
        // The version is taken after the last write, so the fit's own changes do not count as
        // someone else's.
        fitted_ = rt;
        fitVersion_ = t.worldVersion();
        return rt;
    }
    const Transform& view = camera->transform();
    // orthographicSize is half the visible height in world units: a size of 5 on a screen 1080
    // pixels high gives 10 / 1080, about 0.0093 units per pixel. Multiplied by the scale factor,
    // it becomes world units per canvas unit.
    const float unitsPerPixel = 2 * camera->orthographicSize / screenSize_.y;
    t.SetRotation(view.rotation());
    t.SetPosition(view.position() - view.forward() * planeDistance);
    SetWorldScale(t, scaleFactor_ * unitsPerPixel);
    return rt;
}

// The result must stay above zero, because Fit divides the screen size by it; hence the fallback
// to 1 for a scale factor or size that is not positive.
float CanvasScaler::ScaleFactorFor(Vec2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return 1.0f;
    const float wide = screen.x / referenceResolution.x;
    const float high = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::fmin(wide, high);
        case ScreenMatchMode::Shrink:
            return std::fmax(wide, high);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    // Blending logarithms makes opposite ratios cancel: a width ratio of 2 and a height ratio of
    // 0.5 at a match of 0.5 give 1, where a plain average gives 1.25. The clamp keeps the result
    // between the two ratios.
    const float m = std::fmin(1.0f, std::fmax(0.0f, matchWidthOrHeight));
    return std::exp2(std::log2(wide) * (1 - m) + std::log2(high) * m);
}

// Lists the settings only; the scale factor, screen size and fit record are worked out by Fit.
void Canvas::Reflect(Fields<Canvas>& f) {
    f.Field("renderMode", &Canvas::renderMode)
        .Field("worldCamera", &Canvas::worldCamera)
        .Field("planeDistance", &Canvas::planeDistance)
        .Field("sortingOrder", &Canvas::sortingOrder);
}

void CanvasScaler::Reflect(Fields<CanvasScaler>& f) {
    f.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

void CanvasGroup::Reflect(Fields<CanvasGroup>& f) {
    f.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

}  // namespace engine::ui
