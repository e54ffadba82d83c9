// A post-pass for complete-link clusterings: merges two finished clusters
// when their representatives are alike and every member of the one is
// alike to every member of the other, by edit-distance percentage on both
// strands (the -real percentage, or 95).
#pragma once

#include <list>
#include <map>
#include <utility>
#include <vector>

#include "ClusterFile.h"
#include "EditDistance.h"
#include "stringbuffer.h"

class ClusterContext;
class SeqCache;

class CompleteClusterCompleter {
public:
    CompleteClusterCompleter(ClusterContext* context, SeqCache* seqCache) : context(context), seqCache(seqCache) {}

    int calcEditDistance(const char* q, int qlen, const char* s, int slen);
    // Percent similarity (0 to 100) of two reads' windows, the better strand
    // unless -norev; 0 when either window is empty.
    float calcEditMatch(unsigned int a, unsigned int b);
    // The first pair (x[i], y[j]) below threshold, in order.
    bool findCounterExample(float threshold, std::vector<unsigned int>& x, std::vector<unsigned int>& y,
                            unsigned int& a, unsigned int& b);
    // Merges in place; the result is sorted by member count, largest first.
    void completeThis(std::vector<ClusterStruct>& clusters);

    // Records for the clusters named in order (its first values), with their
    // representatives (0, and entered so, when a cluster has none).
    static void convert(std::map<unsigned int, std::vector<unsigned int> >& lists,
                        const std::vector<std::pair<unsigned int, unsigned int> >& order,
                        std::map<unsigned int, unsigned int>& representatives, std::list<ClusterStruct>& out);
    static void convert(std::map<unsigned int, std::vector<unsigned int> >& lists,
                        const std::vector<std::pair<unsigned int, unsigned int> >& order,
                        std::map<unsigned int, unsigned int>& representatives, std::vector<ClusterStruct>& out);
    static void convert(const std::vector<ClusterStruct>& in, std::list<ClusterStruct>& out);
    static void convert(const std::list<ClusterStruct>& in, std::vector<ClusterStruct>& out);

private:
    // The read's window; false when it has no base there.
    bool _window(unsigned int id, stringbuffer& buf, const char*& text, int& len);

    ClusterContext* context;
    SeqCache* seqCache;
    EditDistance rows;
    stringbuffer aBuf{128}, bBuf{128}, rcBuf{128};
};
