#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Math.h"
#include "engine/render/Renderer.h"
#include "engine/ui/LabelTie.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class Camera;
}

namespace engine::ui {

// Collects the quads of the UI graphics of one frame in target pixels.
class UIDrawContext {
public:
    UIDrawContext(Renderer* renderer, const Camera* camera, float targetHeight,
                  std::vector<Quad>& out)
        : renderer_(renderer), camera_(camera), targetHeight_(targetHeight), quads_(out) {}

    // The renderer textures are made for; null when drawing is only counted.
    Renderer* renderer() const { return renderer_; }
    // Alpha of the canvas groups above the graphic being drawn.
    float groupAlpha = 1;
    // The rectangle of the graphic being drawn when the caller has it at hand (the UI system
    // found it laying the tree out); graphics look it up themselves otherwise.
    const RectTransform* rect = nullptr;
    // Pixels per local unit of the graphic being drawn (text rasterises at this scale).
    float PixelScale(const RectTransform& rt) const;

    // A quad covering `local` (a rectangle in the transform's local space) with a texture
    // region; rotation about z follows the transform.
    void AddQuad(const RectTransform& rt, const Rect& local, TextureId texture, const RectI& source,
                 Color tint);
    std::vector<Quad>& quads() { return quads_; }
    // The camera the following graphics are seen through (null: world units are pixels).
    void SetCamera(const Camera* camera) { camera_ = camera; }

private:
    Vec2 ToTarget(const Vec3& world) const;

    Renderer* renderer_;
    const Camera* camera_;
    float targetHeight_;
    std::vector<Quad>& quads_;
};

// Something the UI draws inside a rectangle: its colour, and whether pointers hit it.
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // The rectangle to draw in: the context's when it has one, else rectTransform().
    const RectTransform* DrawRect(const UIDrawContext& ctx) const {
        return ctx.rect ? ctx.rect : rectTransform();
    }
    // Adds the graphic's quads; the colour passed down already holds tint and group alpha.
    virtual void Populate(UIDrawContext& ctx) = 0;
    // Whether a local point of the rectangle hits the graphic (the whole rectangle by default).
    virtual bool HitTest(Vec2 localPoint) const;

    // Multiplied with `color` while drawing (buttons show pressed and disabled looks with it).
    Color tint = Color::White();
    // color x tint x group alpha.
    Color DrawColor(const UIDrawContext& ctx) const;

    void OnEnable() override { labelTie_.Enabled(*this); }

    static void Reflect(Fields<Graphic>& f);

private:
    friend class Canvas;
    friend class UISystem;
    detail::LabelTie labelTie_;
};

}  // namespace engine::ui
