/*
 * Picks a cluster's representative. representative resets the graph and turns each join that links
 * two separate union-find sets into a tree edge. It then counts the nodes on each side of every
 * edge and walks from node 0, the first join's first read, toward the neighbour with the larger
 * side.
 */
#include "RepresentativeGraph.h"

#include <cstddef>

void Graph::_reset() {
    externalToInternal.clear();
    internalToExternal.clear();
    nodeSets.clear();
    edges.clear();
    sideCounts.clear();
    // The lists are emptied, but adjacency keeps its length, so later code checks a node against
    // adjacency.size() and does not assume each node has a list.
    for (auto& list : adjacency) list.clear();
}

unsigned int Graph::extToInternal(int readId) {
    auto it = externalToInternal.find(readId);
    if (it != externalToInternal.end()) return it->second;
    // The next dense number is the count of nodes so far, so the third new read gets 2.
    const unsigned int node = (unsigned int)internalToExternal.size();
    internalToExternal.push_back(readId);
    externalToInternal.emplace(readId, node);
    return node;
}

void Graph::recordEdge(unsigned int node, unsigned int edge) {
    if (adjacency.size() <= node) adjacency.resize((size_t)node + 1);
    adjacency[node].push_back(edge);
}

void Graph::_computeSides() {
    const unsigned int numNodes = (unsigned int)internalToExternal.size();
    // Depth-first order from node 0 with each node's edge to its parent.
    std::vector<unsigned int> order, subtree(numNodes, 1);
    std::vector<int> parentEdge(numNodes, -1);
    std::vector<bool> seen(numNodes, false);
    order.reserve(numNodes);
    std::vector<unsigned int> stack(1, 0);
    seen[0] = true;
    while (!stack.empty()) {
        const unsigned int node = stack.back();
        stack.pop_back();
        order.push_back(node);
        if (node >= adjacency.size()) continue;
        for (const unsigned int e : adjacency[node]) {
            const unsigned int other = edges[e].first == node ? edges[e].second : edges[e].first;
            if (seen[other]) continue;
            seen[other] = true;
            parentEdge[other] = (int)e;
            stack.push_back(other);
        }
    }
    // Each node comes after its parent in the order, so walking it backward adds a subtree into
    // its parent only once that subtree is complete. Index 0, the root, has no parent edge and is
    // skipped.
    for (size_t i = order.size(); i-- > 1;) {
        const unsigned int node = order[i];
        const auto& edge = edges[(size_t)parentEdge[node]];
        subtree[edge.first == node ? edge.second : edge.first] += subtree[node];
    }
    // Example: for the chain 0-1-2 the subtrees are 3, 2 and 1. Edge (0,1) has y=1 as its child,
    // giving {1, 2}, and edge (1,2) gets {2, 1}.
    for (unsigned int e = 0; e < edges.size(); ++e) {
        const unsigned int x = edges[e].first, y = edges[e].second;
        if (parentEdge[y] == (int)e)
            sideCounts[e] = {numNodes - subtree[y], subtree[y]};
        else
            sideCounts[e] = {subtree[x], numNodes - subtree[x]};
    }
}

unsigned int Graph::computeleft(unsigned int edge) {
    // Each computed count is at least 1, so the zeros placed by representative start one full
    // pass, and later calls only look the counts up.
    if (sideCounts[edge].first == 0) _computeSides();
    return sideCounts[edge].first;
}

unsigned int Graph::computeright(unsigned int edge) {
    if (sideCounts[edge].second == 0) _computeSides();
    return sideCounts[edge].second;
}

int Graph::representative(const std::vector<Join>& joins) {
    _reset();
    for (const Join& join : joins) {
        const unsigned int x = extToInternal((int)join.first), y = extToInternal((int)join.second);
        // Only joins between separate parts become edges: the edges form a tree.
        if (!nodeSets.unite(x, y)) continue;
        const unsigned int e = (unsigned int)edges.size();
        edges.emplace_back(x, y);
        recordEdge(x, e);
        recordEdge(y, e);
    }
    // With no joins there are no nodes, and the result is -1.
    if (internalToExternal.empty()) return -1;
    sideCounts.assign(edges.size(), {0, 0});
    for (unsigned int e = 0; e < edges.size(); ++e) {
        computeleft(e);
        computeright(e);
    }

    std::vector<bool> visited(internalToExternal.size(), false);
    unsigned int current = 0;
    // Each step moves to the neighbour whose side of the shared edge holds the most nodes, taking
    // the first one on ties. The loop stops once that neighbour was already visited, and that
    // neighbour's read is returned.
    for (;;) {
        visited[current] = true;
        unsigned int best = 0, bestSize = 0;
        if (current < adjacency.size()) {
            for (const unsigned int e : adjacency[current]) {
                const bool first = edges[e].first == current;
                const unsigned int other = first ? edges[e].second : edges[e].first;
                const unsigned int size = first ? sideCounts[e].second : sideCounts[e].first;
                if (size > bestSize) {
                    bestSize = size;
                    best = other;
                }
            }
        }
        current = best;
        if (visited[current]) break;
    }
    return internalToExternal[current];
}
