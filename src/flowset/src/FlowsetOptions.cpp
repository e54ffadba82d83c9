/*
 * Turns the flowset command line into a FlowsetOptions. Options are taken from the left until the
 * first argument that does not start with '-', and that argument and every one after it become
 * inputs. Accession and trim files are parsed as soon as their option is met, while the MID
 * configuration and quality table paths are only recorded. Each file an option names goes into
 * filesRead: -i, -e, -t and -tr in command-line order, then -mcf and -rcf after the loop. Help,
 * version and every error end the program.
 */
#include "FlowsetOptions.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "RTUtil.h"
#include "SFFInput.h"
#include "accnos.h"
#include "inthash.h"
#include "Version.h"

namespace {

const char* DEFAULT_SCHEME = "vqmids+pwmids";
// The header's flow count is 16 bits wide; keep the header length (31 +
// flows + key, padded) within it too.
const long MAX_TARGET_FLOWS = 64000;

// A word that sets targetFlows directly; each cycle is four flows, so 1600 flows is the 400 cycles
// the usage text gives for -klv+.
struct FixedTarget {
    const char* word;
    int flows;
};

// Matched without regard to case, so "-KLV+" works like "-klv+"; the words are all distinct, and
// they are tried before any other option branch.
const FixedTarget FIXED_TARGETS[] = {
    {"-klv+", 1600}, {"-vqklv+", 1600}, {"-mdq", 800}, {"-vqmdq", 800},
    {"-klv", 400},   {"-vqklv", 400},   {"-vq20", 168}, {"-20", 168},
};

// Prints the version banner and ends with status 255, the same status the usage text and the
// errors use.
[[noreturn]] void version() {
    printf("flowset %s\n", softwareVersionText);
    printf("Builds SFF files from SFF files and run analysis directories.\n\n");
    exit(255);
}

// Any kind of file counts, a directory included; the -s scheme test uses this to tell an input
// from a scheme name.
bool pathExists(const char* path) {
    struct stat st;
    return stat(path, &st) == 0;
}

// "#", "#k" or "#m" (either case); false for anything else.
bool parseAmount(const char* text, long long& amount) {
    // Requiring a digit first refuses a leading sign or space, which strtoll alone would accept.
    if (!isdigit((unsigned char)text[0])) return false;
    char* end = nullptr;
    amount = strtoll(text, &end, 10);
    // Also refuses digit strings too long for long long, which strtoll clamps to LLONG_MAX; the
    // cap times 1000000 is 1e18, below the long long limit.
    if (amount > 1000000000000LL) return false;  // keeps the multiplied amount in range
    if (*end == '\0') return true;
    // Exactly one suffix character is allowed after the digits: "12k" gives 12000 and "3M" gives
    // 3000000, while "12kb" and "12x" are refused.
    if (end[1] != '\0') return false;
    if (*end == 'k' || *end == 'K') amount *= 1000;
    else if (*end == 'm' || *end == 'M') amount *= 1000000;
    else return false;
    return true;
}

// `format` must hold one %s, which receives `value`; the message goes to standard error and the
// program ends with 255.
[[noreturn]] void invalid(const char* format, const char* value) {
    fprintf(stderr, format, value);
    exit(255);
}

// Each call makes a new table, so a later -t or -tr replaces the trims of an earlier one, while
// every file read stays listed in filesRead under its option.
void readTrimFile(const char* path, bool reset, FlowsetOptions& o) {
    o.trimTable = inthashNew();
    o.trims = parseTrimMap(path, o.trimTable, &o.numTrims);
    o.trimReset = reset;
    o.filesRead.addOptionFile(path, reset ? "-tr" : "-t");
}

// The table is created on first use only, so several -i (or -e) files fill one table and their
// accessions are united.
void readAccnos(const char* option, const char* path, void*& table, FlowsetOptions& o) {
    if (!table) table = inthashNew();
    parseAccnos(path, table, ACCNO_MAX_FLOWSET);
    o.filesRead.addOptionFile(path, option);
}

}  // namespace

