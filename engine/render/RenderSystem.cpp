/*
 * Turns a scene's registered cameras, sprites, tile maps and lights into batches of quads for one
 * renderer. Sprites sit in slots, and a separate index list holds their drawing order;
 * RefreshSprites reads them into compact arrays that the cameras then cull from. For a camera,
 * tiles and sprites are collected, merged by key and sequence, and batched by texture; a base
 * camera then applies its light map and draws its overlay cameras on top. Components are held by
 * raw pointer, so they must be removed before they are destroyed.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Prefetch.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TilemapRenderer.h"
#include "engine/tilemap/Tilemap.h"

namespace engine {
namespace {

constexpr int kLightTextureSize = 64;

// White with alpha falling smoothly from 1 at the centre to 0 at the rim.
Image MakeLightImage() {
    Image image;
    image.width = image.height = kLightTextureSize;
    image.rgba.resize(static_cast<size_t>(kLightTextureSize * kLightTextureSize) * 4);
    const float half = kLightTextureSize * 0.5f;
    for (int y = 0; y < kLightTextureSize; ++y) {
        for (int x = 0; x < kLightTextureSize; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - half) / half;
            const float dy = (static_cast<float>(y) + 0.5f - half) / half;
            // Clamping the squared distance at the rim gives the corners alpha 0 instead of
            // letting the curve rise again. Half way out d2 is 0.25, a is 0.5625 and the stored
            // alpha is 143.
            const float d2 = std::min(1.0f, dx * dx + dy * dy);
            const float a = (1 - d2) * (1 - d2);
            uint8_t* p = &image.rgba[static_cast<size_t>(y * kLightTextureSize + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(a * 255.0f + 0.5f);
        }
    }
    return image;
}

bool Overlaps(float minX, float minY, float maxX, float maxY, float vMinX, float vMinY, float vMaxX,
              float vMaxY) {
    // Boxes that merely touch count as overlapping.
    return maxX >= vMinX && minX <= vMaxX && maxY >= vMinY && minY <= vMaxY;
}

Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

bool InMask(LayerMask mask, int layer) {
    // The layer is reduced to 0..31 before the shift, since shifting a 32-bit value by 32 or more
    // is undefined; layer 33 therefore shares the bit of layer 1.
    return (mask & (1u << (static_cast<uint32_t>(layer) & 31u))) != 0;
}

bool IsIdentity(const Quat& q) {
    // The comparison is exact: a rotation that is merely close to the identity takes the general
    // path, which gives the right result at more cost.
    return q.w == 1 && q.x == 0 && q.y == 0 && q.z == 0;
}

// Rotation about z in degrees, counter-clockwise, of a world rotation that is not the identity.
float RotationZ(const Quat& q) {
    // The angle is that of the rotated x axis in the xy plane. The early return yields an exact 0,
    // for instance for a turn about x alone, and ReadSprites tests for that 0 to choose the tight
    // cull box.
    const Vec3 right = q * Vec3{1, 0, 0};
    if (right.y == 0 && right.x >= 0) return 0;
    return std::atan2(right.y, right.x) * 57.2957795f;
}

constexpr size_t kReadAhead = 12;

// A sorting layer name of up to 7 letters packed with its length into one word, so a frame
// checks a renderer's layer name against the one its key was made with in one comparison;
// longer names take kLongLayerName and are checked by the renderer's own key cache.
constexpr uint64_t kLongLayerName = ~uint64_t{0};
uint64_t LayerNameWord(const std::string& name) {
    const size_t n = name.size();
    if (n > 7) return kLongLayerName;
    // Every string has room for 15 letters at least, so its first 8 bytes are its own; those
    // past the name are masked off.
    uint64_t word = 0;
    std::memcpy(&word, name.data(), sizeof word);
    const uint16_t probe = 1;
    uint8_t first = 0;
    std::memcpy(&first, &probe, 1);
    if (first == 1) {
        // With 3 letters the shift is 40 and the mask 0xFFFFFF keeps the low three bytes. The
        // empty name is handled apart because a shift by 64 is undefined.
        word &= n == 0 ? 0 : ~uint64_t{0} >> (64 - 8 * n);
    } else {
        word = 0;
        std::memcpy(&word, name.data(), n);
    }
    // On a little-endian machine "ab" becomes 0x0200000000006261, with the length in the top byte.
    return word | (static_cast<uint64_t>(n) << 56);
}

uint32_t LayerBit(int layer) {
    return 1u << (static_cast<uint32_t>(layer) & 31u);
}

bool DrawsBefore(uint64_t keyA, uint64_t seqA, uint64_t keyB, uint64_t seqB) {
    // The sequence decides between equal keys, which keeps the drawing order the same from frame
    // to frame although std::sort is not stable.
    return keyA != keyB ? keyA < keyB : seqA < seqB;
}

}  // namespace

RenderSystem::RenderSystem(Scene& scene) : scene_(scene) {}
RenderSystem::~RenderSystem() = default;

void RenderSystem::SetRenderer(Renderer* renderer) {
    renderer_ = renderer;
}

uint64_t RenderSystem::AddOverlay(std::function<void(Renderer&)> draw, int order) {
    Overlay o;
    o.id = nextOverlay_++;
    const uint64_t id = o.id;
    o.order = order;
    // The function is shared so that OnRender can hold on to it while it runs, even if the
    // callback changes the overlay list.
    o.draw = std::make_shared<const std::function<void(Renderer&)>>(std::move(draw));
    // upper_bound places the new overlay after those of equal order, so they run in the order they
    // were added.
    auto at = std::upper_bound(overlays_.begin(), overlays_.end(), order,
                               [](int value, const Overlay& e) { return value < e.order; });
    overlays_.insert(at, std::move(o));
    return id;
}

void RenderSystem::RemoveOverlay(uint64_t id) {
    overlays_.erase(std::remove_if(overlays_.begin(), overlays_.end(),
                                   [id](const Overlay& o) { return o.id == id; }),
                    overlays_.end());
}

template <class T>
void RenderSystem::AddTo(std::vector<T*>& list, T& item) {
    // Adding an item that is already listed changes nothing.
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}

template <class T>
void RenderSystem::RemoveFrom(std::vector<T*>& list, T& item) {
    // The last item fills the gap, so the list's own order is not kept. Nothing may rely on it:
    // base cameras are sorted each frame and tile maps are sorted through their quad runs.
    auto it = std::find(list.begin(), list.end(), &item);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

void RenderSystem::Add(Camera& c) {
    AddTo(cameras_, c);
}
void RenderSystem::Remove(Camera& c) {
    RemoveFrom(cameras_, c);
}

void RenderSystem::Add(SpriteRenderer& s) {
    // The slot must name this renderer as well, so an index that is out of range or belongs to
    // another renderer is not taken for a registration.
    if (s.renderSlot_ < slots_.size() && slots_[s.renderSlot_].renderer == &s) return;
    uint32_t slot;
    // Freed slots are reused first. The slots, sequences and removal bytes are parallel arrays
    // under one index, so a new slot extends them together.
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
        sequences_.emplace_back();
        removed_.push_back(0);
    }
    SpriteSlot& to = slots_[slot];
    // The reset clears what a previous holder of the slot left behind, such as its cached
    // placement and its link to a light.
    to = SpriteSlot{};
    to.renderer = &s;
    to.transform = &s.transform();
    to.key = s.sortKey();
    // Tile maps shift their sequence by the same 32 bits when they enter the sort, so the two
    // kinds compare directly.
    sequences_[slot] = s.sequence() << 32;
    to.layerName = LayerNameWord(s.sortingLayerName);
    to.layerBit = LayerBit(s.sceneObject().layer());
    s.renderSlot_ = slot;
    // The slot enters the drawing order at the next RefreshSprites, which merges the waiting ones
    // in together.
    added_.push_back(slot);
    // This count tells ReadLights that a light's object may have gained a sprite since the light
    // last looked for one.
    ++spriteRegistrations_;
    drawablesStale_ = true;
}

void RenderSystem::Remove(SpriteRenderer& s) {
    if (s.renderSlot_ >= slots_.size() || slots_[s.renderSlot_].renderer != &s) return;
    // The slot stays listed until the next read drops it, so it is not handed out before then.
    slots_[s.renderSlot_].renderer = nullptr;
    // The byte lets the next refresh filter its lists without reading slots; the dead list says
    // which bytes to clear and which slots to free afterwards.
    removed_[s.renderSlot_] = 1;
    dead_.push_back(s.renderSlot_);
    s.renderSlot_ = kNoSlot;
    drawablesStale_ = true;
}

void RenderSystem::Add(Light2D& l) {
    if (l.renderSlot_ < lights_.size() && lights_[l.renderSlot_].light == &l) return;
    l.renderSlot_ = static_cast<uint32_t>(lights_.size());
    lights_.push_back({&l, &l.transform()});
    // Places run parallel to the lights and must grow, shrink and move with them.
    lightPlaces_.emplace_back();
    LinkLight(l.renderSlot_);
    lightsStale_ = true;
}

void RenderSystem::Remove(Light2D& l) {
    const uint32_t slot = l.renderSlot_;
    if (slot >= lights_.size() || lights_[slot].light != &l) return;
    UnlinkLight(slot);
    const auto last = static_cast<uint32_t>(lights_.size() - 1);
    // The last light moves into the gap, so what refers to it by index has to follow. Removing
    // light 0 of three moves light 2 to index 0, and both its renderSlot_ and the light index in
    // its sprite's slot change from 2 to 0.
    if (slot != last) {
        const uint32_t sprite = lights_[last].sprite;
        // The link is checked from both ends, because the sprite's slot may by now serve another
        // renderer or another light.
        const bool linked = sprite < slots_.size() && slots_[sprite].light == last;
        lights_[slot] = lights_[last];
        // The removed light's last position is forgotten, so the light moved here is placed from
        // its own transform until a sprite read places it again.
        lightPlaces_[slot] = {};
        lights_[slot].light->renderSlot_ = slot;
        if (linked) slots_[sprite].light = slot;
    }
    lights_.pop_back();
    lightPlaces_.pop_back();
    l.renderSlot_ = kNoSlot;
    lightsStale_ = true;
}

void RenderSystem::UnlinkLight(uint32_t light) {
    LightSlot& slot = lights_[light];
    // The sprite's end of the link is cleared only if it still points back at this light;
    // otherwise it belongs to another one.
    if (slot.sprite < slots_.size() && slots_[slot.sprite].light == light)
        slots_[slot.sprite].light = kNoSlot;
    slot.sprite = kNoSlot;
}

void RenderSystem::LinkLight(uint32_t light) {
    UnlinkLight(light);
    LightSlot& slot = lights_[light];
    // Recorded before the search, so a light without a sprite is not searched again until another
    // sprite registers.
    slot.linkedAt = spriteRegistrations_;
    const SpriteRenderer* s = slot.light->GetComponent<SpriteRenderer>();
    // A sprite renderer that is not registered is not read, so it could not supply a position; the
    // light stays unlinked and uses its own transform.
    if (!s || s->renderSlot_ >= slots_.size() || slots_[s->renderSlot_].renderer != s) return;
    slot.sprite = s->renderSlot_;
    // If two lights share one object, the one linked last gets the position from the sprite and
    // the other is placed from its transform.
    slots_[slot.sprite].light = light;
}

void RenderSystem::Add(TilemapRenderer& t) {
    AddTo(tilemaps_, t);
}
void RenderSystem::Remove(TilemapRenderer& t) {
    RemoveFrom(tilemaps_, t);
}

void RenderSystem::OnRender() {
    if (!renderer_) return;
    renderer_->BeginFrame();
    // Light maps are stamped with this number when used, which is how DropUnusedLightMaps tells
    // the ones this frame needed.
    ++frame_;
    lastQuads_ = 0;
    // Target 0 is selected before asking for the size, so that a texture left as target does not
    // pass its size to Screen.
    renderer_->SetTarget(0);
    renderer_->SetClip({});
    const Vec2i screen = renderer_->OutputSize();
    Screen::SetSize(screen.x, screen.y);
    renderer_->Clear(Color::Black());

    bases_.clear();
    for (Camera* c : cameras_)
        if (c->renderType == CameraRenderType::Base) bases_.push_back(c);
    // Cameras that draw into textures come first, so cameras drawing to the screen can show this
    // frame's content. Within each group lower depths go first, and the sequence settles equal
    // depths.
    std::sort(bases_.begin(), bases_.end(), [](const Camera* a, const Camera* b) {
        const bool at = a->targetTexture != nullptr, bt = b->targetTexture != nullptr;
        if (at != bt) return at;
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->sequence() < b->sequence();
    });
    // The sprites are read once for the base cameras together; a frame without any skips the work.
    if (!bases_.empty()) RefreshSprites();
    for (Camera* c : bases_) DrawBase(*c);
    // This waits until the base cameras are done, since those of equal pixel size share a light
    // map.
    DropUnusedLightMaps();

    renderer_->SetTarget(0);
    renderer_->SetClip({});
    for (size_t i = 0; i < overlays_.size(); ++i) {
        // The copied handle keeps the function alive if the overlay removes itself while running,
        // and the index loop holds no iterator that a change to the list could invalidate.
        const auto draw = overlays_[i].draw;
        Guard("render overlay", [&] { (*draw)(*renderer_); });
    }
}

void RenderSystem::RenderCamera(Camera& camera) {
    if (!renderer_) return;
    // The call may come outside OnRender, after objects have moved, so the sprites are read again
    // whatever the stale flag says.
    RefreshSprites();
    DrawBase(camera);
}

void RenderSystem::DrawBase(Camera& camera) {
    TextureId target = 0;
    if (camera.targetTexture) {
        target = camera.targetTexture->Target(*renderer_);
        // Target 0 is the screen, so a texture that could not give a target must end the drawing
        // here, or its camera would paint over the screen.
        if (!target) return;
    }
    DrawCamera(camera, target, true);
}

RenderSystem::View RenderSystem::ViewOf(const Camera& camera, Vec2i pixels) {
    View v;
    const Vec3 c = camera.transform().position();
    // orthographicSize is half the visible height. A size of 5 on 1280 by 720 pixels gives h = 10,
    // w = 17.78 and 72 pixels per unit on both axes. The lower limits keep a zero size or zero
    // height from dividing by zero.
    const float h = std::max(1e-6f, 2 * camera.orthographicSize);
    const float w = h * static_cast<float>(pixels.x) / static_cast<float>(std::max(1, pixels.y));
    v.left = c.x - w * 0.5f;
    // The top edge is the reference because pixels run downwards: a world y becomes (top - y) *
    // scaleY.
    v.top = c.y + h * 0.5f;
    v.scaleX = static_cast<float>(pixels.x) / w;
    v.scaleY = static_cast<float>(pixels.y) / h;
    v.minX = v.left;
    v.maxX = v.left + w;
    v.maxY = v.top;
    v.minY = v.top - h;
    return v;
}

void RenderSystem::DrawCamera(Camera& camera, TextureId target, bool base) {
    // The target comes first, since OutputSize answers for the current one and the view is built
    // from that size.
    renderer_->SetTarget(target);
    renderer_->SetClip({});
    const Vec2i pixels = renderer_->OutputSize();
    if (pixels.x <= 0 || pixels.y <= 0) return;
    // Overlay cameras skip the clear, which would wipe out the picture they are drawn over.
    if (base && camera.clearFlags == CameraClearFlags::SolidColor)
        renderer_->Clear(camera.backgroundColor);
    const View view = ViewOf(camera, pixels);
    quads_.clear();
    quadTextures_.clear();
    sorted_.clear();
    // CollectSprites can return early without setting this count, and DrawSorted would then draw
    // with the previous camera's value.
    visibleCount_ = 0;
    // Tiles go in before sprites: DrawSorted finds the sprite quads by counting back from the end
    // of the list.
    CollectTiles(camera, view);
    CollectSprites(camera, view);
    DrawSorted(visibleCount_);
    // Overlay cameras end here, so they have no lighting pass and their own stacks are not
    // followed.
    if (!base) return;
    // The light map is multiplied in before the overlay cameras draw, so their pictures are not
    // darkened by it. Without a registered light the world keeps its full brightness.
    if (camera.lighting && !lights_.empty()) DrawLightMap(view, pixels, target);

    // Overlay cameras never reach this point, so one scratch list serves every base camera.
    stack_.clear();
    for (const Weak<Camera>& w : camera.cameraStack) {
        // An entry is skipped if its camera is gone, is the base itself, is not of the overlay
        // type or is disabled.
        Camera* o = w.get();
        if (!o || o == &camera || o->renderType != CameraRenderType::Overlay ||
            !o->isActiveAndEnabled())
            continue;
        stack_.push_back(o);
    }
    // Insertion keeps equal depths in stack order and, unlike stable_sort, needs no buffer.
    for (size_t i = 1; i < stack_.size(); ++i)
        for (size_t j = i; j > 0 && stack_[j]->depth < stack_[j - 1]->depth; --j)
            std::swap(stack_[j], stack_[j - 1]);
    for (Camera* o : stack_) DrawCamera(*o, target, false);
}

void RenderSystem::RefreshSprites() {
    drawablesStale_ = false;
    // Sprites may have moved the lights attached to them, so the lights are read again at the next
    // light map.
    lightsStale_ = true;
    if (!dead_.empty()) {
        // A byte per slot says which are gone, so the pass over the list reads no slot.
        auto dead = [this](uint32_t slot) { return removed_[slot] != 0; };
        // Dead slots leave both lists before they are freed. A slot handed out again while still
        // listed would put its new renderer into the order twice.
        order_.erase(std::remove_if(order_.begin(), order_.end(), dead), order_.end());
        added_.erase(std::remove_if(added_.begin(), added_.end(), dead), added_.end());
        for (uint32_t slot : dead_) removed_[slot] = 0;
        free_.insert(free_.end(), dead_.begin(), dead_.end());
        dead_.clear();
    }
    auto before = [this](uint32_t a, uint32_t b) {
        return DrawsBefore(slots_[a].key, sequences_[a], slots_[b].key, sequences_[b]);
    };
    if (!added_.empty()) {
        // New renderers are placed by a merge: the list stays sorted without sorting it again.
        for (uint32_t slot : added_) {
            SpriteSlot& added = slots_[slot];
            // Layer or order may have changed since Add, so the key is taken afresh before the new
            // slots are sorted by it.
            added.key = added.renderer->sortKey();
            added.layerName = LayerNameWord(added.renderer->sortingLayerName);
        }
        std::sort(added_.begin(), added_.end(), before);
        // Each one's place is searched for, and the list between places is copied whole: a
        // few new renderers read a few dozen slots, not every slot of the list.
        mergeScratch_.resize(order_.size() + added_.size());
        // With keys 10, 20, 40 in the list and 30, 50 new, this copies 10 and 20, places 30,
        // copies 40 and places 50. Since the new slots are sorted, each search can start where the
        // last one ended.
        auto out = mergeScratch_.begin();
        auto from = order_.begin();
        for (uint32_t slot : added_) {
            const auto at = std::lower_bound(from, order_.end(), slot, before);
            out = std::copy(from, at, out);
            *out++ = slot;
            from = at;
        }
        std::copy(from, order_.end(), out);
        // Swapping leaves the old list as the next merge's buffer, which saves an allocation.
        order_.swap(mergeScratch_);
        added_.clear();
    }
    if (ReadSprites()) return;
    // A layer or order changed: sort once and read again in the new order.
    std::sort(order_.begin(), order_.end(), before);
    // The first read filled the arrays in the old order, so they are filled again. The keys are
    // now up to date and the result needs no check.
    ReadSprites();
}

const RenderSystem::Placement& RenderSystem::Place(const Transform& t, Placement& cached,
                                                   bool withScale) {
    // The cached placement holds while the transform's world version stays the same. A NaN
    // position is not accepted as cached and is worked out again.
    if (cached.version == t.worldVersion() && !std::isnan(cached.x)) return cached;
    const glm::mat4& m = t.localToWorldMatrix();
    // Column 3 of a glm matrix holds the translation.
    cached.x = m[3][0];
    cached.y = m[3][1];
    // Without this flag scale and rotation keep their old values while the version moves on, so
    // one cache must be used with the same flag throughout: sprites pass true, lights false.
    if (withScale) {
        // Without rotation (most objects) the scale is the matrix diagonal, which is what the
        // general path yields for them, without undoing a rotation.
        const Quat rotationQ = t.rotation();
        const bool unrotated = IsIdentity(rotationQ);
        // The diagonal keeps its sign, so a mirrored object yields a negative scale, which
        // ReadSprites turns into a flip.
        const Vec3 scale = unrotated ? Vec3{m[0][0], m[1][1], m[2][2]} : t.lossyScale();
        cached.scaleX = scale.x;
        cached.scaleY = scale.y;
        cached.rotation = unrotated ? 0 : RotationZ(rotationQ);
    }
    cached.version = t.worldVersion();
    return cached;
}

// Fills the drawables and cull boxes in list order and returns whether that order still holds. On
// false the stored keys are up to date, but the caller has to sort and read again.
bool RenderSystem::ReadSprites() {
    drawableLayers_ = 0;
    bool inOrder = true;
    const size_t count = order_.size();
    // The arrays only grow here; drawableCount_ says how much of them belongs to this read.
    if (drawables_.size() < count) {
        drawables_.resize(count);
        cullBoxes_.resize(count);
    }
    // The number skips 0 when it wraps, so no read carries it. Lights compare it with the one
    // stored beside their place to see whether that place is from the latest read.
    if (++spriteRead_ == 0) spriteRead_ = 1;
    const uint32_t read = spriteRead_;
    // Object layers and the sorting layer list change rarely: the slots keep what they were
    // read with, and every slot reads them again after any change.
    const bool layersChanged = SceneObject::layerChanges() != layerChangesSeen_;
    const bool sortingLayersChanged = SortingLayers::version() != sortingLayersSeen_;
    // The new values are stored before the loop, so a second read after a sort does not repeat the
    // layer lookups.
    layerChangesSeen_ = SceneObject::layerChanges();
    sortingLayersSeen_ = SortingLayers::version();
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        // The slots are met in drawing order, not in their own: ask for them further ahead.
        // The renderers and transforms lie all over the heap: ask for those a few steps
        // ahead, once their slots are in.
        if (i + 2 * kReadAhead < count) Prefetch(&slots_[order_[i + 2 * kReadAhead]]);
        if (i + kReadAhead < count) {
            const SpriteSlot& ahead = slots_[order_[i + kReadAhead]];
            const SpriteRenderer& r = *ahead.renderer;
            Prefetch(&r.color);
            ahead.transform->PrefetchWorld();
        }
        // A sprite that moved is placed through its parent (an enemy's body under the enemy):
        // that one is asked for once the transform naming it has come in.
        if (i + kReadAhead / 2 < count) {
            const Transform* parent = slots_[order_[i + kReadAhead / 2]].transform->parent();
            if (parent) parent->PrefetchWorld();
        }
        const uint32_t index = order_[i];
        SpriteSlot& slot = slots_[index];
        SpriteRenderer& s = *slot.renderer;
        // The key stands while the layer name and the order it was made with do (the order is
        // the key's low half); otherwise the renderer works it out again.
        const uint64_t name = LayerNameWord(s.sortingLayerName);
        // Flipping the top bit makes signed orders compare correctly as unsigned: -1 becomes
        // 0x7FFFFFFF and 0 becomes 0x80000000, so -1 draws first.
        if (sortingLayersChanged || name != slot.layerName || name == kLongLayerName ||
            static_cast<uint32_t>(slot.key) !=
                (static_cast<uint32_t>(s.sortingOrder) ^ 0x80000000u)) {
            slot.layerName = name;
            const uint64_t key = s.sortKey();
            if (key != slot.key) {
                slot.key = key;
                // The loop goes on after a change, so that the keys are all current by the time
                // the caller sorts.
                inOrder = false;
            }
        }
        if (layersChanged) slot.layerBit = LayerBit(s.sceneObject().layer());
        const Sprite* sprite = s.sprite.get();
        // Sprites with nothing to show are dropped after their key and layer were updated, so they
        // are already in the right place when they reappear.
        if (!sprite || !sprite->texture || s.color.a <= 0) continue;
        const Placement& at = Place(*slot.transform, slot.placement, true);
        // A light on this object takes over the position and saves its own lookup. The light of a
        // sprite skipped above falls back to its transform.
        if (slot.light != kNoSlot) lightPlaces_[slot.light] = {read, at.x, at.y};
        // The size stays positive; the sign of the scale goes into the flips below.
        const Vec2 size = sprite->worldSize() * Vec2{std::fabs(at.scaleX), std::fabs(at.scaleY)};
        Drawable& d = drawables_[n];
        CullBox& box = cullBoxes_[n];
        ++n;
        // A flip and a negative scale cancel each other out.
        d.flipX = s.flipX != (at.scaleX < 0);
        d.flipY = s.flipY != (at.scaleY < 0);
        // Flipping mirrors the picture inside its rectangle, so the pivot moves to the other side.
        // A pivot of 0.25 on a width of 4 becomes 0.75, and the left edge lies 3 units left of the
        // object instead of 1.
        d.px = d.flipX ? 1 - sprite->pivot.x : sprite->pivot.x;
        d.py = d.flipY ? 1 - sprite->pivot.y : sprite->pivot.y;
        d.rotation = at.rotation;
        d.minX = at.x - d.px * size.x;
        d.minY = at.y - d.py * size.y;
        d.width = size.x;
        d.height = size.y;
        if (d.rotation == 0) {
            box.minX = d.minX;
            box.minY = d.minY;
            box.maxX = d.minX + size.x;
            box.maxY = d.minY + size.y;
        } else {
            // The radius reaches from the pivot to the farthest corner, so the box holds at any
            // angle without rotating the corners. A 3 by 4 sprite with a centred pivot gets 2.5.
            const float r =
                std::hypot(std::max(d.px, 1 - d.px) * size.x, std::max(d.py, 1 - d.py) * size.y);
            box.minX = at.x - r;
            box.minY = at.y - r;
            box.maxX = at.x + r;
            box.maxY = at.y + r;
        }
        box.layerBit = slot.layerBit;
        d.tint = s.color;
        d.sprite = sprite;
        d.slot = index;
        // The union of layers lets a camera whose mask matches none of them skip the culling loop.
        drawableLayers_ |= box.layerBit;
    }
    drawableCount_ = n;
    return inOrder;
}

void RenderSystem::CollectSprites(const Camera& camera, const View& view) {
    // A sprite added or removed since the last read leaves the arrays out of date, possibly naming
    // a renderer that is gone, so they are rebuilt first.
    if (drawablesStale_) RefreshSprites();
    const uint32_t mask = camera.cullingMask;
    if ((mask & drawableLayers_) == 0) return;
    const size_t count = drawableCount_;
    if (visible_.size() < count) visible_.resize(count);
    // Whether a sprite is in view is a coin toss for a crowd at the view's edges: the test
    // adds up without branches and every index is written, kept only when it is in.
    size_t seen = 0;
    for (size_t i = 0; i < count; ++i) {
        const CullBox& box = cullBoxes_[i];
        const bool in = ((mask & box.layerBit) != 0) & (box.maxX >= view.minX) &
                        (box.minX <= view.maxX) & (box.maxY >= view.minY) & (box.minY <= view.maxY);
        // If sprites 0 and 2 of three are in view, index 1 is written to the second place and then
        // overwritten by 2, leaving 0, 2 and a count of 2.
        visible_[seen] = static_cast<uint32_t>(i);
        seen += in;
    }
    // Sprites share a few atlas pages: their ids are looked up once per run of one page.
    const Texture* lastTexture = nullptr;
    TextureId lastId = 0;
    size_t drawn = 0;
    for (size_t k = 0; k < seen; ++k) {
        const uint32_t index = visible_[k];
        const Drawable& d = drawables_[index];
        const Texture* texture = d.sprite->texture.get();
        if (texture != lastTexture) {
            lastTexture = texture;
            lastId = texture->Upload(*renderer_);
        }
        // A sprite whose texture has no id gets no quad, so its index is dropped too. DrawSorted
        // needs visible_[k] to describe the k-th sprite quad.
        if (!lastId) continue;
        visible_[drawn++] = index;
        Quad& q = quads_.emplace_back();
        quadTextures_.push_back(lastId);
        q.texture = lastId;
        q.source = d.sprite->rect;
        // The sprite's upper world edge becomes the quad's y, since pixels run downwards.
        q.dest = {(d.minX - view.left) * view.scaleX,
                  (view.top - (d.minY + d.height)) * view.scaleY, d.width * view.scaleX,
                  d.height * view.scaleY};
        q.tint = d.tint;
        // World angles run counter-clockwise and quad angles clockwise. For the same reason the
        // pivot's height is measured from the top, as 1 - py.
        q.rotation = -d.rotation;
        q.pivot = {d.px * q.dest.w, (1 - d.py) * q.dest.h};
        q.flipX = d.flipX;
        q.flipY = d.flipY;
    }
    visibleCount_ = drawn;
}

const Sprite* RenderSystem::SpriteByPath(const std::string& path) {
    if (auto it = spritesByPath_.find(path); it != spritesByPath_.end()) return it->second.get();
    ReadContext ctx(path);
    auto sprite = Sprite::Load(path, ctx);
    if (!sprite) Log::Error("tile sprite \"{}\": {}", path, ctx.ErrorText());
    // A failed load is stored as well, so a missing file is logged once and not tried again for
    // every tile and frame.
    spritesByPath_[path] = sprite;
    return sprite.get();
}

const Sprite* RenderSystem::TileSprite(const TileAsset& tile) {
    if (tile.sprite.empty()) return nullptr;
    auto it = tileSprites_.find(&tile);
    // The path is compared as well as the address, so a tile that was given another sprite is
    // looked up again.
    if (it != tileSprites_.end() && it->second.path == tile.sprite) return it->second.sprite;
    TileSpriteEntry entry{tile.sprite, SpriteByPath(tile.sprite)};
    tileSprites_[&tile] = entry;
    return entry.sprite;
}

void RenderSystem::CollectTiles(const Camera& camera, const View& view) {
    for (TilemapRenderer* r : tilemaps_) {
        const Tilemap* map = r->tilemap();
        if (!map || map->tileCount() == 0) continue;
        if (!InMask(camera.cullingMask, r->sceneObject().layer())) continue;
        // Cell size is measured as the distance between neighbouring cells in world space, so it
        // includes whatever CellToWorld applies. The column and row ranges below need it to be
        // positive.
        const Vec3 origin = map->CellToWorld({0, 0, 0});
        const float cw = map->CellToWorld({1, 0, 0}).x - origin.x;
        const float ch = map->CellToWorld({0, 1, 0}).y - origin.y;
        if (cw <= 0 || ch <= 0) continue;
        const BoundsInt& b = map->cellBounds();
        // A cell size of 1, an origin of 0 and a view from -2.5 to 2.5 give columns -3 to 2, which
        // are then cut to the map's bounds. floor is needed because a plain cast would turn -2.5
        // into -2 and lose the leftmost column.
        const int x0 =
            std::max(b.position.x, static_cast<int>(std::floor((view.minX - origin.x) / cw)));
        const int x1 = std::min(b.position.x + b.size.x - 1,
                                static_cast<int>(std::floor((view.maxX - origin.x) / cw)));
        const int y0 =
            std::max(b.position.y, static_cast<int>(std::floor((view.minY - origin.y) / ch)));
        const int y1 = std::min(b.position.y + b.size.y - 1,
                                static_cast<int>(std::floor((view.maxY - origin.y) / ch)));
        if (x0 > x1 || y0 > y1) continue;
        // Chunks and textures are read after Prepare has succeeded, and maps out of view do not
        // get this far.
        if (!r->Prepare(*this)) continue;
        tileTextures_.resize(r->textures().size());
        for (size_t i = 0; i < tileTextures_.size(); ++i)
            tileTextures_[i] = r->textures()[i]->Upload(*renderer_);
        const Color tint = r->color;
        const float cellW = cw * view.scaleX, cellH = ch * view.scaleY;
        const float baseX = (origin.x - view.left) * view.scaleX;
        const float baseY = (view.top - origin.y) * view.scaleY;
        // Each cell edge is rounded to a whole pixel once, from the same expression for both
        // cells that share it: rounding each cell's position and size on its own (as the
        // renderer would) leaves 1-pixel seams between columns and rows. The edges of the
        // columns and rows in view are rounded up front, unless the map is too sparse for it.
        auto columnEdge = [&](int x) { return std::round(baseX + static_cast<float>(x) * cellW); };
        auto rowEdge = [&](int y) { return std::round(baseY - static_cast<float>(y) * cellH); };
        // A run of cells has one edge more than it has cells: columns 2 to 4 need 4 edges, which
        // is 4 - 2 + 2.
        const size_t columns = static_cast<size_t>(x1 - x0) + 2,
                     rows = static_cast<size_t>(y1 - y0) + 2;
        // A few tiles spread over a huge area would need more edges than they use. With 10 tiles
        // the limit is 104 edges; beyond it each tile rounds its own with the same expressions.
        const bool edgesUpFront = columns + rows <= 4 * map->tileCount() + 64;
        if (edgesUpFront) {
            columnEdges_.resize(columns);
            for (size_t i = 0; i < columns; ++i)
                columnEdges_[i] = columnEdge(x0 + static_cast<int>(i));
            rowEdges_.resize(rows);
            for (size_t i = 0; i < rows; ++i) rowEdges_[i] = rowEdge(y0 + static_cast<int>(i));
        }
        const size_t first = quads_.size();
        auto emit = [&](const TilemapRenderer::CachedTile& tile) {
            Quad q;
            // A tile without a texture keeps id 0 and is drawn as a rectangle of its tint.
            if (tile.texture != TilemapRenderer::CachedTile::kNoTexture) {
                q.texture = tileTextures_[tile.texture];
                q.source = tile.source;
            }
            float left, right, top, bottom;
            if (edgesUpFront) {
                const auto cx = static_cast<size_t>(tile.x - x0),
                           cy = static_cast<size_t>(tile.y - y0);
                left = columnEdges_[cx], right = columnEdges_[cx + 1];
                // Row y + 1 lies higher in the world and is therefore the top edge on screen.
                top = rowEdges_[cy + 1], bottom = rowEdges_[cy];
            } else {
                left = columnEdge(tile.x), right = columnEdge(tile.x + 1);
                top = rowEdge(tile.y + 1), bottom = rowEdge(tile.y);
            }
            q.dest = {left, top, right - left, bottom - top};
            q.tint = Multiply(tile.tint, tint);
            quads_.push_back(q);
            quadTextures_.push_back(q.texture);
        };
        constexpr int n = TilemapRenderer::kChunkSize;
        for (const TilemapRenderer::Chunk& chunk : r->chunks()) {
            const int cx0 = chunk.origin.x, cy0 = chunk.origin.y;
            if (cx0 + n - 1 < x0 || cx0 > x1 || cy0 + n - 1 < y0 || cy0 > y1) continue;
            // A chunk entirely in view skips the test of its single tiles; those at the border of
            // the view need it.
            if (cx0 >= x0 && cx0 + n - 1 <= x1 && cy0 >= y0 && cy0 + n - 1 <= y1) {
                for (const TilemapRenderer::CachedTile& tile : chunk.tiles) emit(tile);
                continue;
            }
            for (const TilemapRenderer::CachedTile& tile : chunk.tiles)
                if (tile.x >= x0 && tile.x <= x1 && tile.y >= y0 && tile.y <= y1) emit(tile);
        }
        // A map's tiles stay in chunk order among themselves, as one entry of the sort.
        if (quads_.size() > first)
            sorted_.push_back({r->sortKey(), r->sequence() << 32, static_cast<uint32_t>(first),
                               static_cast<uint32_t>(quads_.size() - first)});
    }
}

void RenderSystem::FlushBatch() {
    // Pending quads are either copied into batch_ or borrowed as a run inside quads_, not both at
    // once.
    if (!batch_.empty())
        renderer_->DrawBatch(batch_.data(), batch_.size(), BlendMode::Blend);
    else if (batchCount_ > 0)
        renderer_->DrawBatch(batchRun_, batchCount_, BlendMode::Blend);
    batch_.clear();
    batchRun_ = nullptr;
    batchCount_ = 0;
}

// Runs are borrowed by pointer, so quads_ must not grow between the first call and FlushBatch.
// DrawSorted keeps to this by starting after both collections are finished.
void RenderSystem::Batch(size_t first, size_t count) {
    const Quad* quads = quads_.data() + first;
    const TextureId* textures = quadTextures_.data() + first;
    for (size_t i = 0; i < count;) {
        const TextureId texture = textures[i];
        size_t end = i + 1;
        while (end < count && textures[end] == texture) ++end;
        // What is pending is drawn before the texture changes, which keeps the order on screen.
        if ((batchCount_ > 0 || !batch_.empty()) && texture != batchTexture_) FlushBatch();
        batchTexture_ = texture;
        const Quad* run = quads + i;
        const size_t length = end - i;
        if (!batch_.empty()) {
            batch_.insert(batch_.end(), run, run + length);
        } else if (batchCount_ == 0) {
            batchRun_ = run;
            // A run that directly follows the pending one just lengthens it, without a copy.
            batchCount_ = length;
        } else if (batchRun_ + batchCount_ == run) {
            batchCount_ += length;
        } else {
            // Quads of one texture from two places (a tile run and the sprites after it).
            batch_.assign(batchRun_, batchRun_ + batchCount_);
            // Three tiles and two sprites of one texture that lie apart in quads_ end up here as
            // one draw of five.
            batch_.insert(batch_.end(), run, run + length);
            batchRun_ = nullptr;
            batchCount_ = 0;
        }
        i = end;
    }
    lastQuads_ += count;
}

void RenderSystem::DrawSorted(size_t spriteQuads) {
    // The sprites arrive in drawing order; only the few tile map runs are sorted, and each is
    // drawn where the sprites' order places it.
    auto less = [](const SortEntry& a, const SortEntry& b) {
        return DrawsBefore(a.key, a.seq, b.key, b.seq);
    };
    std::sort(sorted_.begin(), sorted_.end(), less);
    // The sprite quads are the last ones in the list, in the same order as visible_.
    const size_t sprites = quads_.size() - spriteQuads;
    size_t sprite = 0;
    for (const SortEntry& tile : sorted_) {
        // The sprites drawn before this run: those it does not draw before.
        const auto first = visible_.begin() + static_cast<std::ptrdiff_t>(sprite);
        const auto last = visible_.begin() + static_cast<std::ptrdiff_t>(spriteQuads);
        // With sprite keys 10, 20, 30 and a tile run at 25, the search stops at the third sprite:
        // two sprites are drawn, then the tiles, then the last sprite.
        const auto at = std::upper_bound(first, last, tile, [this](const SortEntry& t, uint32_t i) {
            const uint32_t slot = drawables_[i].slot;
            return DrawsBefore(t.key, t.seq, slots_[slot].key, sequences_[slot]);
        });
        const auto upTo = static_cast<size_t>(at - visible_.begin());
        Batch(sprites + sprite, upTo - sprite);
        // The runs are sorted, so the next one cannot belong before this point.
        sprite = upTo;
        Batch(tile.index, tile.count);
    }
    Batch(sprites + sprite, spriteQuads - sprite);
    FlushBatch();
}

TextureId RenderSystem::PrepareLightResources(Vec2i pixels) {
    // Texture ids mean something only to the renderer that made them. When another renderer is
    // set, the old ids are forgotten without being destroyed through the new one.
    if (lightRenderer_ != renderer_->serial()) {
        lightRenderer_ = renderer_->serial();
        lightTexture_ = renderer_->CreateTexture(MakeLightImage());
        lightMaps_.clear();
    }
    // Base cameras of equal pixel size can share a map, because each multiplies it into its
    // picture before the next one clears it.
    for (LightMap& m : lightMaps_) {
        if (m.size != pixels) continue;
        m.usedFrame = frame_;
        return m.id;
    }
    const TextureId id = renderer_->CreateRenderTarget(pixels.x, pixels.y);
    // A failed target is not stored, so the next camera tries again; the caller skips the
    // lighting.
    if (id) lightMaps_.push_back({pixels, id, frame_});
    return id;
}

void RenderSystem::DropUnusedLightMaps() {
    // The maps belong to another renderer, so their ids must not be destroyed through this one.
    if (lightRenderer_ != renderer_->serial()) return;
    // Walking backwards keeps the indices still to be visited valid after an erase. After a resize
    // this drops the map of the old size in the first frame that does not use it.
    for (size_t i = lightMaps_.size(); i-- > 0;) {
        if (lightMaps_[i].usedFrame == frame_) continue;
        renderer_->DestroyTexture(lightMaps_[i].id);
        lightMaps_.erase(lightMaps_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void RenderSystem::ReadLights() {
    lightsStale_ = false;
    ambient_ = Color::Black();
    frameLights_.clear();
    const size_t count = lights_.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + kReadAhead < count) Prefetch(&lights_[i + kReadAhead].light->lightType);
        LightSlot& slot = lights_[i];
        const Light2D* l = slot.light;
        if (l->intensity <= 0) continue;
        if (l->lightType == Light2DType::Global) {
            // Global lights add up and stop at 1 per channel, so ambient light alone cannot
            // brighten the picture beyond its own colours.
            ambient_.r = std::min(1.0f, ambient_.r + l->color.r * l->intensity);
            ambient_.g = std::min(1.0f, ambient_.g + l->color.g * l->intensity);
            ambient_.b = std::min(1.0f, ambient_.b + l->color.b * l->intensity);
            continue;
        }
        if (l->size <= 0) continue;
        FrameLight& f = frameLights_.emplace_back();
        // A light on a sprite's object stands where this frame's sprite read placed it.
        const LightPlace& placed = lightPlaces_[i];
        if (placed.read == spriteRead_) {
            f.x = placed.x;
            f.y = placed.y;
        } else {
            // The link made here takes effect at the next sprite read; for now the light is placed
            // from its own transform.
            if (slot.linkedAt != spriteRegistrations_) LinkLight(static_cast<uint32_t>(i));
            const Placement& at = Place(*slot.transform, slot.placement, false);
            f.x = at.x;
            f.y = at.y;
        }
        f.r = l->size;
        // Intensities above 1 add in several passes of at most 1 each.
        f.passes = static_cast<int>(std::ceil(std::min(l->intensity, 16.0f)));
        f.tint = {l->color.r, l->color.g, l->color.b,
                  std::min(l->intensity, 16.0f) / static_cast<float>(f.passes)};
    }
}

void RenderSystem::DrawLightMap(const View& view, Vec2i pixels, TextureId target) {
    const TextureId lightMap = PrepareLightResources(pixels);
    if (!lightMap) return;
    // The lights are read once and serve the following cameras too, until sprites or lights
    // change.
    if (lightsStale_) ReadLights();
    lightQuads_.clear();
    for (const FrameLight& l : frameLights_) {
        if (!Overlaps(l.x - l.r, l.y - l.r, l.x + l.r, l.y + l.r, view.minX, view.minY, view.maxX,
                      view.maxY))
            continue;
        Quad q;
        q.texture = lightTexture_;
        // The quad covers the light's circle with its square, from the upper left corner and two
        // radii wide and high.
        q.dest = {(l.x - l.r - view.left) * view.scaleX, (view.top - (l.y + l.r)) * view.scaleY,
                  2 * l.r * view.scaleX, 2 * l.r * view.scaleY};
        q.tint = l.tint;
        for (int i = 0; i < l.passes; ++i) lightQuads_.push_back(q);
    }
    const Color& ambient = ambient_;
    renderer_->SetTarget(lightMap);
    // The map starts from the ambient colour, so with no point light in view the whole picture is
    // dimmed evenly to it.
    renderer_->Clear({ambient.r, ambient.g, ambient.b, 1});
    renderer_->DrawBatch(lightQuads_.data(), lightQuads_.size(), BlendMode::Add);
    // The camera's own target has to be back in place before the finished map is multiplied over
    // it.
    renderer_->SetTarget(target);
    Quad map;
    map.texture = lightMap;
    map.dest = {0, 0, static_cast<float>(pixels.x), static_cast<float>(pixels.y)};
    renderer_->DrawBatch(&map, 1, BlendMode::Multiply);
}

}  // namespace engine
