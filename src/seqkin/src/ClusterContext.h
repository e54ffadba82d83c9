// The project context of one seqkin run: the base Context over the current
// directory (assembly kind, no project file, outputs in place) plus the
// clustering settings, filled once from the command line by applyOptions and
// read by every mode, join finder and writer.
#pragma once

#include <string>

#include "Context.h"

class ClusterOptionParser;

class ClusterContext : public Context {
public:
    enum ClusterMode { SINGLE_LINK, COMPLETE_LINK, GROUP_AVERAGE, EXACT, ARTIFACT, DIFFICULTY };
    // Run kinds of the run description.
    enum ClusterMethod { EXACT_SEQUENCES = 0, ARTIFACT_DETECTION = 1, COUNTING_BASES = 2, COUNTING_SEEDS = 3 };

    ClusterContext();

    // Checks and stores every option in a fixed order, so that the messages
    // come in that order. Conflicting modes end the process with status 1,
    // a refused value with status 255; everything else only warns.
    void applyOptions(const ClusterOptionParser& options);

    // Set by applyOptions: the one mode of the run and its percent.
    ClusterMode mode = SINGLE_LINK;
    int workingPercent = 90;

    int clusterMethod = EXACT_SEQUENCES;
    std::string outputPath;  // "-" is standard output
    // Standard output was closed at start: no output falls back to it.
    bool standardOutputClosed = false;
    bool reverseMatches = false;
    bool fast = false;
    int minSeedFrequency = 0;  // 0: no pruning
    int minArtifactLength = 0;
    int debugMode = 0;
    int maxReadLength = 10000;
    bool faster = false;
    int fromBase = 0;  // zero-based start of every read's compared window
    int forBases = 0;  // window length; 0: to the end
    bool noHeader = false;
    int minClusterSize = 0;
    std::string membersPath;  // empty: not written
    std::string statsPath;    // hides the project's statistics path: this run's table
    int firstClusters = 0;    // 0: all
    bool recordSimilarities = false;
    bool largeMode = false;
    int realPercent = 0;  // 0: no edit-distance confirmation
    std::string proofPath;
    int mergePercent = 0;
    std::string histogramPath;

    // The name pattern (for mkstemp) of the temporary file of -complete
    // -large: beside the output, or beside the default output name in the
    // current directory where the output is standard output.
    std::string largeTempTemplate() const;

private:
    void applyModes(const ClusterOptionParser& options);
    void applyMatching(const ClusterOptionParser& options);
    void applySeeding(const ClusterOptionParser& options);
    void applyOutputs(const ClusterOptionParser& options);
};