void flowsetUsage() {
    fprintf(stderr,
            "Usage:  flowset [options...] [MIDList@][flowset | datadir]...\n"
            "Options:\n"
            "       -r               Rescore the reads using the phred-based quality scores\n"
            "       -o output        The output SFF file\n"
            "       -i accnofile     Include only these reads in output\n"
            "       -e accnofile     Exclude these reads from output\n"
            "       -s [midscheme]   Split reads by MID into separate sff files\n"
            "       -si [midscheme]  Report # of reads by MID (no sff files generated)\n"
            "       -umid name       Name under which to report or split reads not assigned to MIDs\n"
            "       -pick #[k | m]   Randomly pick # input bases (k=thousands, m=millions)\n"
            "       -pickb #[k | m]  Randomly pick # input bases (k=thousands, m=millions)\n"
            "       -pickr #[k | m]  Randomly pick # input reads (k=thousands, m=millions)\n"
            "       -c #             Convert all flowgrams to this # of cycles\n"
            "       -klv+ | -vqklv+  Convert all flowgrams to VQ KLV+ cycles (400)\n"
            "       -mdq | -vqmdq    Convert all flowgrams to VQ MDQ cycles (200)\n"
            "       -klv | -vqklv    Convert all flowgrams to VQ KLV cycles (100)\n"
            "       -20 | -vq20      Convert all flowgrams to VQ 20 cycles (42)\n"
            "       -t filename      File containing accno/trim line information\n"
            "       -tr filename     Same as '-t', but resets trim using this file\n"
            "       -mcf filename    Use this MID configuration file for multiplex info\n"
            "       -nmft            Do not write a manifest into the SFF file\n"
            "\n"
            "   Builds one SFF file from the reads of SFF files and Qel runs, filtered\n"
            "   by the inclusion and exclusion lists.\n"
            "\n"
            "   A datadir argument names a Qel analysis directory.  It may be prefixed\n"
            "   by a region list and a colon:  1,3-5,7:R_dir/D_dir uses the reads of\n"
            "   regions 1, 3, 4, 5 and 7 only.\n"
            "\n"
            "   An SFF file or analysis directory may be prefixed by MID information and\n"
            "   an '@':  mid1@myfile.sff uses only the reads of myfile.sff whose 5' end\n"
            "   matches the MID mid1.  -s splits the reads by MID, using the VQMIDS+PWMIDS\n"
            "   MID set when no scheme is given; either way the MID is trimmed from the\n"
            "   reads.\n"
            "\n"
            "   The output goes to QelReads.sff in the current directory, or to the -o\n"
            "   name; -s adds the MID names to it (QelReads.MID1.sff, QelReads.MID2.sff,\n"
            "   ...).\n"
            "\n"
            "   The accession files list one accession per line:  the first word of the\n"
            "   line, after an optional '>'.  Several -i lists are united.\n"
            "\n"
            "   By default the manifest (run name, analysis name and full path of each\n"
            "   source run) is carried from the input SFF files into the output; -nmft\n"
            "   leaves it out.\n");
    exit(255);
}

