#pragma once
// A uniform grid over the shapes of the trigger pass, hashed by cell and brought up to date each
// step: it finds the pairs of boxes that may touch, and the boxes a query reaches.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine::physics_detail {

// A shape's world box and what decides whom it may touch.
struct GridBox {
    b2AABB box;
    // 1 << layer; 0 for a layer outside 0..31, which touches nothing.
    uint32_t layerBit = 0;
    // The layers it collides with; b on a's mask when a is on b's, as in the collision matrix.
    uint32_t mask = 0;
    bool moving = false;
    bool trigger = false;
    // Whether queries look for it in the grid (the shapes Box2D answers for are there only to
    // pair): a query on layers holding none of these need not walk the cells.
    bool queried = true;
};

class SensorGrid {
public:
    // Cells a little wider than the game's circles, so most shapes lie in one to four.
    static constexpr float kCellSize = 0.25f;

    void Build(const std::vector<GridBox>& boxes);
    // The same grid as Build gives, made from the last one: the boxes whose cells and group
    // stayed keep their entries, and only the others are placed again.
    void Update(const std::vector<GridBox>& boxes);

    // Calls f(i, j) once for each pair whose boxes overlap, with a trigger and a moving box among
    // the two and layers that collide.
    template <class F>
    void ForEachPair(const std::vector<GridBox>& boxes, F&& f) const;

    // Whether box i of the last build may move to `box` in place: it lies in the same cells.
    // Queries then test the box of now; the pairs stay those of the build.
    bool CanRefit(uint32_t i, const b2AABB& box) const {
        if (i >= ranges_.size()) return false;
        const Range r = RangeOf(box), &was = ranges_[i];
        return r.kind == was.kind && (r.kind != Kind::Cells || (r.x0 == was.x0 && r.y0 == was.y0 &&
                                                                r.x1 == was.x1 && r.y1 == was.y1));
    }

    // Whether the last build holds a box that queries look for on the layers of `mask`.
    bool Holds(uint32_t mask) const {
        return mask == kAnyLayer ? queriedAny_ : (mask & queriedLayers_) != 0;
    }

    // Shapes placed in cells, for the benchmarks.
    size_t entryCount() const { return entries_.size(); }

    // Calls f(i) once for each box of the last build that overlaps `box`.
    template <class F>
    void Query(const std::vector<GridBox>& boxes, const b2AABB& box, F&& f) {
        Query(boxes, box, kAnyLayer, std::forward<F>(f));
    }
    // The same for the boxes on the layers of `mask`, as they were at the build; the cells
    // holding none of them are passed over.
    template <class F>
    void Query(const std::vector<GridBox>& boxes, const b2AABB& box, uint32_t mask, F&& f);

    // Calls f(i) once for each box on the layers of `mask` that the segment p1-p2 may meet,
    // walking the cells in the segment's order; `best` (a fraction of the segment, which f may
    // lower) ends the walk at the first cell beyond it.
    template <class F>
    void Raycast(const std::vector<GridBox>& boxes, b2Vec2 p1, b2Vec2 p2, uint32_t mask,
                 const float& best, F&& f);

    // Every layer, including boxes on none.
    static constexpr uint32_t kAnyLayer = ~0u;

private:
    static constexpr float kInverse = 1.0f / kCellSize;
    // A shape over more cells than this is tested against every other one instead.
    static constexpr int64_t kMaxCells = 64;
    // Beyond this a cell index could overflow; such shapes are tested against every other one.
    static constexpr float kFar = 1e7f;
    // The most cells a plain array of cells may have.
    static constexpr int64_t kMaxDense = int64_t{1} << 22;

