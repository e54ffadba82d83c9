/*
 * Parses flowdump's command line into DumpOptions and prints its usage or version text. Options
 * come first and end at the first argument not starting with '-' or at a lone "-". That argument
 * is the SFF path, and every argument after it, dashes included, is an accession. The usage text
 * goes to standard error and the version text to standard output, and both end the process with
 * status 255.
 */
#include "DumpOptions.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Version.h"

void dumpUsage() {
    fputs("Usage:  flowdump [options...] [- | flowset] [accno...]\n"
          "Options:\n"
          "       -a or -accno    Output just the accessions\n"
          "       -s or -seq      Output just the sequences\n"
          "       -q or -qual     Output just the quality scores\n"
          "       -f or -flow     Output just the flowgrams\n"
          "       -t or -tab      Output the seq/qual/flow as tab-delimited lines\n"
          "       -n or -notrim   Output the untrimmed sequence or quality scores\n"
          "       -m or -mft      Output the manifest text\n"
          "\n"
          "   The default output is a text summary of all of the read information\n"
          "   in the SFF file.  The output can be limited to just the accessions,\n"
          "   sequences, quality scores, flowgrams or manifest, all written to\n"
          "   standard output.\n"
          "\n"
          "   The -seq, -qual and -flow output is FASTA format unless -tab is given,\n"
          "   and trimmed unless -notrim is given.  Only the last of -seq, -qual,\n"
          "   -flow or -mft counts.  -mft writes the manifest if the SFF file has\n"
          "   one, and ignores -tab, -notrim and any accessions.\n"
          "\n"
          "   Without accessions, all of the reads are written.  With accessions,\n"
          "   only those reads are written: in command-line order when the SFF file\n"
          "   has an index created by flowcall or flowset, else in file order after\n"
          "   a scan of the whole file.  \"-\" reads the SFF content from standard\n"
          "   input.\n",
          stderr);
    exit(255);
}

[[noreturn]] static void version() {
    printf("flowdump %s\n", softwareVersionText);
    printf("Prints the contents of an SFF file as text.\n\n");
    fflush(stdout);
    exit(255);
}

// True when `arg` and `name` agree, ignoring case, up to the end of the
// shorter one, over at least two characters.
static bool matchesOption(const char* arg, const char* name) {
    // Comparison stops at the end of either string, so "-t" matches "-tab" and so does "-tabs",
    // since only the shorter length counts. A lone "-" covers one character and never matches.
    size_t n = 0;
    while (arg[n] && name[n]) {
        if (tolower(static_cast<unsigned char>(arg[n])) != tolower(static_cast<unsigned char>(name[n])))
            return false;
        ++n;
    }
    return n >= 2;
}

DumpOptions dumpParseOptions(int argc, char** argv) {
    DumpOptions o;
    int i = 1;
    // A lone "-" ends the options because it is the path naming standard input.
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
        const char* a = argv[i];
        if (strcmp(a, "--help") == 0) dumpUsage();
        if (strcmp(a, "--version") == 0) version();
        // -fn is checked exactly first, since matchesOption would match it with no option: "-fn"
        // and "-flow" part at the third character. Its untrimmed setting stays even if a later
        // view option is given.
        if (strcmp(a, "-fn") == 0) {
            o.view = DumpView::Flowgrams;
            o.trimmed = false;
            o.flowNumbers = true;
        } else if (matchesOption(a, "-tab")) {
            o.tab = true;
        } else if (matchesOption(a, "-notrim")) {
            o.trimmed = false;
        } else if (matchesOption(a, "-accno")) {
            // Each view option overwrites the one before, so the last given counts, while -tab and
            // -notrim only ever set their flag.
            o.view = DumpView::Accessions;
        } else if (matchesOption(a, "-seq")) {
            o.view = DumpView::Sequences;
        } else if (matchesOption(a, "-qual")) {
            o.view = DumpView::Qualities;
        } else if (matchesOption(a, "-flow")) {
            o.view = DumpView::Flowgrams;
        } else if (matchesOption(a, "-mft")) {
            o.view = DumpView::Manifest;
        } else {
            fprintf(stderr, "Error: Invalid argument:  %s\n", a);
            dumpUsage();
        }
    }
    // Without a path the usage is printed and the process exits.
    if (i >= argc) dumpUsage();
    o.path = argv[i++];
    for (; i < argc; ++i) o.accessions.push_back(argv[i]);
    return o;
}
