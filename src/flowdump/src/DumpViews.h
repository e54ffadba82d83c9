// The text flowdump prints for each view. The default view is also read by
// flowtrace, which picks lines by their exact beginnings.
#pragma once

#include "DumpOptions.h"
#include "RunTable.h"
#include "SffRecord.h"
#include "TextOut.h"

class DumpPrinter {
public:
    DumpPrinter(TextOut& out, const DumpOptions& options, const SffHeader& header, const RunTable& runs)
        : out_(out), opt_(options), h_(header), runs_(runs) {}

    void printCommonHeader();
    // One read in the chosen view (the accessions view needs no data).
    void printRead(const SffRecord& r);

private:
    void summary(const SffRecord& r, uint32_t left, uint32_t right);
    void sequence(const SffRecord& r, uint32_t left, uint32_t right);
    void qualities(const SffRecord& r, uint32_t left, uint32_t right);
    void flowgram(const SffRecord& r, uint32_t left, uint32_t right);
    void fastaHeader(const SffRecord& r, bool withLength, uint32_t length);
    void flowValue(char flowChar, int64_t hundredths);
    void headerLine(const char* label, int64_t value);

    TextOut& out_;
    const DumpOptions& opt_;
    const SffHeader& h_;
    const RunTable& runs_;
};