    enum class Kind : uint8_t { None, Cells, Big };
    struct Range {
        int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        Kind kind = Kind::None;
        bool operator==(const Range& o) const {
            return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1 && kind == o.kind;
        }
    };
    // Where the cells lie: a plain array over the extent, or a hashed table.
    struct Layout {
        bool dense = false;
        int32_t originX = 0, originY = 0, width = 0, height = 0;
        size_t buckets = 0;
        uint32_t tableMask = 0;
        bool operator==(const Layout& o) const {
            return dense == o.dense && originX == o.originX && originY == o.originY &&
                   width == o.width && height == o.height && buckets == o.buckets &&
                   tableMask == o.tableMask;
        }
    };
    // A box in one cell, small so that filling the cells writes little: the boxes themselves
    // stay in their list, and the layer travels along for the queries' masks.
    struct Entry {
        uint32_t index;
        uint32_t layerBit;
    };
    // The entries of one bucket on one layer, all moving or all still: the pair walk meets
    // only runs whose layers collide and of which one moves.
    struct Run {
        uint32_t begin, end;
        uint32_t layerBit;
        // The layers any of its boxes collides with.
        uint32_t mask;
        bool moving;
        bool trigger;
    };
    // Groups of boxes by layer (33: on none), moving ones first within a layer.
    static constexpr uint32_t kGroups = 66;
    static uint32_t GroupOf(const GridBox& b) {
        const uint32_t layer =
            b.layerBit ? static_cast<uint32_t>(__builtin_ctz(b.layerBit)) : uint32_t{32};
        return layer * 2 + (b.moving ? 0 : 1);
    }
    // The cell of an entry, kept only for hashed cells (a plain array's bucket is its cell).
    struct CellIndex {
        int32_t x, y;
    };

    static Range RangeOf(const b2AABB& b) {
        const b2Vec2 lo = b.lowerBound, hi = b.upperBound;
        // Nearly every box: in order and within kFar, so finite (a NaN fails each comparison).
        if (lo.x >= -kFar && lo.y >= -kFar && hi.x <= kFar && hi.y <= kFar && lo.x <= hi.x &&
            lo.y <= hi.y)
            return CellsOf(lo, hi);
        return FarRangeOf(lo, hi);
    }
    // The range of any other box: none, or big when it reaches beyond kFar.
    static Range FarRangeOf(b2Vec2 lo, b2Vec2 hi);
    // The cells of an ordered box within kFar.
    static Range CellsOf(b2Vec2 lo, b2Vec2 hi) {
        Range r;
        r.x0 = Cell(lo.x);
        r.y0 = Cell(lo.y);
        r.x1 = Cell(hi.x);
        r.y1 = Cell(hi.y);
        const int64_t cells = (int64_t{r.x1} - r.x0 + 1) * (int64_t{r.y1} - r.y0 + 1);
        r.kind = cells > kMaxCells ? Kind::Big : Kind::Cells;
        return r;
    }
    // The boxes' cells, groups and extent, and the layout they take, into the next build; with
    // `compare`, the boxes whose cells or group differ from the last build's into `changed_`.
    void Measure(const std::vector<GridBox>& boxes, bool compare);
    // Makes the next build's ranges, groups and layout the grid's.
    void Commit();
    // Fills every cell anew.
    void Fill(const std::vector<GridBox>& boxes);
    // Takes the changed boxes' entries out of the last build's cells and puts them in anew.
    void Patch(const std::vector<GridBox>& boxes);
    // The runs of each bucket and the buckets where a pair may touch.
    void FindRuns();
    void BeginRuns();
    // The runs of bucket b, whose entries' groups are groups[begin, end).
    void RunsOf(uint32_t b, uint32_t begin, uint32_t end, const uint8_t* groups);
    void EndRuns();
    // The floor of v / kCellSize. Only places within kFar come here (a shape's box in cells, a
    // ray over cells, an overlap of such a box), where the truncation cannot overflow.
    static int32_t Cell(float v) {
        const float f = v * kInverse;
        const auto i = static_cast<int32_t>(f);
        return i - (f < static_cast<float>(i) ? 1 : 0);
    }
    uint32_t Bucket(int32_t x, int32_t y) const {
        if (dense_) return static_cast<uint32_t>((y - originY_) * width_ + (x - originX_));
        const uint32_t h =
            static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
        return (h ^ (h >> 15)) & tableMask_;
    }
    static bool OnMask(uint32_t layerBit, uint32_t mask) {
        return mask == kAnyLayer || (layerBit & mask);
    }
    static bool OnMask(const GridBox& b, uint32_t mask) { return OnMask(b.layerBit, mask); }
    bool InExtent(int32_t x, int32_t y) const {
        return !dense_ ||
               (x >= originX_ && y >= originY_ && x < originX_ + width_ && y < originY_ + height_);
    }
    // Calls f(i) for the boxes on `mask` in cell (x, y) not yet seen by this query.
    template <class F>
    void VisitCell(int32_t x, int32_t y, uint32_t mask, F& f) {
        if (!InExtent(x, y)) return;
        const uint32_t b = Bucket(x, y);
        if (mask != kAnyLayer && !(cellLayers_[b] & mask)) return;
        for (uint32_t e = start_[b]; e < start_[b + 1]; ++e) {
            const Entry& en = entries_[e];
            if (!OnMask(en.layerBit, mask)) continue;
            if (!dense_ && (cells_[e].x != x || cells_[e].y != y)) continue;
            if (stamps_[en.index] == stamp_) continue;
            stamps_[en.index] = stamp_;
            f(en.index);
        }
    }
    void NextStamp() {
        if (++stamp_ == 0) {
            std::fill(stamps_.begin(), stamps_.end(), 0u);
            stamp_ = 1;
        }
    }

