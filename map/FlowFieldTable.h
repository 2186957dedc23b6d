#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

// The flow field's entries: cell key to the next cell toward the player. The keys of floor cells
// are small and dense (they lie in the floor map's bounds), so they index an array directly;
// keys past the array's cap, which only odd bounds produce, go to a hash map. Setting a key the
// table already holds allocates nothing.
class FlowFieldTable {
public:
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }

    void clear() {
        for (int key : denseKeys_) has_[static_cast<size_t>(key)] = 0;
        denseKeys_.clear();
        far_.clear();
        count_ = 0;
    }

    // Adds the entry, or overwrites the one of that key.
    void Set(int key, engine::Vec3i next) {
        if (key >= 0 && key < kDenseCap) {
            const size_t k = static_cast<size_t>(key);
            if (k >= has_.size()) {
                const size_t grown = std::max(k + 1, has_.size() * 2);
                has_.resize(grown, 0);
                next_.resize(grown);
            }
            next_[k] = next;
            if (!has_[k]) {
                has_[k] = 1;
                denseKeys_.push_back(key);
                ++count_;
            }
            return;
        }
        if (far_.insert_or_assign(key, next).second) ++count_;
    }

    // The entry of a key, or nullptr.
    const engine::Vec3i* Find(int key) const {
        if (key >= 0 && static_cast<size_t>(key) < has_.size())
            return has_[static_cast<size_t>(key)] ? &next_[static_cast<size_t>(key)] : nullptr;
        if (far_.empty()) return nullptr;
        auto it = far_.find(key);
        return it == far_.end() ? nullptr : &it->second;
    }

    // Calls f(key, next) for every entry, in no particular order.
    template <class F>
    void ForEach(F&& f) const {
        for (int key : denseKeys_) f(key, next_[static_cast<size_t>(key)]);
        for (const auto& [key, next] : far_) f(key, next);
    }

private:
    // Shipped floors, about a hundred cells wide, stay far below this many keys.
    static constexpr int kDenseCap = 1 << 22;
    std::vector<uint8_t> has_;
    std::vector<engine::Vec3i> next_;
    // The dense keys held, to clear them without sweeping the array.
    std::vector<int> denseKeys_;
    std::unordered_map<int, engine::Vec3i> far_;
    size_t count_ = 0;
};
