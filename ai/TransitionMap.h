#pragma once
#include <string>
#include <utility>
#include <vector>

namespace AI::SFM {

// A map from text keys that enumerates its entries in the order they were added. Machines are
// configured from a handful of entries, so lookups walk the list.
template <class V>
class OrderedMap {
public:
    // Adds the entry unless the key is present; false when it was.
    bool Add(std::string key, V value) {
        if (Find(key)) return false;
        entries_.emplace_back(std::move(key), std::move(value));
        return true;
    }
    const V* Find(const std::string& key) const {
        for (const auto& e : entries_)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    V* Find(const std::string& key) {
        for (auto& e : entries_)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    bool Contains(const std::string& key) const { return Find(key) != nullptr; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    const std::pair<std::string, V>& back() const { return entries_.back(); }

private:
    std::vector<std::pair<std::string, V>> entries_;
};

// Trigger name to target state name, in configuration order.
using TriggerMap = OrderedMap<std::string>;
// Section name (a state name, or "common" for the common transitions) to its transitions.
using TransitionMap = OrderedMap<TriggerMap>;

}  // namespace AI::SFM