void parseFlowsetOptions(int argc, char** argv, FlowsetOptions& o) {
    // `i` outlives the loop: where the options stop, it points at the first input.
    int i = 1;
    bool splitGiven = false, countGiven = false;
    for (; i < argc; i++) {
        const char* arg = argv[i];
        // An option that needs a value but comes last fails this test and falls through to the
        // invalid-option branch below, because it starts with '-'.
        bool hasValue = i + 1 < argc;
        // Checked before every other branch, so --help or --version ends the run wherever it
        // appears among the options.
        if (strcmp(arg, "--help") == 0) flowsetUsage();
        if (strcmp(arg, "--version") == 0) version();

        bool fixed = false;
        for (const FixedTarget& t : FIXED_TARGETS)
            if (strcasecmp(arg, t.word) == 0) {
                o.targetFlows = t.flows;
                fixed = true;
            }
        if (fixed) continue;

        if (strcmp(arg, "-o") == 0 && hasValue) {
            o.output = argv[++i];
        } else if (strcmp(arg, "-i") == 0 && hasValue) {
            readAccnos(arg, argv[++i], o.includeTable, o);
        } else if (strcmp(arg, "-e") == 0 && hasValue) {
            readAccnos(arg, argv[++i], o.excludeTable, o);
        } else if (strcmp(arg, "-s") == 0 || strcmp(arg, "-si") == 0) {
            bool count = strcmp(arg, "-si") == 0;
            (count ? countGiven : splitGiven) = true;
            if (splitGiven && countGiven) {
                fprintf(stderr, "Error:  Cannot use together -s and -si options.\n");
                doExit(-1);
            }
            o.splitMode = count ? SPLIT_COUNT : SPLIT_FILES;
            // The scheme is optional: the next argument is one only when
            // it cannot be an input or an option. The last argument is
            // always an input ("-s 1,2:R_dir/D_dir" names no path).
            if (i + 2 < argc && !pathExists(argv[i + 1]) && argv[i + 1][0] != '-') {
                // E.g. "flowset -s myset run.sff": at i=1, 3 < 4 and "myset" is neither a path nor
                // an option, so it is the scheme; with "flowset -s run.sff", 3 < 3 fails and the
                // default is used.
                o.scheme = argv[++i];
                o.schemeDefaulted = false;
            } else {
                // schemeDefaulted lets the output stage drop the MID family that found fewer
                // reads.
                o.scheme = DEFAULT_SCHEME;
                o.schemeDefaulted = true;
            }
        } else if (strcmp(arg, "-umid") == 0 && hasValue) {
            o.unassignedGiven = true;
            o.unassignedName = argv[++i];
        } else if ((strcmp(arg, "-pick") == 0 || strcmp(arg, "-pickb") == 0) && hasValue) {
            // -pick and -pickb are the same option; both set the base count.
            if (!parseAmount(argv[++i], o.pickBases)) invalid("Error:  Invalid -pick value:  %s\n", argv[i]);
        } else if (strcmp(arg, "-pickr") == 0 && hasValue) {
            if (!parseAmount(argv[++i], o.pickReads)) invalid("Error:  Invalid -pickr value:  %s\n", argv[i]);
        } else if (strcmp(arg, "-c") == 0 && hasValue) {
            const char* value = argv[++i];
            // The value must start with a digit; e.g. -c 100 gives 400 flows, 0 means no
            // conversion, and 16000 cycles (64000 flows) is the largest accepted.
            long cycles = isdigit((unsigned char)value[0]) ? strtol(value, nullptr, 10) : -1;
            if (cycles < 0 || cycles > MAX_TARGET_FLOWS / 4) invalid("Error:  Invalid -c value:  %s\n", value);
            o.targetFlows = (int)cycles * 4;
        } else if (strcmp(arg, "-t") == 0 && hasValue) {
            readTrimFile(argv[++i], false, o);
        } else if (strcmp(arg, "-tr") == 0 && hasValue) {
            readTrimFile(argv[++i], true, o);
        } else if (strcmp(arg, "-mcf") == 0 && hasValue) {
            o.midConfigGiven = true;
            o.midConfigPath = argv[++i];
        } else if (strcmp(arg, "-r") == 0) {
            o.rescore = true;
        } else if (strcmp(arg, "-rcf") == 0 && hasValue) {
            o.qualTableGiven = true;
            o.qualTablePath = argv[++i];
        } else if (strcmp(arg, "-nmft") == 0) {
            o.manifest = false;
        } else if (strcmp(arg, "-volume") == 0) {
            o.volume = true;
        } else if (strcmp(arg, "-volumecheck") == 0) {
            o.volumeCheck = true;
        } else if (strcmp(arg, "-") == 0) {
            // A lone "-" names standard input, which is refused through sffStandardInputError
            // before the program ends.
            sffStandardInputError();
            exit(255);
        } else if (arg[0] == '-') {
            fprintf(stderr, "Error:  Invalid option:  %s\n", arg);
            exit(255);
        } else {
            // The first argument that does not start with '-' ends the options; all later
            // arguments are inputs, even ones starting with '-'.
            break;
        }
    }
    for (; i < argc; i++) o.inputs.push_back(argv[i]);
    // Read later: the MID configuration file always, the lookup table only
    // to rescore.
    if (o.midConfigGiven) o.filesRead.addOptionFile(o.midConfigPath, "-mcf");
    if (o.qualTableGiven && o.rescore) o.filesRead.addOptionFile(o.qualTablePath, "-rcf");
}
