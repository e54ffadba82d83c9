// Binary min-heap of unique items that remembers where each item sits, so an
// item's priority can be read and changed after insertion (the shortest-path
// search of the chimera graph lowers vertex weights in place).
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "Failure.h"

template <class Item, class Priority>
class FlexHeap {
public:
    // Room for `capacity` items before the slot array first doubles.
    explicit FlexHeap(int capacity) : count(0), slots(capacity + 1, Slot(Priority(), Item())) {}

    bool isEmpty() const { return count == 0; }
    bool isFull() const { return (int)slots.size() == count + 1; }
    bool hasItem(const Item& item) const { return where.count(item) != 0; }
    int size() const { return count; }

    void insert(const Item& item, const Priority& priority) {
        if (hasItem(item)) {
            SAFE_ASSERT(false);
            return;
        }
        if (isFull()) slots.resize(slots.size() * 2, Slot(Priority(), Item()));
        ++count;
        slots[count] = Slot(priority, item);
        percolateUp(count);
    }

    void findMin(Item& item, Priority& priority) const {
        if (isEmpty()) {
            SAFE_ASSERT(false);
            return;
        }
        item = slots[1].second;
        priority = slots[1].first;
    }

    void deleteMin() {
        if (isEmpty()) {
            SAFE_ASSERT(false);
            return;
        }
        where.erase(slots[1].second);
        --count;
        if (count > 0) {
            slots[1] = slots[count + 1];
            where[slots[1].second] = 1;
            percolateDown(1);
        }
    }
    void deleteMin(Item& item, Priority& priority) {
        findMin(item, priority);
        deleteMin();
    }

    const Priority& getPriority(const Item& item) const {
        auto it = where.find(item);
        if (it == where.end()) {
            SAFE_ASSERT(false);
            return slots[0].first;
        }
        return slots[it->second].first;
    }

    void changePriority(const Item& item, const Priority& priority) {
        auto it = where.find(item);
        if (it == where.end()) {
            SAFE_ASSERT(false);
            return;
        }
        const int at = it->second;
        if (slots[at].first == priority) return;
        const bool lower = priority < slots[at].first;
        slots[at].first = priority;
        if (lower)
            percolateUp(at);
        else
            percolateDown(at);
    }

    // Equal priorities stop the walk: a newcomer stays below an equal parent.
    void percolateUp(int i) {
        const Slot held = slots[i];
        while (i >= 2 && held.first < slots[i / 2].first) {
            slots[i] = slots[i / 2];
            where[slots[i].second] = i;
            i /= 2;
        }
        slots[i] = held;
        where[held.second] = i;
    }

    // On equal children the left one moves up.
    void percolateDown(int i) {
        const Slot held = slots[i];
        while (2 * i <= count) {
            int child = 2 * i;
            if (child != count && slots[child + 1].first < slots[child].first) ++child;
            if (!(slots[child].first < held.first)) break;
            slots[i] = slots[child];
            where[slots[i].second] = i;
            i = child;
        }
        slots[i] = held;
        where[held.second] = i;
    }

    // Slot of a present item (1 is the minimum), for tests and diagnostics.
    int slotOf(const Item& item) const {
        auto it = where.find(item);
        return it == where.end() ? 0 : it->second;
    }
    int slotCount() const { return (int)slots.size(); }

private:
    typedef std::pair<Priority, Item> Slot;

    int count;
    std::vector<Slot> slots;  // slot 0 unused; children of i at 2i and 2i + 1
    std::map<Item, int> where;
};
