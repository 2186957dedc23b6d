#include "engine/ui/UISystem.h"

#include <algorithm>

#include "engine/core/Guard.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/CanvasGroup.h"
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
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) != canvases_.end()) return;
    canvas.enableOrder_ = nextEnable_++;
    canvases_.push_back(&canvas);
}

void UISystem::Remove(Canvas& canvas) {
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), &canvas), canvases_.end());
    nodes_.clear();
}

void UISystem::Rebuild() {
    nodes_.clear();
    // Enable orders are unique, so a plain sort is stable here and needs no buffer each frame.
    std::sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->enableOrder_ < b->enableOrder_;
    });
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
    canvas.FitToScreen();
    Visit(canvas.transform(), canvas, nullptr, 1, true);
}

void UISystem::Visit(Transform& t, const Canvas& canvas, const Rect* parentRect, float alpha,
                     bool raycasts) {
    SceneObject& o = t.sceneObject();
    if (!o.activeInHierarchy()) return;
    RectTransform* rt = o.GetComponent<RectTransform>();
    if (rt && parentRect) rt->Layout(*parentRect);
    if (auto* g = o.GetComponent<CanvasGroup>(); g && g->enabled()) {
        alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
        raycasts = g->ignoreParentGroups ? g->blocksRaycasts : raycasts && g->blocksRaycasts;
    }
    scratch_.clear();
    o.GetComponents<Graphic>(scratch_);
    for (Graphic* graphic : scratch_)
        if (graphic->enabled()) nodes_.push_back({graphic, &canvas, alpha, raycasts});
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
        const RectTransform* rt = g->rectTransform();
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
    const float height = static_cast<float>(renderer.OutputSize().y);
    quads_.clear();
    UIDrawContext ctx(&renderer, nullptr, height, quads_);
    for (const Node& n : nodes_) {
        if (n.alpha <= 0) continue;
        ctx.SetCamera(n.canvas->eventCamera());
        ctx.groupAlpha = n.alpha;
        Guard("UI draw", [&] { n.graphic->Populate(ctx); });
    }
    lastQuads_ = quads_.size();
    if (!quads_.empty()) renderer.DrawBatch(quads_.data(), quads_.size(), BlendMode::Blend);
}

}  // namespace engine::ui
