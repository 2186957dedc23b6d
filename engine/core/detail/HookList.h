#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Component;

// Components of one hook kind, in creation order; safe to change while it is being walked.
class HookList {
public:
    void Add(Component* c);
    void Remove(Component* c);
    template <class F>
    void ForEach(F&& f) {
        ++walking_;
        for (size_t i = 0; i < items_.size(); ++i)
            if (Component* c = items_[i].c) f(*c);
        --walking_;
        if (walking_ == 0) Settle();
    }
    size_t size() const { return items_.size() - removed_ + pending_.size(); }

private:
    struct Item {
        uint64_t seq;
        Component* c;
    };
    void Settle();
    std::vector<Item> items_;
    std::vector<Item> pending_;
    // The list pending_ trades places with when it is settled, so both keep their room.
    std::vector<Item> settling_;
    size_t removed_ = 0;
    int walking_ = 0;
};

}  // namespace engine
