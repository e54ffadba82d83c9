// The cluster output files of seqkin: the representatives FASTA, the
// members, statistics and proof tables, the size histogram, and the run
// description of the report layout. A file that cannot be opened ends the
// run with its warning and status 255; only the representatives fall back
// to standard output, where it is open for writing. Clusters are written
// largest first (equal sizes by their smallest read id) and numbered from 1
// in every file alike.
#pragma once

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "JoinRecords.h"

class ClusterContext;
class SeqCache;
class SeqGroups;
class UnionFind;

// One written cluster: its number, representative and members.
struct ClusterStruct {
    unsigned int number;
    unsigned int representative;
    std::vector<unsigned int> members;
};

class ClusterFile {
public:
    // Single link: clusters from the union-find (lone reads dropped), each
    // represented by the read its join tree chooses.
    static void generateOutput(ClusterContext* context, SeqCache* seqCache, const Joins& joins,
                               UnionFind& unionFind);
    // Cluster lists (complete link, group average): each represented by its
    // first read. Sorts and cuts the list in place.
    static void generateOutput(ClusterContext* context, SeqCache* seqCache, Clusters& clusters);
    // Exact and artifact groups: one record per group, named by its number
    // and holding the shared text; largest groups first.
    static void generateOutput(ClusterContext* context, SeqCache* seqCache, SeqGroups& groups);

    // Appends the run description of the report layout.
    static void generateHeader(ClusterContext* context, std::ostringstream& out);

    // The representatives stream: the -o file, or standard output for "-"
    // or, when it takes output (OutputEnd.h), for a file that cannot be
    // opened.
    static FILE* openRepresentatives(ClusterContext* context);
    // The members stream with its heading line, or null when not asked for.
    static FILE* openMembers(ClusterContext* context);
    // Writes text in lines of 60 characters.
    static void writeSequenceLines(FILE* out, const char* text, int len);

    // Unit-cost edit distance of two texts.
    static int getEditDistance(const char* q, int qlen, const char* s, int slen);
    // Each member's percent identity to its cluster's representative, on
    // one thread or, with -cpu 2 or more, on the edit-distance pool.
    static void measureMatches(ClusterContext* context, SeqCache* seqCache,
                               const std::vector<ClusterStruct>& clusters, std::map<unsigned int, float>& percent);
};
