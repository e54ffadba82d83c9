/*
 * Scans fastaset's leading options into a FastasetOptions and records where the inputs begin.
 * Accession files for -i and -e are parsed as they are met. -af, -t or -tr and -mcf only store a
 * name that a later repeat may replace, and those files enter filesRead after the scan, behind
 * every -i and -e file. Help, version and mixing -s with -si end the process with status 255.
 */
#include "FastasetOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Util.h"
#include "accnos.h"
#include "inthash.h"
#include "Version.h"

namespace {


const char* const USAGE =
    "Usage:  fastaset [options...][MIDList@fasta] | [fasta/phd/scf-file | directory] ...\n"
    "Options:\n"
    "       -o output        The output fasta file (and qual file)\n"
    "       -i accnofile     Include only these reads in output\n"
    "       -e accnofile     Exclude these reads from output\n"
    "       -ac command      Command to run to parse accno for template/library\n"
    "       -af filename     File containing accno/description line information\n"
    "       -s [midscheme]   Split reads by MID into separate sff files\n"
    "       -si [midscheme]  Report # of reads by MID (no sff files generated)\n"
    "       -umid name       Name under which to report or split reads not assigned to MIDs\n"
    "       -mcf filename    Use this MID configuration file for multiplex info\n"
    "       -t filename      File containing accno/trim line information\n"
    "       -tr filename     Same as '-t', but resets trim using this file\n"
    "\n"
    "   Reads FASTA files (with their quality files), SCF trace files and PHD files,\n"
    "   or directories holding such files, and writes their reads as one FASTA file\n"
    "   and one quality file.  -i and -e keep or drop the reads named in an accession\n"
    "   file.\n"
    "\n"
    "   The output goes to \"Reads.fna\" and \"Reads.qual\" in the current directory,\n"
    "   or to the file named with -o and the \".qual\" file beside it.\n"
    "\n"
    "   A FASTA input may be preceded by a MID list and \"@\" (e.g. MID1,MID2@reads.fna):\n"
    "   only its reads that start with one of those MIDs are written, with the MID\n"
    "   removed.  -s splits the reads by MID, using the MID scheme given or by default\n"
    "   \"vqmids+pwmids\", into one file pair per MID, named after the output file with\n"
    "   the MID name before the extension (Reads.MID1.fna, Reads.MID1.qual).\n"
    "\n"
    "   -t and -tr read a file of \"accno #-#\" lines giving the first and last base\n"
    "   of each read's trimmed region.\n"
    "\n"
    "   The description lines may carry annotations used by assemblers:\n"
    "      template=name     name of the read's template (pairs reads)\n"
    "      dir=F|fwd|R|rev   direction of the read on its template\n"
    "      library=name      library of the template\n"
    "      trim=#-#          first and last base of the trimmed read\n"
    "      scf=path, phd=path  trace or PHD file of the read; instead of a path the value\n"
    "                        may be \"cmd:\" and a command with ':' for blanks, which is run\n"
    "                        with the accno appended and must write /tmp/<accno>\n"
    "\n"
    "   -ac runs \"command accno 'accno description'\" for every read, passing the\n"
    "   accession and the description as two arguments; the one line it prints is\n"
    "   added to the description.  -af gives a file of \"accno text\" lines: the text\n"
    "   is added to the read's description, or replaces it when it begins with \">\".\n"
    "\n"
    "   Accession files hold one accession per line: the first word, after an\n"
    "   optional \">\".\n";

bool is(const char* arg, const char* name) { return strcmp(arg, name) == 0; }

// Every -i (or every -e) adds to one table, created on first use, so repeated options take the
// union of their files. Each file is also recorded as read under its option name.
void addAccnos(FastasetOptions& opt, void*& table, const char* option, const char* path) {
    if (!table) table = inthashNew();
    parseAccnos(path, table, ACCNO_MAX_FASTASET);
    opt.filesRead.addOptionFile(path, option);
}

}  // namespace

