// The writers of the modes that pick a representative read: single link
// (from the union-find and its joins) and cluster lists.
#include <algorithm>
#include <unordered_map>

#include "ClusterContext.h"
#include "ClusterFile.h"
#include "Logger.h"
#include "OutputEnd.h"
#include "ReadWindow.h"
#include "RepresentativeGraph.h"
#include "SeqCache.h"
#include "UnionFind.h"
#include "stringbuffer.h"

namespace {

// The output streams of one writer; each stays null when its file is not asked for.
struct Streams {
    FILE* reps = nullptr;
    FILE* stats = nullptr;
    FILE* members = nullptr;
    FILE* proof = nullptr;
};

// The proof file is opened only for cluster lists and gets its heading here; the stats heading is
// written later by writeClusters.
Streams openStreams(ClusterContext* context, bool withProof) {
    Streams s;
    s.reps = ClusterFile::openRepresentatives(context);
    if (!context->statsPath.empty()) {
        s.stats =
            openOutput(context->statsPath, "Error: unable to open stats output file " + context->statsPath + "\n");
        context->logger->print("Writing stats output to %s\n", context->statsPath.c_str());
    }
    s.members = ClusterFile::openMembers(context);
    if (withProof && !context->proofPath.empty()) {
        s.proof = openOutput(context->proofPath, "Can't open proof file " + context->proofPath + "\n");
        context->logger->print("Writing proof to %s\n", context->proofPath.c_str());
        fputs("Cluster1\tCluster2\tCount\tPossible\tPercent\n", s.proof);
    }
    return s;
}

// Largest first; equal sizes by their smallest read id, so the order does
// not depend on how the clusters were found.
bool largerCluster(const std::vector<unsigned int>* a, const std::vector<unsigned int>* b) {
    if (a->size() != b->size()) return a->size() > b->size();
    // front() needs a non-empty cluster. Single-link clusters have at least two reads, and empty
    // lists are removed before sorting.
    return a->front() < b->front();
}

// The first clusters that reach -mincs, at most -first of them.
size_t keptCount(ClusterContext* context, SeqCache* seqCache, const std::vector<const std::vector<unsigned int>*>& sorted) {
    size_t keep = 0;
    while (keep < sorted.size() && sorted[keep]->size() >= (size_t)(unsigned int)context->minClusterSize) ++keep;
    const size_t limit = context->firstClusters == 0 ? (size_t)seqCache->getNumSequences()
                                                     : (size_t)context->firstClusters;
    return std::min(keep, limit);
}

void writeClusters(ClusterContext* context, SeqCache* seqCache, const std::vector<ClusterStruct>& clusters,
                   const Streams& s, bool listWriter) {
    // Filled only when a stats file is open, since measuring identities runs an edit distance per
    // member.
    std::map<unsigned int, float> percent;
    if (s.stats != nullptr) {
        fprintf(s.stats, "%s\t%s\t%s\t%s\t%s\n", "Accno", "Length", "Cluster #", "Representative", "% match");
        ClusterFile::measureMatches(context, seqCache, clusters, percent);
    }
    // Both writers print the same header. The list writer prints it before the "Writing output."
    // log line and single link after it.
    if (!context->noHeader && listWriter) {
        std::ostringstream header;
        ClusterFile::generateHeader(context, header);
        fputs(header.str().c_str(), s.reps);
    }
    context->logger->print("Writing output.\n");
    if (!context->noHeader && !listWriter) {
        std::ostringstream header;
        ClusterFile::generateHeader(context, header);
        fputs(header.str().c_str(), s.reps);
    }

    // Clipping is on when -from or -for is set; it changes only the record heading and which bases
    // are shown.
    const bool clipping = context->fromBase != 0 || context->forBases != 0;
    stringbuffer bases(10000);
    for (const ClusterStruct& cluster : clusters) {
        const int rep = (int)cluster.representative;
        const char* repAccno = seqCache->getAccno(rep);
        const int repLength = (int)seqCache->scmList[rep].length;
        if (!context->noHeader) {
            fprintf(s.reps, "Cluster %d represented by %s%s, %zu members:\n", (int)cluster.number, repAccno,
                    clipping ? " (shown clipped)" : "", cluster.members.size());
        } else if (!clipping) {
            // Without the header and without clipping, the record line names the representative's
            // full length, as replen for lists and length for single link.
            fprintf(s.reps, listWriter ? ">%s replen=%d clusterid=%d members=%zu\n"
                                       : ">%s length=%d clusterid=%d members=%zu\n",
                    repAccno, repLength, (int)cluster.number, cluster.members.size());
        } else {
            // The from value is printed 1-based: fromBase 10 and forBases 50 give "from=11
            // for=50". The for part is left out when forBases is 0.
            const std::string forText = context->forBases != 0 ? " for=" + std::to_string(context->forBases) : "";
            fprintf(s.reps, ">%s replen=%d from=%d%s clusterid=%d members=%zu\n", repAccno, repLength,
                    context->fromBase + 1, forText.c_str(), (int)cluster.number, cluster.members.size());
        }
        // One buffer is reused for every representative.
        seqCache->getSeqBases(rep, bases);
        const char* text = bases.getText();
        int len = bases.getLen();
        // A representative without a base in the window gets no sequence lines.
        if (cutToWindow(context, text, len)) ClusterFile::writeSequenceLines(s.reps, text, len);
        if (!context->noHeader) {
            fputs("Reads:\n", s.reps);
            for (const unsigned int m : cluster.members) fprintf(s.reps, "%s\n", seqCache->getAccno((int)m));
        }
        // percent[m] is read only when stats is open, which is exactly when measureMatches has
        // filled it.
        if (s.stats != nullptr)
            for (const unsigned int m : cluster.members)
                fprintf(s.stats, "%s\t%d\t%d\t%s\t%f\n", seqCache->getAccno((int)m),
                        (int)seqCache->scmList[m].length, (int)cluster.number, repAccno, (double)percent[m]);
        if (s.members != nullptr)
            for (const unsigned int m : cluster.members)
                fprintf(s.members, "%s\t%d\n", seqCache->getAccno((int)m), (int)cluster.number);
    }
}

}  // namespace

