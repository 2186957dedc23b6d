#include "engine/physics/detail/SensorGrid.h"

#include <algorithm>

namespace engine::physics_detail {

SensorGrid::Range SensorGrid::FarRangeOf(b2Vec2 lo, b2Vec2 hi) {
    Range r;
    // A shape at a non-finite place touches nothing.
    if (!(std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(hi.x) &&
          std::isfinite(hi.y)) ||
        lo.x > hi.x || lo.y > hi.y)
        return r;
    if (std::fabs(lo.x) > kFar || std::fabs(lo.y) > kFar || std::fabs(hi.x) > kFar ||
        std::fabs(hi.y) > kFar) {
        r.kind = Kind::Big;
        return r;
    }
    return CellsOf(lo, hi);
}

void SensorGrid::Build(const std::vector<GridBox>& boxes) {
    Measure(boxes, false);
    Commit();
    Fill(boxes);
}

void SensorGrid::Update(const std::vector<GridBox>& boxes) {
    const size_t was = ranges_.size();
    const Layout old = layout_;
    const bool built = !start_.empty();
    // The boxes whose cells or group changed, and those gone, found as they are measured: their
    // entries of the last build go, their entries of now come in.
    Measure(boxes, built);
    if (!built || !(layout_ == old)) {
        Commit();
        Fill(boxes);
        return;
    }
    const size_t n = boxes.size();
    for (size_t i = n; i < was; ++i) changed_.push_back(static_cast<uint32_t>(i));
    Commit();
    if (changed_.empty()) {
        // No box changed cells or group: the runs stand unless a group's masks changed.
        if (!std::equal(std::begin(groupMask_), std::end(groupMask_), std::begin(runsMask_)) ||
            !std::equal(std::begin(groupTrigger_), std::end(groupTrigger_),
                        std::begin(runsTrigger_)))
            FindRuns();
        return;
    }
    // Past about half of the boxes, filling every cell anew costs less than merging.
    if (changed_.size() * 2 > n) {
        Fill(boxes);
        return;
    }
    Patch(boxes);
}

void SensorGrid::Measure(const std::vector<GridBox>& boxes, bool compare) {
    nextRanges_.resize(boxes.size());
    nextGroups_.resize(boxes.size());
    nextBig_.clear();
    changed_.clear();
    const size_t was = compare ? ranges_.size() : 0;
    size_t total = 0;
    int32_t minX = 0, minY = 0, maxX = -1, maxY = -1;
    std::fill(std::begin(groupMask_), std::end(groupMask_), 0u);
    std::fill(std::begin(groupTrigger_), std::end(groupTrigger_), false);
    uint32_t queriedLayers = 0;
    bool queriedAny = false;
    for (size_t i = 0; i < boxes.size(); ++i) {
        Range& r = nextRanges_[i];
        const GridBox& g = boxes[i];
        r = RangeOf(g.box);
        const uint32_t group = GroupOf(g);
        nextGroups_[i] = static_cast<uint8_t>(group);
        if (compare &&
            (i >= was || !(r == ranges_[i]) || (r.kind == Kind::Cells && group != groups_[i])))
            changed_.push_back(static_cast<uint32_t>(i));
        if (r.kind == Kind::None) continue;
        if (g.queried) {
            queriedLayers |= g.layerBit;
            queriedAny = true;
        }
        if (r.kind == Kind::Big) {
            nextBig_.push_back(static_cast<uint32_t>(i));
            continue;
        }
        groupMask_[group] |= g.mask;
        groupTrigger_[group] = groupTrigger_[group] || g.trigger;
        total += static_cast<size_t>(r.x1 - r.x0 + 1) * static_cast<size_t>(r.y1 - r.y0 + 1);
        if (maxX < minX) {
            minX = r.x0, minY = r.y0, maxX = r.x1, maxY = r.y1;
            continue;
        }
        minX = std::min(minX, r.x0), minY = std::min(minY, r.y0);
        maxX = std::max(maxX, r.x1), maxY = std::max(maxY, r.y1);
    }
    total_ = total;
    nextQueriedLayers_ = queriedLayers;
    nextQueriedAny_ = queriedAny;
    // A plain array of cells over the shapes' extent when it is not much larger than their
    // count (one floor); hashed cells, about as many buckets as entries, when shapes lie far
    // apart.
    const int64_t width = int64_t{maxX} - minX + 1, height = int64_t{maxY} - minY + 1;
    const int64_t area = width * height;
    Layout& l = layout_;
    l = Layout{};
    l.dense = area <= std::max<int64_t>(4096, 4 * static_cast<int64_t>(total)) && area <= kMaxDense;
    l.buckets = 64;
    if (l.dense) {
        l.originX = minX;
        l.originY = minY;
        l.width = static_cast<int32_t>(width);
        l.height = static_cast<int32_t>(height);
        l.buckets = static_cast<size_t>(std::max<int64_t>(area, 1));
    } else {
        while (l.buckets < total) l.buckets *= 2;
        l.tableMask = static_cast<uint32_t>(l.buckets - 1);
    }
}

void SensorGrid::Commit() {
    ranges_.swap(nextRanges_);
    groups_.swap(nextGroups_);
    big_.swap(nextBig_);
    queriedLayers_ = nextQueriedLayers_;
    queriedAny_ = nextQueriedAny_;
    dense_ = layout_.dense;
    originX_ = layout_.originX;
    originY_ = layout_.originY;
    width_ = layout_.width;
    height_ = layout_.height;
    tableMask_ = layout_.tableMask;
}

void SensorGrid::Fill(const std::vector<GridBox>& boxes) {
    const size_t buckets = layout_.buckets;
    start_.assign(buckets + 1, 0);
    cellLayers_.assign(buckets, 0);
    cellMovingLayers_.assign(buckets, 0);
    // The boxes in group order (a counting sort), so the stable fill below leaves each bucket
    // sorted by group.
    uint32_t groupStart[kGroups + 1] = {};
    for (size_t i = 0; i < boxes.size(); ++i)
        if (ranges_[i].kind == Kind::Cells) ++groupStart[groups_[i] + 1];
    for (uint32_t g = 0; g < kGroups; ++g) groupStart[g + 1] += groupStart[g];
    order_.resize(groupStart[kGroups]);
    for (size_t i = 0; i < boxes.size(); ++i)
        if (ranges_[i].kind == Kind::Cells)
            order_[groupStart[groups_[i]]++] = static_cast<uint32_t>(i);
    for (const uint32_t i : order_) {
        const Range& r = ranges_[i];
        const uint32_t bit = boxes[i].layerBit;
        const uint32_t movingBit = boxes[i].moving ? bit : 0;
        for (int32_t y = r.y0; y <= r.y1; ++y)
            for (int32_t x = r.x0; x <= r.x1; ++x) {
                const uint32_t b = Bucket(x, y);
                ++start_[b + 1];
                cellLayers_[b] |= bit;
                cellMovingLayers_[b] |= movingBit;
            }
    }
    for (size_t b = 0; b < buckets; ++b) start_[b + 1] += start_[b];
    cursor_.assign(start_.begin(), start_.end() - 1);
    entries_.resize(total_);
    entryGroups_.resize(total_);
    cells_.resize(dense_ ? 0 : total_);
    for (const uint32_t i : order_) {
        const Range& r = ranges_[i];
        const Entry entry{i, boxes[i].layerBit};
        const uint8_t group = groups_[i];
        for (int32_t y = r.y0; y <= r.y1; ++y)
            for (int32_t x = r.x0; x <= r.x1; ++x) {
                const uint32_t b = Bucket(x, y);
                const uint32_t slot = cursor_[b]++;
                entries_[slot] = entry;
                entryGroups_[slot] = group;
                if (!dense_) cells_[slot] = {x, y};
            }
    }
    FindRuns();
}

void SensorGrid::Patch(const std::vector<GridBox>& boxes) {
    const size_t buckets = layout_.buckets;
    // The changed boxes of now in group order, then their entries bucket by bucket: in each
    // bucket in the order a fill leaves them.
    uint32_t groupStart[kGroups + 1] = {};
    if (gone_.size() < ranges_.size()) gone_.resize(ranges_.size(), 0);
    for (const uint32_t i : changed_) {
        if (i >= gone_.size()) gone_.resize(i + 1, 0);
        gone_[i] = 1;
        if (i < ranges_.size() && ranges_[i].kind == Kind::Cells) ++groupStart[groups_[i] + 1];
    }
    for (uint32_t g = 0; g < kGroups; ++g) groupStart[g + 1] += groupStart[g];
    order_.resize(groupStart[kGroups]);
    for (const uint32_t i : changed_)
        if (i < ranges_.size() && ranges_[i].kind == Kind::Cells)
            order_[groupStart[groups_[i]]++] = i;
    cursor_.assign(buckets + 1, 0);
    size_t added = 0;
    for (const uint32_t i : order_) {
        const Range& r = ranges_[i];
        for (int32_t y = r.y0; y <= r.y1; ++y)
            for (int32_t x = r.x0; x <= r.x1; ++x) ++cursor_[Bucket(x, y) + 1];
        added += static_cast<size_t>(r.x1 - r.x0 + 1) * static_cast<size_t>(r.y1 - r.y0 + 1);
    }
    for (size_t b = 0; b < buckets; ++b) cursor_[b + 1] += cursor_[b];
    inserts_.resize(added);
    insertCells_.resize(dense_ ? 0 : added);
    for (const uint32_t i : order_) {
        const Range& r = ranges_[i];
        for (int32_t y = r.y0; y <= r.y1; ++y)
            for (int32_t x = r.x0; x <= r.x1; ++x) {
                const uint32_t slot = cursor_[Bucket(x, y)]++;
                inserts_[slot] = i;
                if (!dense_) insertCells_[slot] = {x, y};
            }
    }
    // Each bucket: its entries kept from the last build merged with the new ones, both sorted
    // by group and box (a box never in both).
    nextEntries_.resize(total_);
    nextEntryGroups_.resize(total_);
    nextCells_.resize(dense_ ? 0 : total_);
    uint32_t out = 0, from = 0;
    // The runs of each bucket are found as it is merged, while its entries are at hand.
    BeginRuns();
    for (size_t b = 0; b < buckets; ++b) {
        const uint32_t keptEnd = start_[b + 1];
        // The inserts of bucket b end where the next bucket's began (cursor_ moved to them).
        const uint32_t insertEnd = cursor_[b];
        uint32_t e = start_[b];
        uint32_t layers = 0, moving = 0;
        start_[b] = out;
        const auto put = [&](uint32_t index, uint32_t layerBit, uint8_t group, CellIndex cell) {
            nextEntries_[out] = {index, layerBit};
            nextEntryGroups_[out] = group;
            if (!dense_) nextCells_[out] = cell;
            ++out;
            layers |= layerBit;
            if (group % 2 == 0) moving |= layerBit;
        };
        for (;;) {
            while (e < keptEnd && gone_[entries_[e].index]) ++e;
            const bool haveKept = e < keptEnd, haveNew = from < insertEnd;
            if (!haveKept && !haveNew) break;
            bool takeNew = !haveKept;
            if (haveKept && haveNew) {
                const uint32_t ni = inserts_[from];
                const uint8_t ng = groups_[ni], kg = entryGroups_[e];
                takeNew = ng < kg || (ng == kg && ni < entries_[e].index);
            }
            if (takeNew) {
                const uint32_t i = inserts_[from];
                put(i, boxes[i].layerBit, groups_[i], dense_ ? CellIndex{} : insertCells_[from]);
                ++from;
            } else {
                put(entries_[e].index, entries_[e].layerBit, entryGroups_[e],
                    dense_ ? CellIndex{} : cells_[e]);
                ++e;
            }
        }
        cellLayers_[b] = layers;
        cellMovingLayers_[b] = moving;
        RunsOf(static_cast<uint32_t>(b), start_[b], out, nextEntryGroups_.data());
    }
    start_[buckets] = out;
    EndRuns();
    entries_.swap(nextEntries_);
    entryGroups_.swap(nextEntryGroups_);
    cells_.swap(nextCells_);
    for (const uint32_t i : changed_) gone_[i] = 0;
}

void SensorGrid::FindRuns() {
    BeginRuns();
    for (size_t b = 0; b < layout_.buckets; ++b)
        RunsOf(static_cast<uint32_t>(b), start_[b], start_[b + 1], entryGroups_.data());
    EndRuns();
}

// Each bucket's runs of one group, and the buckets where a moving box may meet a box of a layer
// it collides with (the matrix goes both ways) and one of the two is a trigger. A run takes its
// group's masks and triggers, which the pair walk refines box by box.
void SensorGrid::BeginRuns() {
    std::copy(std::begin(groupMask_), std::end(groupMask_), std::begin(runsMask_));
    std::copy(std::begin(groupTrigger_), std::end(groupTrigger_), std::begin(runsTrigger_));
    runs_.clear();
    runStart_.resize(layout_.buckets + 1);
    movingBuckets_.clear();
}

void SensorGrid::RunsOf(uint32_t b, uint32_t begin, uint32_t end, const uint8_t* groups) {
    runStart_[b] = static_cast<uint32_t>(runs_.size());
    uint32_t movingMask = 0;
    bool trigger = false;
    uint32_t group = kGroups;
    for (uint32_t e = begin; e < end; ++e) {
        const uint32_t eg = groups[e];
        if (eg == group) continue;
        if (group != kGroups) runs_.back().end = e;
        group = eg;
        const bool moving = eg % 2 == 0;
        runs_.push_back(
            {e, e, eg / 2 < 32 ? 1u << (eg / 2) : 0u, groupMask_[eg], moving, groupTrigger_[eg]});
        if (moving) movingMask |= groupMask_[eg];
        trigger = trigger || groupTrigger_[eg];
    }
    if (group != kGroups) runs_.back().end = end;
    if ((movingMask & cellLayers_[b]) && trigger) movingBuckets_.push_back(b);
}

void SensorGrid::EndRuns() {
    runStart_[layout_.buckets] = static_cast<uint32_t>(runs_.size());
    if (stamps_.size() < ranges_.size()) stamps_.resize(ranges_.size(), 0);
}

}  // namespace engine::physics_detail
