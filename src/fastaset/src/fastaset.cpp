// fastaset: builds one FASTA file and its quality file from FASTA/quality,
// PHD and SCF inputs.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FastaNames.h"
#include "FastasetInputs.h"
#include "FastasetOutputs.h"
#include "FastasetOptions.h"
#include "FileIdentity.h"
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

}  // namespace

int main(int argc, char** argv) {
    // Taken before any file of the run can take a closed descriptor 1.
    const FileIdentity standardOutput = identifyDescriptor(STDOUT_FILENO);
    FastasetOptions opt;
    parseFastasetOptions(argc, argv, opt);

    if (opt.hasMcf && !fileExist(opt.mcf.c_str())) {
        fprintf(stderr, "Error:  Cannot find multiplex configuration file:  %s\n", opt.mcf.c_str());
        exit(255);
    }
    if (opt.firstInput >= argc || argv[opt.firstInput][0] == '-') fastasetUsage();

    const FastaPair plain = fastaPairOf(opt.output.empty() ? "Reads.fna" : opt.output);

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
    if (!namedOutputsOffTheStreams(opt, plain, argv[opt.firstInput])) doExit(-1);
    const std::vector<InputArgument> arguments =
        lookUpInputArguments(argc, argv, opt.firstInput, splitting ? opt.scheme.c_str() : nullptr);
    addFilesRead(arguments, opt.filesRead);
    if (!qualityFilesRegular(arguments) || !standardOutputOffTheInputs(standardOutput, opt.filesRead)) doExit(-1);
    status("Reading the input files/directories...");
    void* sc = scNew();
    std::vector<FastasetInput> inputs;
    if (!collectInputs(arguments, inputs)) doExit(-1);

    int handleCount = 0;
    for (const FastasetInput& in : inputs)
        if (in.midHandle >= 0) handleCount = in.midHandle + 1;
    bool failed = false;
    for (const FastasetInput& in : inputs) {
        if (in.passedOver) continue;
        if (!readFile(sc, in.path.c_str(), in.midHandle, in.report, opt.include, opt.exclude) && in.report)
            failed = true;
    }
    if (failed) doExit(-1);
    // Judged once the reads are in, before any output is opened: only then
    // is it known whether a quality file is written at all.
    const bool scores = anyReadHasScores(sc);
    if (!outputsWritable(outputPairs(opt, plain, handleCount), scores, opt.filesRead)) doExit(-1);

    status("Getting template/library information...");
    updateTemplateInfo(sc, opt.command, annotations, trims, opt.resetTrim, opt.trimmedOutput);

    if (!splitting) {
        status("Generating the fasta file(s)...");
        generateSeqs(plainSelection(sc), plain.fasta.c_str(), plain.qual.c_str(), opt.trimmedOutput);
    } else {
        splitByMID(sc, opt, plain.fasta.c_str(), handleCount);
    }

    deleteMIDProxy();
    finishRun();
}
