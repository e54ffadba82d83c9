/*
 * Fills the clustering settings of a run from parsed options. applyOptions runs four steps in a
 * fixed order: modes first, because the later steps test the chosen mode and read workingPercent;
 * then matching, seeding and outputs. Conflicting switches end the process with status 1.
 * Out-of-range values go through refuseValue or an exit with 255. Options that don't suit the mode
 * only warn and are mostly stored anyway.
 */
#include "ClusterContext.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "ClusterOptionParser.h"
#include "Failure.h"

namespace {

const char* const defaultOutputPath = "QelReadClusters.fna";

// A value the run cannot use: its message, the pointer to the usage text,
// and the run ends as a failure.
[[noreturn]] void refuseValue(const char* message) {
    warn("%s", message);
    die("Run with no arguments for usage.\n");
    exit(255);  // die returns while another thread is already ending the process
}

// sysconf gives -1 when the count is unknown, so the result is clamped to at least 1.
int onlineProcessors() {
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n < 1 ? 1 : (int)n;
}

}  // namespace

ClusterContext::ClusterContext() : Context(".", "assembly", false, true, false) {
    // The read store's primer warning is meant for assembly projects.
    primerWarning = false;
}

// This order fixes both which settings the later steps see and the order of their warnings.
void ClusterContext::applyOptions(const ClusterOptionParser& options) {
    applyModes(options);
    applyMatching(options);
    applySeeding(options);
    applyOutputs(options);
}

void ClusterContext::applyModes(const ClusterOptionParser& options) {
    static const struct {
        const char* option;
        ClusterMode mode;
    } MODES[] = {{"diff", DIFFICULTY}, {"complete", COMPLETE_LINK}, {"ave", GROUP_AVERAGE}, {"exact", EXACT},
                 {"artifact", ARTIFACT}};
    // list gathers the names of the given modes for the message. For -complete -ave it reads "
    // -complete and -ave".
    std::string list;
    int given = 0;
    for (const auto& m : MODES) {
        if (!options.hasOption(m.option)) continue;
        mode = m.mode;
        list += std::string(given++ ? " and -" : " -") + m.option;
    }
    // Any second mode ends the run here, so the mode kept by the loop is used only when exactly
    // one was given. With none, mode keeps its initial SINGLE_LINK.
    if (given > 1) {
        warn("The modes%s are mutually exclusive.\n", list.c_str());
        exit(1);
    }

    const bool pct = options.hasOption("pct");
    if (pct && mode == EXACT) {
        warn("The switches -pct and -exact are mutually exclusive.\n");
        exit(1);
    }
    if (pct && mode == ARTIFACT) {
        warn("The switches -pct and -artifact are mutually exclusive.\n");
        exit(1);
    }

    // -pct must lie in 1..100. Without it, only the three linkage modes take the default percent
    // and warn about it; DIFFICULTY, EXACT and ARTIFACT leave overlapMinMatchIdentity untouched.
    if (pct) {
        workingPercent = options.getIntVal("pct");
        if (workingPercent < 1 || workingPercent > 100) refuseValue("Percent not a percentage.\n");
        overlapMinMatchIdentity = workingPercent;
    } else if (mode == SINGLE_LINK || mode == COMPLETE_LINK || mode == GROUP_AVERAGE) {
        warn("Doing percentage match with default of %d percent.\n", workingPercent);
        overlapMinMatchIdentity = workingPercent;
    }
}

void ClusterContext::applyMatching(const ClusterOptionParser& options) {
    if (options.hasOption("real")) {
        if (mode == EXACT) warn("-real switch not valid for exact clustering mode.  Just so you know.\n");
        if (mode == ARTIFACT) warn("-real switch not valid for artifact clustering mode.  Just so you know.\n");
        // The cheap count test is relaxed; the edit distance applies the percent.
        realPercent = workingPercent;
        // For example, 90 percent gives a count threshold of 80 and an edit-distance threshold of
        // 90.
        overlapMinMatchIdentity = 2 * workingPercent - 100;
    }

    if (options.hasOption("first")) {
        firstClusters = options.getIntVal("first");
        if (firstClusters < 0) refuseValue("Number of clusters to output (-first) < 0.\n");
    }

    // This check relies on applyModes having already set mode. -faster turns on only in
    // SINGLE_LINK, and it always brings -fast with it.
    if (options.hasOption("fast") || options.hasOption("faster")) {
        if (mode == EXACT) {
            warn("-fast and -faster don't help exact match clustering.  Just so you know.\n");
        } else if (mode == ARTIFACT) {
            warn("-fast and -faster don't help artifact clustering.  Just so you know.\n");
        } else {
            if (!options.hasOption("cpu")) warn("Consider using the -cpu switch to make things faster as well.\n");
            fast = true;
            if (options.hasOption("faster")) {
                if (mode == SINGLE_LINK)
                    faster = true;
                else
                    warn("-faster doesn't help non-single-link clustering at the moment.  Just so you know.\n");
            }
        }
    }

    // numCPU is reset to 1 whenever -cpu is absent. -cpu 0 means every online processor, and
    // larger requests are cut down. With 8 online, -cpu 12 warns and uses 8.
    numCPU = 1;
    if (options.hasOption("cpu")) {
        if (mode == EXACT) warn("-cpu not helpful for exact match clustering.  Just so you know.\n");
        if (mode == ARTIFACT) warn("-cpu not helpful for artifact clustering.  Just so you know.\n");
        int cpus = options.getIntVal("cpu");
        if (cpus < 0) refuseValue("Number of cpus to use < 0.\n");
        const int available = onlineProcessors();
        if (cpus > available) {
            warn("Number of cpus to use > available %d; setting to %d\n", available, available);
            cpus = available;
        }
        numCPU = cpus == 0 ? available : cpus;
    }

    minimumReadLength = 1;
    // Values below 1 are raised to 1, so every read must have at least one base.
    if (options.hasOption("minrl")) minimumReadLength = std::max(1, options.getIntVal("minrl"));
    if (options.hasOption("maxrl")) maxReadLength = options.getIntVal("maxrl");
    if (options.hasOption("debug")) debugMode = options.getIntVal("debug");
}

