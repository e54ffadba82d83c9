#include <climits>
#include <cstring>
#include <sys/types.h>

#include "AnnotationLines.h"
#include "Context.h"
#include "FileProgressCounter.h"
#include "SequenceAnnotator.h"
#include "stringbuffer.h"

namespace {

const int NFIELDS = 18;
const int NFIELDS_SNP134 = 26;

// Cuts the line in place at every tab: doubled tabs give empty fields and a
// final tab an empty last field. Returns the field count, or -1 beyond max.
int cutFields(char* line, char** fields, int max) {
    int n = 0;
    fields[n++] = line;
    for (char* p = line; *p; ++p) {
        if (*p != '\t') continue;
        if (n == max) return -1;
        *p = '\0';
        fields[n++] = p + 1;
    }
    return n;
}

}  // namespace

bool SequenceAnnotator::readGoldenPathSnpFile(const std::string& path) {
    if (!openFile(path)) return false;
    Logger* logger = context ? context->logger : nullptr;
    FileProgressCounter progress(file, 10);
    const bool targets = targetsInForce();
    int cacheSeqId = INTNULL;
    unsigned cacheStart = (unsigned)INTNULL, cacheEnd = (unsigned)INTNULL;

    annotlines::FaultyLines faulty(
        "Warning:  Unknown line format in snp annotation file:  %s, line #%d.  Skipping...\n",
        "Warning:  Snp annotation file contains many lines with unknown formatting.\n");
    int wellFormed = 0, snps = 0, lineNo = 0;
    stringbuffer buffer(256);
    char* fields[NFIELDS_SNP134];
    while (buffer.getline(file)) {
        ++lineNo;
        if (logger) progress.msg(logger, (uint64_t)ftello(file));
        char* line = buffer.getText();
        if (!annotlines::trimSpaces(&line)) continue;
        const int n = cutFields(line, fields, NFIELDS_SNP134);
        unsigned start, end;
        // The largest start has no 1-based position ("-1" reads as it too).
        if ((n != NFIELDS && n != NFIELDS_SNP134) || !annotlines::parseUnsigned(fields[2], start) ||
            !annotlines::parseUnsigned(fields[3], end) || start == UINT_MAX) {
            faulty.report(path, lineNo);
            continue;
        }
        ++wellFormed;
        const int seqId = findSeqId(fields[1], false);
        if (seqId == INTNULL) continue;
        // 0-based start, exclusive end; an insertion point (end <= start)
        // becomes the base after it.
        if (end > start) {
            start += 1;
        } else {
            start += 1;
            end += 1;
        }
        if (targets && !isInTargetedRegion(seqId, start, end, cacheSeqId, cacheStart, cacheEnd)) continue;
        if (start > end) {
            faulty.report(path, lineNo);
            continue;
        }
        const unsigned char strand = fields[6][0] == '-' ? 1 : 0;
        getAnnotatedSequence(seqId)->variationRegions->push_back(new AnnotatedRegion(
            seqId, start, end, strand, 0, AnnotatedRegion::VARIATION_REGION, fields[4], fields[8], fields[9], "", "",
            ""));
        ++snps;
    }
    closeFile();
    if (logger) progress.clearMsg(logger);
    setupLists(&AnnotatedSeq::variationRegions);
    if (faulty.count() == 0) logSummary("\r  -> %d of %d SNPs.\n", snps, wellFormed);
    // Variation lists can hold millions of regions.
    for (AnnotatedSeq* seq : seqList) seq->variationRegions->shrink_to_fit();
    return faulty.count() == 0;
}