    static bool MayTouch(const GridBox& a, const GridBox& b) {
        return (a.moving || b.moving) && (a.trigger || b.trigger) && (a.mask & b.layerBit) &&
               b2TestOverlap(a.box, b.box);
    }

    std::vector<Range> ranges_;
    std::vector<Entry> entries_;
    std::vector<CellIndex> cells_;
    // Per bucket: where its entries begin, and where its runs begin in `runs_`.
    std::vector<uint32_t> start_;
    std::vector<uint32_t> runStart_;
    std::vector<Run> runs_;
    // Per bucket: the layer bits of its boxes, and of its moving ones.
    std::vector<uint32_t> cellLayers_;
    std::vector<uint32_t> cellMovingLayers_;
    std::vector<uint32_t> cursor_;
    // The boxes in group order, so each bucket fills with its runs in order; each box's group,
    // and each entry's.
    std::vector<uint32_t> order_;
    std::vector<uint8_t> groups_;
    std::vector<uint8_t> entryGroups_;
    // Buckets where a moving box may meet another, in order.
    std::vector<uint32_t> movingBuckets_;
    std::vector<uint32_t> big_;
    std::vector<uint32_t> stamps_;
    // The next build's ranges, groups and big boxes, while it is compared with the last.
    std::vector<Range> nextRanges_;
    std::vector<uint8_t> nextGroups_;
    std::vector<uint32_t> nextBig_;
    Layout layout_;
    size_t total_ = 0;
    // The layers of the boxes queries look for, and whether there is one, for the last build
    // and the next.
    uint32_t queriedLayers_ = 0, nextQueriedLayers_ = 0;
    bool queriedAny_ = false, nextQueriedAny_ = false;
    // What each group's boxes collide with, and whether one is a trigger.
    uint32_t groupMask_[kGroups] = {};
    bool groupTrigger_[kGroups] = {};
    // The same as the runs took them.
    uint32_t runsMask_[kGroups] = {};
    bool runsTrigger_[kGroups] = {};
    // An update's changed boxes (flagged in `gone_`), their entries by bucket, and the merged
    // cells before they replace the last build's.
    std::vector<uint32_t> changed_;
    std::vector<uint8_t> gone_;
    std::vector<uint32_t> inserts_;
    std::vector<CellIndex> insertCells_;
    std::vector<Entry> nextEntries_;
    std::vector<uint8_t> nextEntryGroups_;
    std::vector<CellIndex> nextCells_;
    uint32_t stamp_ = 0;
    uint32_t tableMask_ = 0;
    bool dense_ = false;
    int32_t originX_ = 0, originY_ = 0, width_ = 0, height_ = 0;
};

