// The records passed from the join finders to the clusterings and writers.
// Read ids are the dense ids of the read store.
#pragma once

#include <deque>
#include <utility>
#include <vector>

// A single-link merge: (query read, partner read), the query lower.
struct Join {
    unsigned int first;
    unsigned int second;
};
// Merges in the order they happened: a spanning forest of the clusters.
typedef std::vector<Join> Joins;

// A scored match; the similarity is a fraction from 0 to 1.
template <class Percent>
struct CompleteJoin {
    unsigned int first;
    unsigned int second;
    Percent similarity;
};
// Every accepted match of the complete-link and group-average modes; a pair
// matched in both orientations appears twice.
template <class Similarity>
using CompleteJoins = std::deque<CompleteJoin<Similarity> >;

// One member list per cluster, for the cluster-list writer.
typedef std::vector<std::vector<unsigned int> > Clusters;

// ((representative, member), similarity) of the statistics table.
typedef std::pair<std::pair<unsigned int, unsigned int>, float> EditMatch;
