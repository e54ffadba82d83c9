// flowdump: prints an SFF file (or standard input) as text, all reads or the
// named ones, found through the file's index or by a scan.
#include <unistd.h>

#include <cstdio>
#include <unordered_set>

#include "DumpFail.h"
#include "DumpOptions.h"
#include "DumpViews.h"
#include "IndexLookup.h"
#include "RunTable.h"
#include "SffIndex.h"
#include "SffInput.h"
#include "SffRecord.h"
#include "TextOut.h"

namespace {

struct Dump {
    DumpOptions opt;
    SffInput in;
    SffHeader header;
    RunTable runs;
    TextOut out{STDOUT_FILENO};
};

[[noreturn]] void unreadable(const Dump& d) { dumpFail("Error:  Unable to read SFF file:  %s\n", d.in.name().c_str()); }

// Standard output is checked at the end so that a full disk is not success.
[[noreturn]] void finish(Dump& d) {
    if (!d.out.flush()) dumpFail("Error:  Unable to write output.\n");
    exit(0);
}

void openInput(Dump& d) {
    if (d.opt.path == "-") {
        d.in.openStdin();
    } else if (!d.in.openFile(d.opt.path)) {
        fprintf(stderr, "Error:  Unable to open SFF file:  %s\n", d.opt.path.c_str());
        dumpUsage();
    }
    switch (sffReadHeader(d.in, d.header)) {
        case SffStatus::Ok: return;
        case SffStatus::NotSff: dumpFail("Error:  File is not an SFF file:  %s\n", d.in.name().c_str());
        case SffStatus::BadVersion: dumpFail("Error:  Unsupported SFF file version number.\n");
        case SffStatus::BadFormatCode:
            dumpFail("Error:  Invalid flowgram_format_code:  %d\n", d.header.formatCode);
        default: unreadable(d);
    }
}

void lookupReads(Dump& d, const std::vector<uint8_t>& entries, DumpPrinter& printer) {
    SffRecord r;
    const bool decode = d.opt.view != DumpView::Accessions;
    for (const auto& accession : d.opt.accessions) {
        uint64_t offset = indexLookup(entries.data(), entries.size(), accession.c_str());
        if (offset == 0) {
            fprintf(stderr, "Error:  Sequence %s does not exist in SFF file.\n", accession.c_str());
            continue;
        }
        if (!d.in.seek(offset) || sffReadRecord(d.in, d.header, r, decode) != SffStatus::Ok) unreadable(d);
        printer.printRead(r);
    }
    finish(d);
}

// Standard input meets the index in passing: the manifest view takes its
// manifest from there.
void indexInStream(Dump& d) {
    if (d.opt.view != DumpView::Manifest) {
        if (!d.in.skip(d.header.indexLength)) unreadable(d);
        return;
    }
    std::vector<uint8_t> section;
    if (!d.in.readInto(section, d.header.indexLength)) unreadable(d);
    section.resize(d.header.indexLength);
    std::string manifest;
    if (sffManifestInSection(section, manifest)) d.out.put(manifest.data(), manifest.size());
    else d.out.put("No manifest found.\n");
    finish(d);
}

void scanReads(Dump& d, DumpPrinter& printer) {
    std::unordered_set<std::string> wanted(d.opt.accessions.begin(), d.opt.accessions.end());
    std::string name;
    SffRecord r;
    const bool decode = d.opt.view != DumpView::Accessions && d.opt.view != DumpView::Manifest;
    const bool prints = d.opt.view != DumpView::Manifest;
    if (d.in.seekable() && !d.in.seek(d.header.headerLength)) unreadable(d);
    uint64_t count = 0;
    for (;;) {
        if (d.in.position() == d.header.indexOffset) {
            if (d.in.seekable()) {
                if (!d.in.skip(d.header.indexLength)) unreadable(d);
            } else {
                indexInStream(d);
            }
        }
        SffStatus status = sffReadRecord(d.in, d.header, r, decode);
        if (status == SffStatus::End) break;
        if (status != SffStatus::Ok) unreadable(d);
        ++count;
        if (!wanted.empty()) {
            name.assign(r.name.data(), r.nameLength);
            if (!wanted.count(name)) continue;
        }
        if (prints) printer.printRead(r);
    }
    if (count != d.header.numReads)
        dumpFail("Error:  Number of reads found in SFF file does not equal number_of_reads field.\n");
}

}  // namespace

int main(int argc, char** argv) {
    Dump d;
    d.opt = dumpParseOptions(argc, argv);
    openInput(d);
    DumpPrinter printer(d.out, d.opt, d.header, d.runs);
    if (d.opt.view == DumpView::Summary) printer.printCommonHeader();

    const bool named = !d.opt.accessions.empty();
    const bool wantManifest = d.opt.view == DumpView::Summary || d.opt.view == DumpView::Manifest;
    if ((named || wantManifest) && d.in.seekable() && d.header.indexLength != 0) {
        SffIndex index;
        if (!sffReadIndex(d.in, d.header, wantManifest, index)) unreadable(d);
        if (d.opt.view == DumpView::Manifest) {
            if (index.hasManifest) d.out.put(index.manifest.data(), index.manifest.size());
            else d.out.put("No manifest found.\n");
            finish(d);
        }
        if (index.hasManifest) d.runs.parse(index.manifest);
        if (named && index.usable) {
            std::vector<uint8_t> entries;
            if (!sffReadEntries(d.in, index, entries)) unreadable(d);
            lookupReads(d, entries, printer);
        }
        if (named) fprintf(stderr, "Warning:  Unsupported index format.  Scanning file...\n");
    }
    scanReads(d, printer);
    finish(d);
}