void ClusterFile::generateOutput(ClusterContext* context, SeqCache* seqCache, const Joins& joins,
                                 UnionFind& unionFind) {
    Logger* log = context->logger;
    const Streams s = openStreams(context, false);

    // Reads are visited in increasing id order, so each root's list is ascending. A parent of -1
    // marks a read absent from the union-find, which is skipped.
    std::map<unsigned int, std::vector<unsigned int> > byRoot;
    const size_t present = unionFind.getParents().size();
    for (size_t i = 0; i < present; ++i)
        if (unionFind.getParents()[i] != -1) byRoot[unionFind.find((unsigned int)i)].push_back((unsigned int)i);
    std::vector<const std::vector<unsigned int>*> sorted;
    // The pointers into byRoot stay valid because the map is not changed after this loop.
    for (const auto& entry : byRoot)
        if (entry.second.size() > 1) sorted.push_back(&entry.second);
    log->print("There are %d clusters.\n", (int)sorted.size());

    log->print("Sorting clusters by size.\n");
    // An unstable sort is enough: disjoint clusters never share a first read, so largerCluster
    // never finds two clusters equal.
    std::sort(sorted.begin(), sorted.end(), largerCluster);
    log->print("Trimming clusters by size.\n");
    sorted.resize(keptCount(context, seqCache, sorted));

    log->print("Collecting joins per cluster.\n");
    std::unordered_map<unsigned int, std::vector<Join> > joinsByRoot;
    // Each join is filed under the root of its first read, so a cluster's joins can be fetched by
    // the root of any of its members.
    for (const Join& join : joins) joinsByRoot[unionFind.find(join.first)].push_back(join);

    log->print("Finding representative reads.\n");
    Graph graph;
    std::vector<ClusterStruct> clusters;
    clusters.reserve(sorted.size());
    for (const std::vector<unsigned int>* members : sorted) {
        // operator[] yields an empty join list for a cluster whose root has no filed joins.
        const int rep = graph.representative(joinsByRoot[unionFind.find(members->front())]);
        // Numbers follow the sorted, trimmed order, starting at 1.
        clusters.push_back({(unsigned int)clusters.size() + 1, (unsigned int)rep, *members});
    }

    writeClusters(context, seqCache, clusters, s, false);
    finishOutput(s.stats, context->statsPath);
    finishOutput(s.reps, context->outputPath);
    finishOutput(s.members, context->membersPath);
}

void ClusterFile::generateOutput(ClusterContext* context, SeqCache* seqCache, Clusters& list) {
    Logger* log = context->logger;
    const Streams s = openStreams(context, true);

    log->print("Sorting clusters by size.\n");
    // Empty clusters have no representative and are not written.
    list.erase(std::remove_if(list.begin(), list.end(), [](const std::vector<unsigned int>& c) { return c.empty(); }),
               list.end());
    std::stable_sort(list.begin(), list.end(),
                     [](const std::vector<unsigned int>& a, const std::vector<unsigned int>& b) {
                         return largerCluster(&a, &b);
                     });
    log->print("Truncating clusters by size.\n");
    std::vector<const std::vector<unsigned int>*> sorted;
    for (const auto& c : list) sorted.push_back(&c);
    // sorted is used only to count the kept clusters; the cut itself is applied to the list.
    list.resize(keptCount(context, seqCache, sorted));

    std::vector<ClusterStruct> clusters;
    clusters.reserve(list.size());
    // A list's representative is its first member.
    for (const auto& members : list) clusters.push_back({(unsigned int)clusters.size() + 1, members.front(), members});

    writeClusters(context, seqCache, clusters, s, true);
    finishOutput(s.stats, context->statsPath);
    finishOutput(s.reps, context->outputPath);
    finishOutput(s.members, context->membersPath);
    // Only the proof heading is written to this stream here.
    finishOutput(s.proof, context->proofPath);
}
