/*
 * Writes the output of exact and artifact grouping and holds the stream and header helpers that
 * the other writers share. Groups are counted into a size histogram, stable-sorted largest first,
 * then cut by -mincs and -first. After that, the optional histogram file, the run header and one
 * record per kept group are written, followed by the optional members table. Each record holds the
 * group's number, its shared text in 60-column lines and its reads.
 */
#include "ClusterFile.h"

#include <algorithm>
#include <map>
#include <vector>

#include "ClusterContext.h"
#include "Failure.h"
#include "InPlaceOpen.h"
#include "Logger.h"
#include "OutputEnd.h"
#include "SeqCache.h"
#include "SeqGroups.h"

namespace {

const int LINE_WIDTH = 60;

}  // namespace

FILE* ClusterFile::openRepresentatives(ClusterContext* context) {
    // "-" sends the representatives to standard out without trying to open a file.
    if (context->outputPath == "-") {
        context->logger->print("Writing output to standard out.\n");
        return stdout;
    }
    // The message is built before the open so that both the fatal path and the fallback print the
    // same text.
    const std::string failure = "Error:  Unable to open file:  " + context->outputPath + "\n";
    FILE* fp = openInPlace(context->outputPath.c_str());
    if (fp == nullptr) {
        // Falling back to standard out only happens when standardOutputTakesOutput allows it;
        // otherwise the run ends here.
        if (!standardOutputTakesOutput(context->standardOutputClosed)) die("%s", failure.c_str());
        warn("%s", failure.c_str());
        warn("Writing to standard out instead.\n");
        return stdout;
    }
    context->logger->print("Writing output to %s.\n", context->outputPath.c_str());
    return fp;
}

FILE* ClusterFile::openMembers(ClusterContext* context) {
    // An empty path means no members file, so callers must test the returned stream for null.
    if (context->membersPath.empty()) return nullptr;
    FILE* fp = openOutput(context->membersPath, "Error: can't open members file " + context->membersPath + "\n");
    context->logger->print("Writing cluster members to %s\n", context->membersPath.c_str());
    // The heading is written here so every writer that opens a members file gets it exactly once.
    fputs("Accno\tClusterid\n", fp);
    return fp;
}

void ClusterFile::writeSequenceLines(FILE* out, const char* text, int len) {
    // The last line takes what is left: len 130 gives lines of 60, 60 and 10, and len 0 writes
    // nothing.
    for (int at = 0; at < len; at += LINE_WIDTH) {
        fwrite(text + at, 1, (size_t)std::min(LINE_WIDTH, len - at), out);
        fputc('\n', out);
    }
}

void ClusterFile::generateHeader(ClusterContext* context, std::ostringstream& out) {
    static const char* const KINDS[] = {"Clustering by exact sequences.\n", "Clustering by artifact detection\n",
                                        "Clustering by counting bases.\n", "Clustering by counting seeds.\n"};
    const int kind = context->clusterMethod;
    // A method outside 0..3 gets no method line, but the rest of the header is still written.
    if (kind >= 0 && kind <= 3) out << KINDS[kind];
    out << "Min read length: " << context->minimumReadLength << "\n";
    // A maximum of 0 is reported as 10000.
    out << "Max read length: " << (context->maxReadLength == 0 ? 10000 : context->maxReadLength) << "\n";
    out << "From base: " << context->fromBase << "\n";
    out << "For bases: " << context->forBases << "\n";
    if (kind == 2 || kind == 3) out << "Percent match: " << context->overlapMinMatchIdentity << "\n";
    if (kind != 0) {
        out << "Kmer length: " << context->overlapSeedLength << "\n";
        out << "Kmer step: " << context->overlapSeedStep << "\n";
    }
    // Artifact detection with frequency 0 prints DEFAULT. Other seed-based methods print the
    // value, tagged "(no pruning)" when it is 0. Exact clustering prints no frequency line.
    if (kind == 1 && context->minSeedFrequency == 0) {
        out << "Seed frequency threshold: DEFAULT (0)\n";
    } else if (kind != 0) {
        out << "Seed frequency threshold: " << context->minSeedFrequency
            << (context->minSeedFrequency == 0 ? " (no pruning)" : "") << "\n";
    }
    out << (context->reverseMatches ? "Doing reverse complement matches.\n" : "NOT doing reverse complement matches.\n");
    out << "Min cluster size: " << context->minClusterSize << "\n";
}

void ClusterFile::generateOutput(ClusterContext* context, SeqCache* seqCache, SeqGroups& groups) {
    Logger* log = context->logger;
    log->print("There are %zu clusters.\n", groups.numGroups());

    log->print("Sorting clusters by size.\n");
    // Maps member count to the number of groups of that size, over every group before trimming.
    // The std::map writes sizes in ascending order.
    std::map<size_t, size_t> histogram;
    std::vector<std::pair<size_t, size_t> > kept;  // (group, size)
    kept.reserve(groups.numGroups());
    for (size_t g = 0; g < groups.numGroups(); ++g) {
        ++histogram[groups.numMembers(g)];
        kept.emplace_back(g, groups.numMembers(g));
    }
    // Equal sizes keep the order in which their texts first appeared.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const std::pair<size_t, size_t>& a, const std::pair<size_t, size_t>& b) {
                         return a.second > b.second;
                     });

    log->print("Trimming clusters by size.\n");
    size_t keep = 0;
    while (keep < kept.size() && kept[keep].second >= (size_t)context->minClusterSize) ++keep;
    // -first 0 leaves only the sequence count as the limit.
    const size_t limit = context->firstClusters == 0 ? (size_t)seqCache->getNumSequences()
                                                     : (size_t)context->firstClusters;
    kept.resize(std::min(keep, limit));

    FILE* reps = openRepresentatives(context);

    if (!context->histogramPath.empty()) {
        FILE* hist = nullptr;
        if (context->histogramPath == "-") {
            log->print("Writing histogram to standard out.\n");
            hist = stdout;
        } else {
            hist = openOutput(context->histogramPath, "Can't open histogram file: " + context->histogramPath + "\n");
            warn("Writing histogram to %s\n", context->histogramPath.c_str());
        }
        for (const auto& h : histogram) fprintf(hist, "%zu %zu\n", h.first, h.second);
        finishOutput(hist, context->histogramPath);
    }

    if (!context->noHeader) {
        std::ostringstream header;
        generateHeader(context, header);
        fputs(header.str().c_str(), reps);
    }

    FILE* members = openMembers(context);
    // Numbers start at 1, so group number n sits at kept[n - 1].
    for (size_t number = 1; number <= kept.size(); ++number) {
        const size_t g = kept[number - 1].first;
        const std::string_view text = groups.text(g);
        const unsigned int* ids = groups.membersBegin(g);
        const size_t count = groups.numMembers(g);
        fprintf(reps, ">%d length=%d members=%d\n", (int)number, (int)text.size(), (int)count);
        writeSequenceLines(reps, text.data(), (int)text.size());
        // The read list follows the sequence only when the header is on; the members file is
        // written either way.
        if (!context->noHeader) {
            fputs("Reads:\n", reps);
            for (size_t m = 0; m < count; ++m) fprintf(reps, "%s\n", seqCache->getAccno((int)ids[m]));
        }
        if (members != nullptr)
            for (size_t m = 0; m < count; ++m)
                fprintf(members, "%s\t%d\n", seqCache->getAccno((int)ids[m]), (int)number);
    }

    finishOutput(reps, context->outputPath);
    finishOutput(members, context->membersPath);
}