template <class F>
void SensorGrid::ForEachPair(const std::vector<GridBox>& boxes, F&& f) const {
    const auto width = static_cast<uint32_t>(std::max(width_, 1));
    for (const uint32_t b : movingBuckets_) {
        const int32_t bx = originX_ + static_cast<int32_t>(b % width);
        const int32_t by = originY_ + static_cast<int32_t>(b / width);
        const uint32_t runsEnd = runStart_[b + 1];
        for (uint32_t ra = runStart_[b]; ra < runsEnd; ++ra) {
            const Run& first = runs_[ra];
            for (uint32_t rb = ra; rb < runsEnd; ++rb) {
                const Run& second = runs_[rb];
                if (!(first.moving || second.moving) || !(first.trigger || second.trigger) ||
                    !(first.mask & second.layerBit))
                    continue;
                for (uint32_t i = first.begin; i < first.end; ++i) {
                    const Entry& ei = entries_[i];
                    const GridBox& a = boxes[ei.index];
                    if (!(a.mask & second.layerBit)) continue;
                    const int32_t cx = dense_ ? bx : cells_[i].x;
                    const int32_t cy = dense_ ? by : cells_[i].y;
                    for (uint32_t j = ra == rb ? i + 1 : second.begin; j < second.end; ++j) {
                        const Entry& ej = entries_[j];
                        const GridBox& o = boxes[ej.index];
                        if (!(a.trigger || o.trigger) || !b2TestOverlap(a.box, o.box)) continue;
                        if (!dense_ && (cells_[j].x != cx || cells_[j].y != cy)) continue;
                        // A pair sharing several cells counts in the one holding its overlap's
                        // corner.
                        if (Cell(std::max(a.box.lowerBound.x, o.box.lowerBound.x)) != cx ||
                            Cell(std::max(a.box.lowerBound.y, o.box.lowerBound.y)) != cy)
                            continue;
                        f(ei.index, ej.index);
                    }
                }
            }
        }
    }
    for (const uint32_t i : big_) {
        const GridBox& a = boxes[i];
        if (!dense_) {
            for (uint32_t j = 0; j < boxes.size(); ++j) {
                if (j == i || ranges_[j].kind == Kind::None) continue;
                // Two big boxes meet once, from the one listed first.
                if (ranges_[j].kind == Kind::Big && j < i) continue;
                if (MayTouch(a, boxes[j])) f(i, j);
            }
            continue;
        }
        for (const uint32_t j : big_)
            if (j > i && MayTouch(a, boxes[j])) f(i, j);
        if (width_ <= 0 || height_ <= 0) continue;
        // The cells of the plain array it covers, passing over those without a box it may
        // meet; a box over several of them counts in the one holding the overlap's corner.
        const auto clip = [](float v, int32_t lo, int32_t hi) {
            return static_cast<int32_t>(std::floor(
                std::min(std::max(v * kInverse, static_cast<float>(lo)), static_cast<float>(hi))));
        };
        const int32_t x0 = clip(a.box.lowerBound.x, originX_, originX_ + width_ - 1);
        const int32_t x1 = clip(a.box.upperBound.x, originX_, originX_ + width_ - 1);
        const int32_t y0 = clip(a.box.lowerBound.y, originY_, originY_ + height_ - 1);
        const int32_t y1 = clip(a.box.upperBound.y, originY_, originY_ + height_ - 1);
        const std::vector<uint32_t>& partners = a.moving ? cellLayers_ : cellMovingLayers_;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) {
                const uint32_t b = Bucket(x, y);
                if (!(partners[b] & a.mask)) continue;
                for (uint32_t e = start_[b]; e < start_[b + 1]; ++e) {
                    const GridBox& o = boxes[entries_[e].index];
                    if (!MayTouch(a, o)) continue;
                    if (Cell(std::max(a.box.lowerBound.x, o.box.lowerBound.x)) != x ||
                        Cell(std::max(a.box.lowerBound.y, o.box.lowerBound.y)) != y)
                        continue;
                    f(i, entries_[e].index);
                }
            }
    }
}

