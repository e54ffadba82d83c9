// The text flowdump prints for each view. The default view is also read by
// flowtrace, which picks lines by their exact beginnings.
#pragma once

#include <string>
#include <vector>

#include "DumpOptions.h"
#include "SffManifest.h"
#include "SffReader.h"
#include "TextOut.h"

class DumpPrinter {
public:
    DumpPrinter(TextOut& out, const DumpOptions& options, const SffReader& reader,
                const std::vector<SffRunInfo>& runs)
        : out_(out), opt_(options), reader_(reader), runs_(runs) {}

    void printCommonHeader();
    // One read in the chosen view.
    void printRead(const SffRecord& r);

private:
    void summary(const SffRecord& r, int left, int right);
    void sequence(const SffRecord& r, int left, int right);
    void qualities(const SffRecord& r, int left, int right);
    void flowgram(const SffRecord& r, int left, int right);
    void fastaHeader(const SffRecord& r, bool withLength, int length);
    void casedBases(const unsigned char* bases, int64_t from, int64_t to, int64_t left, int64_t right);
    void qualityList(const unsigned char* quals, int64_t from, int64_t to, char sep);
    void headerLine(const char* label, int64_t value);
    void name(const SffRecord& r) { out_.put(r.nameData(), r.header.nameLength); }

    TextOut& out_;
    const DumpOptions& opt_;
    const SffReader& reader_;
    const std::vector<SffRunInfo>& runs_;
    std::vector<uint32_t> flowIndex_;  // cumulative, reused from read to read
    std::string nameText_;             // zero-terminated copy for run lookup
};
