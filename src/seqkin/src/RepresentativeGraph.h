// The representative of a single-link cluster: the tree of the joins that
// merged it, with the number of reads on each side of every edge; a walk
// from the cluster's first read toward the larger side ends where it turns
// back, and that read represents the cluster.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "JoinRecords.h"
#include "UnionFind.h"

class Graph {
public:
    // The representative read of the cluster joined by joins (in join
    // order). The graph is reset first, so one object serves every cluster.
    int representative(const std::vector<Join>& joins);

    // Node number of a read id; numbers are dense in order of first use.
    unsigned int extToInternal(int readId);
    void recordEdge(unsigned int node, unsigned int edge);
    // Nodes on the first (left) or second (right) node's side of an edge.
    unsigned int computeleft(unsigned int edge);
    unsigned int computeright(unsigned int edge);

private:
    void _reset();
    // Fills every edge's side counts from subtree sizes, without recursion,
    // so chain-shaped clusters of any size are safe.
    void _computeSides();

    std::map<int, unsigned int> externalToInternal;
    std::vector<int> internalToExternal;
    UnionFind nodeSets;
    std::vector<std::pair<unsigned int, unsigned int> > edges;
    std::vector<std::pair<unsigned int, unsigned int> > sideCounts;  // (left, right); 0: not computed
    std::vector<std::vector<unsigned int> > adjacency;
};