void fastasetUsage() {
    fputs(USAGE, stderr);
    exit(255);
}

// Options must come before the inputs, because the scan ends at the first unmatched argument. Any
// option but -dotrim that comes as the last argument also ends it, leaving that option as the
// first input, which the driver then refuses with the usage text.
void parseFastasetOptions(int argc, char** argv, FastasetOptions& opt) {
    bool sSeen = false, siSeen = false;
    int i = 1;
    for (; i < argc; i++) {
        const char* a = argv[i];
        bool hasNext = i + 1 < argc;
        if (is(a, "--help")) fastasetUsage();
        if (is(a, "--version")) {
            printf("fastaset %s\n", softwareVersionText);
            printf("Builds FASTA and quality files from FASTA, PHD and SCF reads.\n\n");
            fflush(stdout);
            exit(255);
        }
        if (is(a, "-dotrim")) {
            opt.trimmedOutput = true;
        } else if (!hasNext) {
            break;  // every other option needs a following argument
        } else if (is(a, "-o")) {
            opt.output = argv[++i];
        } else if (is(a, "-i")) {
            addAccnos(opt, opt.include, a, argv[++i]);
        } else if (is(a, "-e")) {
            addAccnos(opt, opt.exclude, a, argv[++i]);
        } else if (is(a, "-ac")) {
            opt.command = argv[++i];
        } else if (is(a, "-af")) {
            opt.annotationFile = argv[++i];
        } else if (is(a, "-t") || is(a, "-tr")) {
            // -t and -tr share one file slot: the last of them given decides both the file and
            // whether trims are reset.
            opt.resetTrim = is(a, "-tr");
            opt.trimFile = argv[++i];
        } else if (is(a, "-umid")) {
            opt.umid = argv[++i];
            opt.hasUmid = true;
        } else if (is(a, "-mcf")) {
            opt.mcf = argv[++i];
            opt.hasMcf = true;
        } else if (is(a, "-s") || is(a, "-si")) {
            (is(a, "-s") ? sSeen : siSeen) = true;
            // Both flags are remembered so that a mix of -s and -si can be refused after the scan;
            // the last one given sets the mode.
            opt.split = is(a, "-s") ? SPLIT_FILES : SPLIT_INFO;
            // The next argument names the scheme unless it is the last one, a
            // readable file or another option.
            const char* next = argv[i + 1];
            // The scheme is taken only when another argument still follows it, so an input always
            // remains. With "fastaset -s vqmids reads.fna" (argc 4, i 1), 3 < 4 holds and vqmids
            // is neither a file nor an option, so it becomes the scheme and i moves to 2. With
            // "fastaset -s reads.fna", 3 < 3 fails and the default scheme is used.
            if (i + 2 < argc && !fileExist(next) && next[0] != '-') {
                opt.scheme = next;
                opt.defaultScheme = false;
                i++;
            } else {
                opt.scheme = DEFAULT_MID_SCHEME;
                opt.defaultScheme = true;
            }
        } else {
            break;
        }
    }
    // Points past the options; it equals argc when nothing follows them.
    opt.firstInput = i;
    if (sSeen && siSeen) {
        fprintf(stderr, "Error:  Cannot use together -s and -si options.\n");
        exit(255);
    }
    // Read once the options are known: the last one of each given.
    if (!opt.annotationFile.empty()) opt.filesRead.addOptionFile(opt.annotationFile, "-af");
    // The empty-string guards mean an unset -af or trim option adds nothing. -mcf goes by its flag
    // instead, so even an empty -mcf argument is recorded.
    if (!opt.trimFile.empty()) opt.filesRead.addOptionFile(opt.trimFile, opt.resetTrim ? "-tr" : "-t");
    if (opt.hasMcf) opt.filesRead.addOptionFile(opt.mcf, "-mcf");
}
