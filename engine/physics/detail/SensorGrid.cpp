#include "engine/physics/detail/SensorGrid.h"

#include <algorithm>

namespace engine::physics_detail {

SensorGrid::Range SensorGrid::RangeOf(const b2AABB& b) {
    Range r;
    const b2Vec2 lo = b.lowerBound, hi = b.upperBound;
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
    r.x0 = Cell(lo.x);
    r.y0 = Cell(lo.y);
    r.x1 = Cell(hi.x);
    r.y1 = Cell(hi.y);
    const int64_t cells = (int64_t{r.x1} - r.x0 + 1) * (int64_t{r.y1} - r.y0 + 1);
    r.kind = cells > kMaxCells ? Kind::Big : Kind::Cells;
    return r;
}

void SensorGrid::Build(const std::vector<GridBox>& boxes) {
    ranges_.resize(boxes.size());
    big_.clear();
    size_t total = 0;
    int32_t minX = 0, minY = 0, maxX = -1, maxY = -1;
    for (size_t i = 0; i < boxes.size(); ++i) {
        Range& r = ranges_[i];
        r = RangeOf(boxes[i].box);
        if (r.kind == Kind::Big) big_.push_back(static_cast<uint32_t>(i));
        if (r.kind != Kind::Cells) continue;
        total += static_cast<size_t>(r.x1 - r.x0 + 1) * static_cast<size_t>(r.y1 - r.y0 + 1);
        if (maxX < minX) {
            minX = r.x0, minY = r.y0, maxX = r.x1, maxY = r.y1;
            continue;
        }
        minX = std::min(minX, r.x0), minY = std::min(minY, r.y0);
        maxX = std::max(maxX, r.x1), maxY = std::max(maxY, r.y1);
    }
    // A plain array of cells over the shapes' extent when it is not much larger than their
    // count (one floor); hashed cells, about as many buckets as entries, when shapes lie far
    // apart.
    const int64_t width = int64_t{maxX} - minX + 1, height = int64_t{maxY} - minY + 1;
    const int64_t area = width * height;
    dense_ = area <= std::max<int64_t>(4096, 4 * static_cast<int64_t>(total)) && area <= kMaxDense;
    size_t buckets = 64;
    if (dense_) {
        originX_ = minX;
        originY_ = minY;
        width_ = static_cast<int32_t>(width);
        height_ = static_cast<int32_t>(height);
        buckets = static_cast<size_t>(std::max<int64_t>(area, 1));
    } else {
        while (buckets < total) buckets *= 2;
        tableMask_ = static_cast<uint32_t>(buckets - 1);
    }
    start_.assign(buckets + 1, 0);
    cellLayers_.assign(buckets, 0);
    cellMovingLayers_.assign(buckets, 0);
    // The boxes in group order (a counting sort), so the stable fill below leaves each bucket
    // sorted by group; what a group's boxes collide with and whether one is a trigger.
    uint32_t groupStart[kGroups + 1] = {};
    uint32_t groupMask[kGroups] = {};
    bool groupTrigger[kGroups] = {};
    groups_.resize(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (ranges_[i].kind != Kind::Cells) continue;
        const GridBox& g = boxes[i];
        const uint32_t group = GroupOf(g);
        groups_[i] = static_cast<uint8_t>(group);
        ++groupStart[group + 1];
        groupMask[group] |= g.mask;
        groupTrigger[group] = groupTrigger[group] || g.trigger;
    }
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
    entries_.resize(total);
    entryGroups_.resize(total);
    cells_.resize(dense_ ? 0 : total);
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
    // Each bucket's runs of one group, and the buckets where a moving box may meet a box of a
    // layer it collides with (the matrix goes both ways) and one of the two is a trigger. A run
    // takes its group's masks and triggers, which the pair walk refines box by box.
    runs_.clear();
    runStart_.resize(buckets + 1);
    movingBuckets_.clear();
    for (size_t b = 0; b < buckets; ++b) {
        runStart_[b] = static_cast<uint32_t>(runs_.size());
        uint32_t movingMask = 0;
        bool trigger = false;
        uint32_t group = kGroups;
        for (uint32_t e = start_[b]; e < start_[b + 1]; ++e) {
            const uint32_t eg = entryGroups_[e];
            if (eg == group) continue;
            if (group != kGroups) runs_.back().end = e;
            group = eg;
            const bool moving = eg % 2 == 0;
            runs_.push_back(
                {e, e, eg / 2 < 32 ? 1u << (eg / 2) : 0u, groupMask[eg], moving, groupTrigger[eg]});
            if (moving) movingMask |= groupMask[eg];
            trigger = trigger || groupTrigger[eg];
        }
        if (group != kGroups) runs_.back().end = start_[b + 1];
        if ((movingMask & cellLayers_[b]) && trigger)
            movingBuckets_.push_back(static_cast<uint32_t>(b));
    }
    runStart_[buckets] = static_cast<uint32_t>(runs_.size());
    if (stamps_.size() < boxes.size()) stamps_.resize(boxes.size(), 0);
}

}  // namespace engine::physics_detail