void ClusterContext::applySeeding(const ClusterOptionParser& options) {
    overlapSeedLength = 16;
    if (options.hasOption("sl")) {
        if (mode == EXACT) warn("Exact clustering doesn't use seeds -- -sl switch redundant\n");
        overlapSeedLength = options.getIntVal("sl");
        if (overlapSeedLength < 2 || overlapSeedLength > 32) refuseValue("Seed length not in the range 2..32\n");
    }
    // The default step is half the seed length as it stands after -sl. So -sl 20 gives step 10,
    // and the default 16 gives 8.
    overlapSeedStep = overlapSeedLength / 2;
    if (options.hasOption("ss")) {
        if (mode == EXACT) warn("Exact clustering doesn't use seeds -- -ss switch redundant\n");
        overlapSeedStep = options.getIntVal("ss");
        if (overlapSeedStep < 1) refuseValue("Seed step < 1.\n");
    }

    if (options.hasOption("minartlen")) {
        minArtifactLength = options.getIntVal("minartlen");
        if (mode != ARTIFACT) warn("-minartlen switch only applies to -artifact clustering.  Ignoring.\n");
    }
    if (options.hasOption("minsf")) {
        if (mode == EXACT)
            warn("Exact clustering doesn't use seeds, just so you know -- ignoring the -minsf switch.\n");
        // A negative count is refused. 0 keeps the default of no pruning.
        minSeedFrequency = options.getIntVal("minsf");
        if (minSeedFrequency < 0) refuseValue("Seed frequency count < 0.\n");
    }

    reverseMatches = true;
    if (options.hasOption("norev")) {
        if (mode == ARTIFACT)
            warn("Artifact clustering is currently only forward -- ignoring the -norev switch.\n");
        if (mode == EXACT) warn("Exact clustering is currently only forward -- ignoring the -norev switch.\n");
        reverseMatches = false;
    }
    if (options.hasOption("large")) {
        if (mode == ARTIFACT) warn("-large switch has no effect for artifact clustering.\n");
        if (mode == EXACT) warn("-large switch has no effect for exact match clustering.\n");
        largeMode = true;
    }
}

void ClusterContext::applyOutputs(const ClusterOptionParser& options) {
    if (options.hasOption("proof")) proofPath = options.getStrVal("proof");

    // -from is one-based on the command line and stored zero-based. -from 5 gives 4, and both 0
    // and 1 give 0. A negative value stays negative and ends the run.
    if (options.hasOption("from")) {
        const int from = options.getIntVal("from");
        fromBase = from > 0 ? from - 1 : from;
        if (fromBase < 0) {
            warn("-from switch has negative value.  Run with no arguments for usage.\n");
            exit(255);
        }
    }
    if (options.hasOption("for")) {
        forBases = options.getIntVal("for");
        // A negative length would make every window end before it starts.
        if (forBases < 0) {
            warn("-for switch has negative value.  Run with no arguments for usage.\n");
            exit(255);
        }
    }

    autoTrimming = options.hasOption("trim");
    // Only complete-link clustering sets recordSimilarities here.
    if (mode == COMPLETE_LINK) recordSimilarities = true;

    // Without -o, output goes to the default file name in the current directory.
    outputPath = options.hasOption("o") ? options.getStrVal("o") : defaultOutputPath;
    noHeader = true;

    if (options.hasOption("mincs")) {
        minClusterSize = options.getIntVal("mincs");
        if (minClusterSize < 0) refuseValue("Minimum cluster size (-mincs) < 0.\n");
    }
    if (options.hasOption("ohist")) histogramPath = options.getStrVal("ohist");
    if (options.hasOption("ostats")) statsPath = options.getStrVal("ostats");

    if (options.hasOption("omembers")) membersPath = options.getStrVal("omembers");

    if (options.hasOption("merge")) {
        if (mode != COMPLETE_LINK) warn("The -merge switch only applies to complete clustering.\n");
        // -merge takes no value of its own. It copies the run's percent, whether from -pct or the
        // default.
        mergePercent = workingPercent;
    }
}

std::string ClusterContext::largeTempTemplate() const {
    // For example, "out.fna" gives "out.fna.tmpXXXXXX", and "-" gives the default name plus the
    // same suffix.
    return (outputPath == "-" ? std::string(defaultOutputPath) : outputPath) + ".tmpXXXXXX";
}
