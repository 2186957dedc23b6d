#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Component;

// Components of one hook kind, in creation order; safe to change while it is being walked.
class HookList {
public:
    // `kind` names the list among a component's lists (it keeps a hint per list).
    explicit HookList(int kind) : kind_(kind) {}
    void Add(Component* c);
    void Remove(Component* c);
    template <class F>
    void ForEach(F&& f) {
        if (walking_ == 0 && !staged_.empty()) Merge(false);
        ++walking_;
        for (size_t i = 0; i < items_.size(); ++i)
            if (Component* c = items_[i].c) f(*c);
        --walking_;
        if (walking_ == 0) Settle();
    }
    size_t size() const { return items_.size() + staged_.size() - removed_ + pending_.size(); }

    struct Item {
        uint64_t seq;
        Component* c;
    };

private:
    void Settle();
    // Sorts the staged entries into the list in one pass, dropping the emptied places too
    // when asked.
    void Merge(bool dropRemoved);
    // The component's entry among the merged and the staged ones, or nullptr.
    Item* Find(Component* c);
    // Marks a component's remembered place as one among the staged entries.
    static constexpr uint32_t kStagedSlot = 1u << 31;
    // In creation order; an emptied place keeps its number until the list is compacted.
    std::vector<Item> items_;
    // Entries added between walks, in any order: they belong to the list as if inserted (an
    // emptied one among them counts as an emptied place), but join its order only when it is
    // next walked, so pooled objects coming back by the thousand cost one merge, not a shift
    // of the list each.
    std::vector<Item> staged_;
    // Added during a walk: they join once it is over.
    std::vector<Item> pending_;
    // The list pending_ trades places with when it is settled, so both keep their room.
    std::vector<Item> settling_;
    // Where a merge writes, then trades places with items_.
    std::vector<Item> merged_;
    size_t removed_ = 0;
    int walking_ = 0;
    int kind_ = 0;
};

}  // namespace engine