template <class F>
void SensorGrid::Query(const std::vector<GridBox>& boxes, const b2AABB& box, uint32_t mask, F&& f) {
    if (boxes.size() != ranges_.size() || start_.empty()) return;
    const Range q = RangeOf(box);
    if (q.kind == Kind::None) return;
    if (q.kind == Kind::Big) {
        for (uint32_t i = 0; i < boxes.size(); ++i)
            if (ranges_[i].kind != Kind::None && OnMask(boxes[i], mask) &&
                b2TestOverlap(boxes[i].box, box))
                f(i);
        return;
    }
    NextStamp();
    int32_t x0 = q.x0, y0 = q.y0, x1 = q.x1, y1 = q.y1;
    if (dense_) {
        x0 = std::max(x0, originX_), y0 = std::max(y0, originY_);
        x1 = std::min(x1, originX_ + width_ - 1), y1 = std::min(y1, originY_ + height_ - 1);
    }
    auto visit = [&](uint32_t i) {
        if (b2TestOverlap(boxes[i].box, box)) f(i);
    };
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) VisitCell(x, y, mask, visit);
    for (uint32_t i : big_)
        if (OnMask(boxes[i], mask) && b2TestOverlap(boxes[i].box, box)) f(i);
}

template <class F>
void SensorGrid::Raycast(const std::vector<GridBox>& boxes, b2Vec2 p1, b2Vec2 p2, uint32_t mask,
                         const float& best, F&& f) {
    if (boxes.size() != ranges_.size() || start_.empty()) return;
    b2AABB span;
    span.lowerBound = b2Min(p1, p2);
    span.upperBound = b2Max(p1, p2);
    const Range q = RangeOf(span);
    if (q.kind == Kind::None) return;
    // Far away, or over more cells than there are entries: cheaper as one box query.
    const int64_t steps = (int64_t{q.x1} - q.x0) + (int64_t{q.y1} - q.y0) + 1;
    if (q.x1 < q.x0 || steps > std::max<int64_t>(kMaxCells, 2 * int64_t(entries_.size()))) {
        Query(boxes, span, mask, f);
        return;
    }
    NextStamp();
    const b2Vec2 d = p2 - p1;
    int32_t x = Cell(p1.x), y = Cell(p1.y);
    const int32_t endX = q.x0 == x ? q.x1 : q.x0, endY = q.y0 == y ? q.y1 : q.y0;
    const int32_t stepX = endX > x ? 1 : -1, stepY = endY > y ? 1 : -1;
    // The fraction of the segment at which it crosses into the next column or row.
    const auto crossing = [](int32_t cell, int32_t step, float from, float delta) {
        const float edge = static_cast<float>(cell + (step > 0 ? 1 : 0)) * kCellSize;
        return (edge - from) / delta;
    };
    // Each crossing is worked out again only once its column or row is left.
    float nextX = x == endX ? 0 : crossing(x, stepX, p1.x, d.x);
    float nextY = y == endY ? 0 : crossing(y, stepY, p1.y, d.y);
    for (;;) {
        VisitCell(x, y, mask, f);
        const bool doneX = x == endX, doneY = y == endY;
        if (doneX && doneY) break;
        const bool alongX = !doneX && (doneY || nextX < nextY);
        if ((alongX ? nextX : nextY) > best) break;
        if (alongX) {
            x += stepX;
            nextX = x == endX ? 0 : crossing(x, stepX, p1.x, d.x);
        } else {
            y += stepY;
            nextY = y == endY ? 0 : crossing(y, stepY, p1.y, d.y);
        }
    }
    for (uint32_t i : big_)
        if (OnMask(boxes[i], mask) && b2TestOverlap(boxes[i].box, span)) f(i);
}

}  // namespace engine::physics_detail
