/*
 * Checks a binary heap of item and priority pairs that gives back the smallest priority first.
 * Most tests fill a queue with Enqueue, perhaps change it with Set, then compare what Dequeue
 * returns. Two tests also read the public elements vector, so its pair layout and heap order are
 * part of what is checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map/PriorityQueue.h"

namespace {

std::vector<std::string> Drain(Common::PriorityQueue<std::string>& q) {
    std::vector<std::string> out;
    while (q.Count() > 0) out.push_back(q.Dequeue());
    return out;
}

TEST(PriorityQueueTest, DequeuesLowestPriorityFirst) {
    Common::PriorityQueue<std::string> q;
    q.Enqueue("five", 5);
    q.Enqueue("three", 3);
    q.Enqueue("eight", 8);
    q.Enqueue("one", 1);
    EXPECT_EQ(q.Count(), 4);
    EXPECT_EQ(Drain(q), (std::vector<std::string>{"one", "three", "five", "eight"}));
}

TEST(PriorityQueueTest, LargerHeapsStayOrderedThroughMixedUse) {
    Common::PriorityQueue<int> q;
    const std::vector<int> priorities{9, 4, 7, 1, 8, 2, 6, 3, 5, 0, 4, 7};
    for (size_t i = 0; i < priorities.size(); ++i) q.Enqueue(static_cast<int>(i), priorities[i]);
    int last = -1;
    for (int taken = 0; taken < 5; ++taken) {
        const int item = q.Dequeue();
        EXPECT_GE(priorities[static_cast<size_t>(item)], last);
        last = priorities[static_cast<size_t>(item)];
    }
    // The five taken had priorities 0 to 4 and one 4 is still queued, so priority 2 must rise from
    // the end to the root.
    q.Enqueue(100, 2);
    EXPECT_EQ(q.Dequeue(), 100);
    // The parent of index i is (i - 1) / 2; the root at 0 has none, so i starts at 1.
    for (size_t i = 1; i < q.elements.size(); ++i) EXPECT_LE(q.elements[(i - 1) / 2].second, q.elements[i].second);
}

TEST(PriorityQueueTest, SingleEntryLeavesTheQueueEmpty) {
    Common::PriorityQueue<int> q;
    q.Enqueue(42, 7);
    EXPECT_EQ(q.Dequeue(), 42);
    EXPECT_EQ(q.Count(), 0);
    EXPECT_THROW(q.Dequeue(), std::out_of_range);
}

TEST(PriorityQueueTest, SetChangesOnlyTheFirstMatchingEntry) {
    Common::PriorityQueue<std::string> q;
    q.Enqueue("a", 4);
    q.Enqueue("b", 6);
    q.Enqueue("a", 8);
    const auto before = q.elements;
    q.Set("missing", 0);
    EXPECT_EQ(q.elements, before);

    // The root goes from 4 to 7 and must sink below "b" at 6.
    q.Set("a", 7);
    int sevens = 0, eights = 0;
    for (const auto& e : q.elements) {
        if (e.first == "a" && e.second == 7) ++sevens;
        if (e.first == "a" && e.second == 8) ++eights;
    }
    EXPECT_EQ(sevens, 1);
    EXPECT_EQ(eights, 1);
    EXPECT_EQ(Drain(q), (std::vector<std::string>{"b", "a", "a"}));
}

TEST(PriorityQueueTest, SetBelowTheRootIsDequeuedNext) {
    Common::PriorityQueue<std::string> q;
    for (auto [item, p] : std::vector<std::pair<std::string, int>>{{"r", 2}, {"x", 5}, {"y", 9}, {"z", 7}}) q.Enqueue(item, p);
    // Lowering 9 to 1 must move "y" up past the root "r" at 2.
    q.Set("y", 1);
    EXPECT_EQ(q.Dequeue(), "y");
    EXPECT_EQ(q.Dequeue(), "r");
}

TEST(PriorityQueueTest, ContainsAndClear) {
    Common::PriorityQueue<int> q;
    q.Enqueue(3, 1);
    q.Enqueue(4, 2);
    EXPECT_TRUE(q.Contains(4));
    EXPECT_FALSE(q.Contains(5));
    q.Clear();
    EXPECT_EQ(q.Count(), 0);
    EXPECT_FALSE(q.Contains(3));
}

}  // namespace
