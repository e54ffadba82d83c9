// fastaset: builds one FASTA file and its quality file from FASTA/quality,
// PHD and SCF inputs.
#include <cstdio>
#include <string>
#include <vector>

#include "FastaNames.h"
#include "FastasetInputs.h"
#include "FastasetOptions.h"
#include "MIDSplit.h"
#include "OutputCheck.h"
#include "RTUtil.h"
#include "SffToolsProxy.h"
#include "Util.h"
#include "accnos.h"
#include "generateSeqs.h"
#include "inthash.h"
#include "readFile.h"
#include "sc.h"
#include "seq.h"
#include "updateTemplateInfo.h"

namespace {

void status(const char* line) {
    printf("%s\n", line);
    fflush(stdout);
}

// Plain mode: every read a MID list matched, every read of an input without
// one, and the PHD and SCF reads. When that is every read, the collection
// itself (numbered as a copy would be).
bool plainRead(void* s) {
    int handle = seqGetMIDHandle(s), idx = seqGetMIDIdx(s);
    return handle == SEQ_NO_MID || (handle >= 0 && idx >= 0);
}

void* plainSelection(void* sc) {
    int total = scGetNumSeq(sc);
    int first = 0;
    while (first < total && plainRead(scGetSeq(sc, first))) first++;
    if (first == total) return sc;
    void* out = scNew();
    for (int i = 0; i < total; i++) {
        void* s = scGetSeq(sc, i);
        if (plainRead(s)) scAddSeq(out, s);
    }
    return out;
}

bool anyReadHasScores(void* sc) {
    const int total = scGetNumSeq(sc);
    for (int i = 0; i < total; i++)
        if (seqHasScores(scGetSeq(sc, i))) return true;
    return false;
}

// The files the run may write: the FASTA file and its quality file, or
// their pairs per MID name; none when only counting. Quality files only
// where some read has scores: no quality file is written otherwise.
std::vector<std::string> outputPaths(const FastasetOptions& opt, const std::string& fastaPath,
                                     const std::string& qualPath, int handleCount, bool scores) {
    if (opt.split == SPLIT_INFO) return {};
    std::vector<std::string> paths;
    if (opt.split == SPLIT_NONE) paths = {fastaPath, qualPath};
    else paths = splitOutputPaths(opt, fastaPath.c_str(), handleCount);
    if (scores) return paths;
    std::vector<std::string> fastaOnly;
    for (size_t i = 0; i < paths.size(); i += 2) fastaOnly.push_back(paths[i]);
    return fastaOnly;
}

// Before the first line, which would land in an output written in place
// over standard output: every file the run may write, as named before it
// reads (the FASTA file and its quality file, or their pairs for each MID
// name of the scheme and the -umid name), judged against the streams. A
// quality file is written only where some read has scores, known once the
// reads are in: until then only standard output is judged.
bool namedOutputsOffTheStreams(const FastasetOptions& opt, const std::string& fastaPath,
                               const std::string& qualPath, const char* firstInput) {
    if (opt.split == SPLIT_INFO) return true;
    std::vector<std::string> paths = {fastaPath, qualPath};
    if (opt.split == SPLIT_FILES) paths = schemeOutputPaths(opt, fastaPath.c_str(), firstInput);
    std::vector<std::string> fastaFiles, qualFiles;
    for (size_t i = 0; i < paths.size(); i++) (i % 2 == 0 ? fastaFiles : qualFiles).push_back(paths[i]);
    return outputsOffTheStreams(fastaFiles) && outputsOffStandardOutput(qualFiles);
}

// The files the run reads: each input and the quality file a FASTA input
// takes beside it.
std::vector<std::string> readPaths(const std::vector<FastasetInput>& inputs) {
    std::vector<std::string> paths;
    std::string qual;
    for (const FastasetInput& in : inputs) {
        paths.push_back(in.path);
        makeQualFilename(in.path.c_str(), qual);
        paths.push_back(qual);
    }
    return paths;
}

}  // namespace

int main(int argc, char** argv) {
    FastasetOptions opt;
    parseFastasetOptions(argc, argv, opt);

    if (opt.hasMcf && !fileExist(opt.mcf.c_str())) {
        fprintf(stderr, "Error:  Cannot find multiplex configuration file:  %s\n", opt.mcf.c_str());
        exit(255);
    }
    if (opt.firstInput >= argc || argv[opt.firstInput][0] == '-') fastasetUsage();

    std::string fastaPath = opt.output.empty() ? "Reads.fna" : opt.output;
    std::string qualPath;
    makeQualFilename(fastaPath.c_str(), qualPath);
    if (opt.output.empty()) qualPath = "Reads.qual";

    AccnoMap annotations;
    if (!opt.annotationFile.empty()) parseAccnoMap(opt.annotationFile.c_str(), annotations);
    TrimMap trims;
    if (!opt.trimFile.empty()) {
        trims.table = inthashNew();
        trims.pairs = parseTrimMap(opt.trimFile.c_str(), trims.table, &trims.count);
    }

    createMIDProxy(opt.mcf.c_str(), 0);
    bool splitting = opt.split != SPLIT_NONE;
    if (splitting) {
        for (int i = opt.firstInput; i < argc; i++) {
            if (std::string(parseFileMIDs(argv[i])) != argv[i]) {
                fprintf(stderr,
                        "Error:  Cannot combine MID split operation with MID filtering of the "
                        "command-line files.\n");
                exit(255);
            }
        }
    }
    if (opt.hasUmid && !splitting) {
        fprintf(stderr, "Error:  The -umid option is valid only with -s or -si options.\n");
        exit(255);
    }

    // Judged against the streams before the first line; the outputs the run
    // will write are judged in full once the reads are in.
    if (!namedOutputsOffTheStreams(opt, fastaPath, qualPath, argv[opt.firstInput])) doExit(-1);
    status("Reading the input files/directories...");
    void* sc = scNew();
    std::vector<FastasetInput> inputs;
    if (!collectInputs(argc, argv, opt.firstInput, splitting ? opt.scheme.c_str() : nullptr, inputs))
        doExit(-1);

    int handleCount = 0;
    for (const FastasetInput& in : inputs)
        if (in.midHandle >= 0) handleCount = in.midHandle + 1;
    bool failed = false;
    for (const FastasetInput& in : inputs) {
        if (!readFile(sc, in.path.c_str(), in.midHandle, in.report, opt.include, opt.exclude) && in.report)
            failed = true;
    }
    if (failed) doExit(-1);
    // Judged once the reads are in, before any output is opened: only then
    // is it known whether a quality file is written at all.
    const bool scores = anyReadHasScores(sc);
    if (!outputsAllowed(outputPaths(opt, fastaPath, qualPath, handleCount, scores), readPaths(inputs)))
        doExit(-1);

    status("Getting template/library information...");
    updateTemplateInfo(sc, opt.command, annotations, trims, opt.resetTrim, opt.trimmedOutput);

    if (!splitting) {
        status("Generating the fasta file(s)...");
        generateSeqs(plainSelection(sc), fastaPath.c_str(), qualPath.c_str(), opt.trimmedOutput);
    } else {
        splitByMID(sc, opt, fastaPath.c_str(), handleCount);
    }

    deleteMIDProxy();
    finishRun();
}
