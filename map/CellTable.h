#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Values filed by cell key, enumerated in the order they were added; the first value of a key
// stays. Open addressing over slots made once for `maxCells` cells (at least twice as many
// slots, so probes stay short): clearing and refilling allocate nothing. The cave painting
// tests tens of thousands of cells per area and the flow field thousands per rebuild.
template <class Value>
class CellTable {
public:
    struct Entry {
        int key;
        Value value;
    };

    explicit CellTable(uint32_t maxCells) : maxCells_(maxCells) {
        uint32_t slots = 1;
        int bits = 0;
        while (slots < 2 * (maxCells + 1)) {
            slots <<= 1;
            ++bits;
        }
        mask_ = slots - 1;
        shift_ = 32 - bits;
        slots_.assign(slots, Slot{});
        slotOf_.reserve(maxCells);
        entries_.reserve(maxCells);
    }

    void Clear() {
        for (uint32_t s : slotOf_) slots_[s].entry = 0;
        slotOf_.clear();
        entries_.clear();
    }

    // Files the value under the key unless the key is present or the table is full; false
    // when nothing was added.
    bool Add(int key, const Value& value) {
        uint32_t s = SlotOf(key);
        while (slots_[s].entry != 0) {
            if (slots_[s].key == key) return false;
            s = (s + 1) & mask_;
        }
        if (entries_.size() >= maxCells_) return false;
        entries_.push_back({key, value});
        slotOf_.push_back(s);
        slots_[s] = {static_cast<uint32_t>(entries_.size()), key};
        return true;
    }

    // The value filed under a key, or nullptr.
    const Value* Find(int key) const {
        for (uint32_t s = SlotOf(key); slots_[s].entry != 0; s = (s + 1) & mask_)
            if (slots_[s].key == key) return &entries_[slots_[s].entry - 1].value;
        return nullptr;
    }
    bool Contains(int key) const { return Find(key) != nullptr; }

    // Keys and values in the order they were added.
    const std::vector<Entry>& entries() const { return entries_; }
    size_t size() const { return entries_.size(); }

private:
    uint32_t SlotOf(int key) const {
        // Fibonacci hashing: the top bits of the product.
        return shift_ >= 32 ? 0 : (static_cast<uint32_t>(key) * 2654435761u) >> shift_;
    }

    uint32_t maxCells_;
    uint32_t mask_ = 0;
    int shift_ = 32;
    struct Slot {
        uint32_t entry = 0;  // 1 + the index of its entry; 0 when free
        int key = 0;
    };
    std::vector<Slot> slots_;
    // The slot of each entry, to free them on Clear.
    std::vector<uint32_t> slotOf_;
    std::vector<Entry> entries_;
};
