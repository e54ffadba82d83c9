/*
 * Union-find with a lazily grown parent array, iterative path compression in find, and an atomic
 * set count for a reader on another thread.
 */
#include "UnionFind.h"

#include <cstddef>

// Resizing fills new slots with -1, so skipped ids stay absent. count rises once per newly present
// id.
void UnionFind::makevalid(unsigned int x) {
    if (parent.size() <= x) parent.resize((size_t)x + 1, -1);
    if (parent[x] == -1) {
        parent[x] = (int)x;
        count.fetch_add(1, std::memory_order_relaxed);
    }
}

unsigned int UnionFind::find(unsigned int x) {
    makevalid(x);
    // Two passes, no recursion: unbalanced unions build chains as long as a cluster.
    unsigned int root = x;
    while (parent[root] != (int)root) root = (unsigned int)parent[root];
    while (x != root) {
        const unsigned int next = (unsigned int)parent[x];
        parent[x] = (int)root;
        x = next;
    }
    return root;
}

unsigned int UnionFind::rootOf(unsigned int x) const {
    if (x >= parent.size() || parent[x] == -1) return x;
    while (parent[x] != (int)x) x = (unsigned int)parent[x];
    return x;
}

// On a merge rb becomes the root and count drops by one.
bool UnionFind::unite(unsigned int a, unsigned int b) {
    makevalid(a);
    makevalid(b);
    const unsigned int ra = find(a), rb = find(b);
    if (ra == rb) return false;
    parent[ra] = (int)rb;
    count.fetch_sub(1, std::memory_order_relaxed);
    return true;
}

void UnionFind::clear() {
    parent.clear();
    count.store(0, std::memory_order_relaxed);
}
