// flowdump: prints an SFF file (or standard input) as text, all reads or the
// named ones, found through the file's index or by a scan.
#include <unistd.h>

#include <cstdio>
#include <unordered_set>

#include "DumpOptions.h"
#include "DumpViews.h"
#include "Failure.h"
#include "FileIdentity.h"
#include "SffIndex.h"
#include "SffManifest.h"
#include "SffReader.h"
#include "StandardOutputInput.h"
#include "TextOut.h"

namespace {

struct Dump {
    DumpOptions opt;
    SffReader in;
    std::vector<SffRunInfo> runs;
    TextOut out{STDOUT_FILENO};
};

// What was printed before a failure still goes out, as it always did.
[[noreturn]] void failed(Dump& d) {
    d.out.flush();
    die("%s", d.in.error().c_str());
    exit(255);  // die returns only while the process is already exiting
}

// Standard output is checked at the end so that a full disk is not success.
[[noreturn]] void finish(Dump& d) {
    if (!d.out.flush()) die("Error:  Unable to write output.\n");
    exit(0);
}

// Without names the file is read once from start to end: in blocks, which
// costs less than mapping every page. Named reads are found by seeks into
// the mapping. The dump may not go into the file it reads, judged as
// opened; `standardOutput` is what standard output was at start.
void openInput(Dump& d, const FileIdentity& standardOutput) {
    if (d.opt.path == "-") {
        d.in.attach(STDIN_FILENO, "(stdin)", false);
    } else if (!d.in.open(d.opt.path, !d.opt.accessions.empty())) {
        fprintf(stderr, "Error:  Unable to open SFF file:  %s\n", d.opt.path.c_str());
        dumpUsage();
    }
    FilesRead filesRead;
    filesRead.addInput(d.in.path(), identifyDescriptor(d.in.descriptor()));
    const std::string refusal = standardOutputInputRefusal(standardOutput, filesRead);
    if (!refusal.empty()) die("%s", refusal.c_str());
    SffStatus s = d.in.readHeader(true);
    if (s == SFF_BAD_FORMAT) die("Error:  Invalid flowgram_format_code:  %d\n", d.in.header().formatCode);
    if (s != SFF_OK) failed(d);
}

void printManifest(Dump& d, bool found, const std::string& text) {
    if (found) d.out.put(text.data(), text.size());
    else d.out.put("No manifest found.\n");
    finish(d);
}

void lookupReads(Dump& d, const std::vector<unsigned char>& entries, DumpPrinter& printer) {
    SffRecord r;
    for (const auto& accession : d.opt.accessions) {
        uint64_t offset = sffIndexLookup(entries.data(), entries.size(), accession.c_str());
        if (offset == 0) {
            fprintf(stderr, "Error:  Sequence %s does not exist in SFF file.\n", accession.c_str());
            continue;
        }
        if (d.in.readAt(offset, r) != SFF_OK) failed(d);
        printer.printRead(r);
    }
    finish(d);
}

// Standard input meets the index in passing: the manifest view takes its
// manifest from there.
void manifestInStream(Dump& d) {
    const std::vector<unsigned char>& section = d.in.indexBytes();
    // A stream that ends inside the index is a short file, not a missing manifest.
    if (section.size() != d.in.header().indexLength) failed(d);
    SffIndexInfo info;
    std::string text;
    bool found = sffParseIndexHead(section.data(), section.size(), d.in.header(), info) &&
                 info.kind == SFF_INDEX_MFT && info.knownVersion && info.manifestLength > 0 &&
                 info.manifestLength <= section.size() - 16;
    if (found) text.assign(section.begin() + 16, section.begin() + 16 + info.manifestLength);
    printManifest(d, found, text);
}

void scanReads(Dump& d, DumpPrinter& printer) {
    const bool manifestView = d.opt.view == DumpView::Manifest;
    std::unordered_set<std::string> wanted(d.opt.accessions.begin(), d.opt.accessions.end());
    std::string name;
    SffRecord r;
    d.in.setKeepIndex(manifestView);
    for (;;) {
        SffStatus s = d.in.next(r);
        if (manifestView && d.in.indexSeen() && !d.in.seekable()) manifestInStream(d);
        if (s == SFF_END) break;
        if (s != SFF_OK) failed(d);
        if (manifestView) continue;
        if (!wanted.empty()) {
            name.assign(r.nameData(), r.header.nameLength);
            if (!wanted.count(name)) continue;
        }
        printer.printRead(r);
    }
    if (d.in.recordsRead() != d.in.header().numReads) {
        d.out.flush();
        die("Error:  Number of reads found in SFF file does not equal number_of_reads field.\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Taken before the input is opened, which may take a closed descriptor 1.
    const FileIdentity standardOutput = identifyDescriptor(STDOUT_FILENO);
    Dump d;
    d.opt = dumpParseOptions(argc, argv);
    openInput(d, standardOutput);
    DumpPrinter printer(d.out, d.opt, d.in, d.runs);
    if (d.opt.view == DumpView::Summary) printer.printCommonHeader();

    const bool named = !d.opt.accessions.empty();
    const bool wantManifest = d.opt.view == DumpView::Summary || d.opt.view == DumpView::Manifest;
    if ((named || wantManifest) && d.in.seekable() && d.in.header().indexLength != 0) {
        SffIndexInfo index;
        if (sffReadIndexInfo(d.in, index) != SFF_OK) failed(d);
        const bool known = (index.kind == SFF_INDEX_MFT || index.kind == SFF_INDEX_SRT) && index.knownVersion;
        std::string manifest;
        if (known && wantManifest && sffReadManifest(d.in, index, manifest) != SFF_OK) failed(d);
        if (d.opt.view == DumpView::Manifest) printManifest(d, !manifest.empty(), manifest);
        sffParseManifestRuns(manifest, d.runs);
        if (named && known) {
            std::vector<unsigned char> entries;
            if (sffReadIndexEntries(d.in, index, entries) != SFF_OK) failed(d);
            lookupReads(d, entries, printer);
        }
        if (named) fprintf(stderr, "Warning:  Unsupported index format.  Scanning file...\n");
    }
    scanReads(d, printer);
    finish(d);
}
