// Union-find over read ids. A read is absent (-1) until made valid; the set
// count counts the sets of present reads only. Unions are unbalanced: the
// root of the second read's set becomes the root of the merged set.
#pragma once

#include <atomic>
#include <vector>

class UnionFind {
public:
    // Makes x present as a singleton set when it was absent.
    void makevalid(unsigned int x);
    // The root of x's set (x becomes present), with full path compression.
    unsigned int find(unsigned int x);
    // The root of x's set, changing nothing: x itself when x is absent.
    unsigned int rootOf(unsigned int x) const;
    // Joins the sets of a and b; true when two different sets merged.
    bool unite(unsigned int a, unsigned int b);
    void clear();

    int getCount() const { return count.load(std::memory_order_relaxed); }
    // parent[x] = -1 absent, x a root, else x's parent.
    const std::vector<int>& getParents() const { return parent; }

private:
    // Read by a progress printer while the join consumer changes it.
    std::atomic<int> count{0};
    std::vector<int> parent;
};
