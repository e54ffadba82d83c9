/*
 * Lists the FASTA/quality pairs a run writes and checks them twice. Before reading, the names the
 * options give are checked against the standard streams. Once the reads are loaded, the real pairs
 * are checked against each other, the files read and the streams.
 */
#include "FastasetOutputs.h"

#include <cstdio>

#include "MIDSplit.h"
#include "OutputCheck.h"
#include "OutputStart.h"

std::vector<FastaPair> outputPairs(const FastasetOptions& opt, const FastaPair& plain, int handleCount) {
    if (opt.split == SPLIT_INFO) return {};
    if (opt.split == SPLIT_NONE) return {plain};
    return splitOutputPairs(opt, plain.fasta.c_str(), handleCount);
}

bool namedOutputsOffTheStreams(const FastasetOptions& opt, const FastaPair& plain, const char* firstInput) {
    if (opt.split == SPLIT_INFO) return true;
    std::vector<FastaPair> pairs = {plain};
    if (opt.split == SPLIT_FILES) pairs = schemeOutputPairs(opt, plain.fasta.c_str(), firstInput);
    std::vector<std::string> fastaFiles, qualFiles;
    for (const FastaPair& pair : pairs) {
        fastaFiles.push_back(pair.fasta);
        qualFiles.push_back(pair.qual);
    }
    // FASTA names are checked against every standard stream and quality names only against
    // standard output, since whether a quality file is written is not yet known.
    return outputsOffTheStreams(fastaFiles) && outputsOffStandardOutput(qualFiles);
}

bool outputsWritable(const std::vector<FastaPair>& pairs, bool scores, const FilesRead& filesRead) {
    std::vector<std::string> outputs;
    for (const FastaPair& pair : pairs) {
        outputs.push_back(pair.fasta);
        if (scores) outputs.push_back(pair.qual);
    }
    if (!outputsAllowed(outputs, filesRead)) return false;
    // Each is opened afresh and written from its first byte.
    for (const FastaPair& pair : pairs) {
        std::string refusal = outputStartRefusal(pair.fasta, "FASTA output");
        // A quality file is judged only after its FASTA file passed; the first refusal is printed
        // and ends the check.
        if (refusal.empty() && scores) refusal = outputStartRefusal(pair.qual, "quality output");
        if (!refusal.empty()) {
            fputs(refusal.c_str(), stderr);
            return false;
        }
    }
    return true;
}
