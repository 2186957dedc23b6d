#pragma once
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Common {

// A min-priority queue of items with 32-bit priorities, kept as a binary heap in a list.
// Entries of equal priority need not come out in insertion order.
template <class T>
class PriorityQueue {
public:
    // The heap: root at 0, children of i at 2i + 1 and 2i + 2.
    std::vector<std::pair<T, int32_t>> elements;

    // Number of entries.
    int32_t Count() const { return static_cast<int32_t>(elements.size()); }

    // Adds an item; it never moves above an entry of equal priority.
    void Enqueue(T item, int32_t priority) {
        elements.emplace_back(std::move(item), priority);
        SiftUp(elements.size() - 1);
    }

    // Removes and returns the item of lowest priority; throws std::out_of_range when empty.
    T Dequeue() {
        if (elements.empty()) throw std::out_of_range("PriorityQueue::Dequeue on an empty queue");
        T first = std::move(elements.front().first);
        elements.front() = std::move(elements.back());
        elements.pop_back();
        if (!elements.empty()) SiftDown(0);
        return first;
    }

    // Removes every entry.
    void Clear() { elements.clear(); }

    // Changes the priority of the first entry (in list order) whose item equals item; does
    // nothing when none does.
    void Set(const T& item, int32_t priority) {
        for (size_t i = 0; i < elements.size(); ++i) {
            if (!(elements[i].first == item)) continue;
            elements[i].second = priority;
            if (i > 0 && priority < elements[(i - 1) / 2].second) SiftUp(i);
            else SiftDown(i);
            return;
        }
    }

    // Whether any entry's item equals item (a linear scan).
    bool Contains(const T& item) const {
        for (const auto& e : elements)
            if (e.first == item) return true;
        return false;
    }

private:
    void SiftUp(size_t i) {
        while (i > 0) {
            const size_t p = (i - 1) / 2;
            if (elements[i].second >= elements[p].second) return;
            std::swap(elements[i], elements[p]);
            i = p;
        }
    }

    void SiftDown(size_t i) {
        const size_t last = elements.size() - 1;
        size_t c = 2 * i + 1;
        while (c <= last) {
            if (c + 1 <= last && elements[c + 1].second < elements[c].second) ++c;
            if (elements[i].second <= elements[c].second) return;
            std::swap(elements[i], elements[c]);
            i = c;
            c = 2 * c + 1;
        }
    }
};

}  // namespace Common
