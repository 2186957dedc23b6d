#include "engine/ui/UISystem.h"

#include <algorithm>

#include "engine/core/Guard.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine::ui {

UISystem::UISystem(Scene& scene) : scene_(scene) {
    // The UI draws after every camera, on the screen.
    overlay_ = scene.GetSystem<RenderSystem>().AddOverlay([this](Renderer& r) { Draw(r); }, 100);
}

UISystem::~UISystem() {
    if (auto* render = scene_.FindSystem<RenderSystem>()) render->RemoveOverlay(overlay_);
}

void UISystem::Add(Canvas& canvas) {
    if (canvas.inSystem_) return;
    canvas.inSystem_ = true;
    canvas.enableOrder_ = nextEnable_++;
    canvases_.push_back(&canvas);
    canvasesChanged_ = true;
}

void UISystem::Remove(Canvas& canvas) {
    if (!canvas.inSystem_) return;
    canvas.inSystem_ = false;
    // The newest canvases (damage popups) come and go most; they sit near the back.
    auto it = std::find(canvases_.rbegin(), canvases_.rend(), &canvas);
    if (it != canvases_.rend()) canvases_.erase(std::next(it).base());
    nodes_.clear();
    canvasesChanged_ = true;
}

bool UISystem::layoutStale() const {
    return !drawnLayout_ || canvasesChanged_ || builtWidth_ != Screen::width() ||
           builtHeight_ != Screen::height();
}

void UISystem::FindParts(const SceneObject& o, Parts& parts) {
    scratch_.clear();
    // The same answers as GetComponent / GetComponents: the first live one of each in
    // component order, and every live graphic.
    for (const auto& owned : o.components()) {
        Component* c = owned.get();
        if (c->destroyPending()) continue;
        if (!parts.rect) parts.rect = c->As<RectTransform>();
        if (!parts.group) parts.group = c->As<CanvasGroup>();
        if (!parts.scaler) parts.scaler = c->As<CanvasScaler>();
        if (c->enabled())
            if (Graphic* g = c->As<Graphic>()) scratch_.push_back(g);
    }
}

void UISystem::Rebuild() {
    nodes_.clear();
    // Code may change the UI after a pass of its own; only drawing ends the frame's changes.
    drawnLayout_ = false;
    canvasesChanged_ = false;
    builtWidth_ = Screen::width();
    builtHeight_ = Screen::height();
    // Enable orders are unique, so a plain sort is stable here and needs no buffer each frame;
    // most frames the order holds already.
    auto drawsBefore = [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->enableOrder_ < b->enableOrder_;
    };
    if (!std::is_sorted(canvases_.begin(), canvases_.end(), drawsBefore))
        std::sort(canvases_.begin(), canvases_.end(), drawsBefore);
    // A canvas is a root when no ancestor holds an enabled canvas; an active canvas's
    // ancestors are active, so those are the enabled canvases of this list, looked up by
    // object instead of asking every ancestor's components.
    holders_.clear();
    for (const Canvas* c : canvases_)
        if (c->enabled()) holders_.push_back(&c->sceneObject());
    std::sort(holders_.begin(), holders_.end());
    auto isRoot = [this](const Canvas& c) {
        for (const Transform* t = c.transform().parent(); t; t = t->parent())
            if (std::binary_search(holders_.begin(), holders_.end(), &t->sceneObject()))
                return false;
        return true;
    };
    for (Canvas* c : canvases_)
        if (c->isActiveAndEnabled() && isRoot(*c)) Collect(*c);
}

void UISystem::Collect(Canvas& canvas) {
    Parts parts;
    FindParts(canvas.sceneObject(), parts);
    parts.rect = canvas.Fit(parts.scaler, parts.rect);
    Visit(canvas.transform(), canvas, nullptr, 1, true, &parts);
}

void UISystem::Visit(Transform& t, const Canvas& canvas, const Rect* parentRect, float alpha,
                     bool raycasts, const Parts* found) {
    SceneObject& o = t.sceneObject();
    if (!o.activeInHierarchy()) return;
    Parts parts;
    if (found)
        parts = *found;
    else
        FindParts(o, parts);
    RectTransform* rt = parts.rect;
    if (rt && parentRect) rt->Layout(*parentRect);
    if (CanvasGroup* g = parts.group; g && g->enabled()) {
        alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
        raycasts = g->ignoreParentGroups ? g->blocksRaycasts : raycasts && g->blocksRaycasts;
    }
    for (Graphic* graphic : scratch_) nodes_.push_back({graphic, &canvas, rt, alpha, raycasts});
    static const Rect kNone;
    const Rect* childRect = rt ? &rt->rect() : &kNone;
    for (size_t i = 0; i < t.childCount(); ++i)
        Visit(*t.GetChild(i), canvas, childRect, alpha, raycasts);
}

void UISystem::Raycast(Vec2 screenPoint, std::vector<Hit>& out) {
    out.clear();
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        Graphic* g = it->graphic;
        if (!it->raycast || !g->raycastTarget || !g->isActiveAndEnabled()) continue;
        const RectTransform* rt = it->rect;
        if (!rt) continue;
        Vec2 local;
        if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(
                *rt, screenPoint, it->canvas->eventCamera(), local))
            continue;
        if (rt->rect().Contains(local) && g->HitTest(local)) out.push_back({g, it->canvas, local});
    }
}

void UISystem::Draw(Renderer& renderer) {
    Rebuild();
    drawnLayout_ = true;
    const float height = static_cast<float>(renderer.OutputSize().y);
    quads_.clear();
    UIDrawContext ctx(&renderer, nullptr, height, quads_);
    for (const Node& n : nodes_) {
        if (n.alpha <= 0) continue;
        ctx.SetCamera(n.canvas->eventCamera());
        ctx.groupAlpha = n.alpha;
        ctx.rect = n.rect;
        Guard("UI draw", [&] { n.graphic->Populate(ctx); });
    }
    lastQuads_ = quads_.size();
    if (!quads_.empty()) renderer.DrawBatch(quads_.data(), quads_.size(), BlendMode::Blend);
}

}  // namespace engine::ui
