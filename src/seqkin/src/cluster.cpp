// seqkin: clusters reads by sequence similarity. The driver sets up the code
// tables, reads the command line and settings, checks and loads every input
// into the read store, runs the one clustering mode and ends the process.
// Nothing is freed: every large object lives until exit.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CASTClusterer.h"
#include "ClusterClassifier.h"
#include "ClusterContext.h"
#include "ClusterFile.h"
#include "ClusterOptionParser.h"
#include "CodeTables.h"
#include "CompleteClusterer.h"
#include "Failure.h"
#include "FileIdentity.h"
#include "InputCheck.h"
#include "InputFile.h"
#include "JoinRecordFile.h"
#include "Logger.h"
#include "OpenFilesLimit.h"
#include "OutputEnd.h"
#include "RunPaths.h"
#include "SafeAlloc.h"
#include "SeqCache.h"
#include "SeqGroupModes.h"
#include "StandardStreams.h"
#include "ThreadedClusterer.h"
#include "ThreadedEditDist.h"
#include "stringbuffer.h"

ClusterContext* context = nullptr;

namespace {

// Checks and collects every input argument; an input the kernel does not
// let this process reach, or one the checks refuse, ends the run before
// anything is loaded. Each is looked up once, by its name as given; every
// later open must find the file found then, which the comparison with the
// outputs uses too. No descriptor is held for an input between its opens.
// The inputs, as given, with what they led to.
std::vector<InputPath> addInputFiles(ClusterContext* ctx, int argc, char** argv, int first) {
    setInputCheckContext(ctx);
    std::vector<InputPath> inputs;
    for (int i = first; i < argc; ++i) {
        InputFile* file = checkInputFile(argv[i]);
        if (file == nullptr) exit(255);
        ctx->readFiles.push_back(file);
        InputPath input = {argv[i], file->found, "", FileIdentity()};
        if (file->isFastaFile() && file->hasQual()) {
            input.qualName = file->getQualPath();
            input.qualFile = file->qualFound;
        }
        inputs.push_back(input);
    }
    ctx->projectKind = Context::ASSEMBLY_PROJECT;
    ctx->refFiles.clear();
    ctx->refSetCount = 0;
    return inputs;
}

SeqCache* loadReads(ClusterContext* ctx) {
    SeqCache* seqCache = new SeqCache(ctx, false);
    for (InputFile* file : ctx->readFiles) {
        if (file->isFlowset())
            seqCache->addFlowset(file);
        else
            seqCache->addFastaFile(file);
    }
    const SeqCache::LeftOutReads& out = seqCache->leftOut;
    if (out.total() > 0)
        ctx->logger->print("Left out %d reads: %d too short, %d with too many Ns, %d too long.\n", out.total(),
                           out.tooShort, out.tooManyNs, out.tooLong);
    return seqCache;
}

// Hidden check that every read's stored bases agree with its stored length.
[[noreturn]] void checkStoredLengths(SeqCache* seqCache) {
    stringbuffer bases;
    const int n = seqCache->getNumSequences();
    for (int i = 0; i < n; ++i) {
        seqCache->getSeqBases(i, bases);
        if (bases.getLen() != (int)seqCache->scmList[i].length)
            warn("Disagree on accession %s -- lengths %d and %d\n", seqCache->getAccno(i),
                 (int)seqCache->scmList[i].length, bases.getLen());
    }
    exit(1);
}

// Complete link: the groups of two or more reads, in increasing order of
// their root, each in increasing read id.
void clusterCompleteLink(ClusterContext* ctx, SeqCache* seqCache, CompleteJoins<float>& completeJoins,
                         const IdenticalWindows& classes) {
    ctx->logger->print("Doing complete clustering.  Please wait.\n");
    CompleteClusterer* clusterer = new CompleteClusterer(ctx, seqCache);
    clusterer->cluster(completeJoins, classes);
    std::map<unsigned int, std::vector<unsigned int> > groups;
    const std::vector<int>& parents = clusterer->unionFind.getParents();
    for (size_t x = 0; x < parents.size(); ++x)
        if (parents[x] != -1) groups[clusterer->unionFind.find((unsigned int)x)].push_back((unsigned int)x);
    Clusters clusters;
    for (auto& group : groups)
        if (group.second.size() > 1) clusters.push_back(std::move(group.second));
    ctx->logger->print("There are %zu clusters.\n", clusters.size());
    ClusterFile::generateOutput(ctx, seqCache, clusters);
}

// Group average: every CAST set, whatever its size.
void clusterGroupAverage(ClusterContext* ctx, SeqCache* seqCache, CompleteJoins<float>& completeJoins,
                         const IdenticalWindows& classes) {
    ctx->logger->print("Doing CAST group average clustering.\n");
    CASTClusterer* clusterer = new CASTClusterer(ctx, seqCache);
    std::vector<std::set<unsigned int> > sets;
    clusterer->cluster(completeJoins, classes, (float)ctx->workingPercent / 100.0f, sets);
    Clusters clusters;
    for (const auto& set : sets) clusters.emplace_back(set.begin(), set.end());
    ClusterFile::generateOutput(ctx, seqCache, clusters);
}

// Before every other unit's static set-up, which allocates too: memory
// exhausted there or in main ends through the failure path, never in an
// uncaught std::bad_alloc.
__attribute__((constructor(101))) void handleExhaustionFromTheStart() { dieWhenOutOfMemory(); }

}  // namespace

int main(int argc, char** argv) {
    // No output file may take the descriptor of a closed standard stream.
    ClosedStandardStreams closed;
    if (!holdClosedStandardStreams(closed)) die("Error:  Unable to open file:  /dev/null\n");
    initCodeTables();

    ClusterOptionParser* options = new ClusterOptionParser(argc, argv);
    const int first = options->parse();
    if (first >= argc) {
        warn("No input file.\n");
        options->usage(false);
        // Only the bare command is a request for the usage text.
        exit(argc == 1 ? 0 : 255);
    }

    context = new ClusterContext();
    context->applyOptions(*options);
    context->standardOutputClosed = closed.output;
    const std::vector<InputPath> inputs = addInputFiles(context, argc, argv, first);
    const bool study = options->hasOption("study");
    const std::string refusal =
        runPathsRefusal(inputs, writtenOutputs(*context, study), *context, study, closed);
    if (!refusal.empty()) {
        warn("%s", refusal.c_str());
        exit(255);
    }

    FILE* logStream = stderr;
    if (options->hasOption("quiet")) {
        logStream = fopen("/dev/null", "w");
        if (logStream == nullptr) die("Error:  Unable to open file:  /dev/null\n");
    }
    context->logger = new Logger(logStream);
    const std::string shortage = openFilesShortage(filesOpenAtOnce(inputs, writtenOutputs(*context, study)));
    if (!shortage.empty()) {
        warn("%s", shortage.c_str());
        exit(255);
    }

    SeqCache* seqCache = loadReads(context);
    if (context->debugMode == 46) checkStoredLengths(seqCache);

    switch (context->mode) {
        case ClusterContext::DIFFICULTY:
            estimate_difficulty(context, seqCache);
            endRun();
        case ClusterContext::ARTIFACT:
            context->clusterMethod = ClusterContext::ARTIFACT_DETECTION;
            cluster_artifacts(context, seqCache);
            endRun();
        case ClusterContext::EXACT:
            context->clusterMethod = ClusterContext::EXACT_SEQUENCES;
            cluster_exact(context, seqCache);
            endRun();
        default:
            break;
    }
    if (context->mode == ClusterContext::GROUP_AVERAGE) context->recordSimilarities = true;

    // The join finder that runs owns the results the later steps read.
    Joins* joins = nullptr;
    UnionFind* unionFind = nullptr;
    CompleteJoins<float>* completeJoins = nullptr;
    const IdenticalWindows* classes = nullptr;
    if (context->numCPU == 1) {
        ClusterClassifier* classifier = new ClusterClassifier(seqCache, context);
        classifier->doCluster();
        joins = &classifier->joins;
        unionFind = &classifier->unionFind;
        completeJoins = &classifier->completeJoins;
        classes = &classifier->windows;
    } else {
        ThreadedClusterer* clusterer = new ThreadedClusterer(seqCache, context);
        clusterer->study = study;
        clusterer->buildSeedTable();
        clusterer->doCluster();
        clusterer->freeSeedTable();
        joins = &clusterer->joins;
        unionFind = &clusterer->unionFind;
        completeJoins = &clusterer->completeJoins;
        classes = &clusterer->windows;
    }

    if (context->debugMode == 47) {
        context->logger->print("Writing COMPLETE.DEBUG\n");
        writeJoinRecords("COMPLETE.DEBUG", *completeJoins, *classes, seqCache);
    }
    if (study) {
        writeJoinRecords("JOINS.APPROX", *completeJoins, *classes, seqCache);
        ThreadedEditDist<CompleteJoin<float>, CompleteJoins<float> > editDist(
            seqCache, context, context->reverseMatches, seqCache->getNumSequences());
        editDist.calcMatchSimilarities(*completeJoins);
        writeJoinRecords("JOINS.EDITDIST", *completeJoins, *classes, seqCache);
        endRun();
    }

    switch (context->mode) {
        case ClusterContext::COMPLETE_LINK:
            clusterCompleteLink(context, seqCache, *completeJoins, *classes);
            break;
        case ClusterContext::GROUP_AVERAGE:
            clusterGroupAverage(context, seqCache, *completeJoins, *classes);
            break;
        default:
            ClusterFile::generateOutput(context, seqCache, *joins, *unionFind);
    }
    endRun();
}
