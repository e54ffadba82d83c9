// SeqTrim: construction and the trims that need no database (quality,
// droop, N runs, 3' primers).
#include "SeqTrim.h"

#include <algorithm>

#include "Context.h"
#include "DiffUtil.h"
#include "Sequence.h"
#include "TrimSequences.h"

SeqTrim::SeqTrim(Context* ctx)
    : context(ctx),
      logger(ctx->logger),
      vecSeqCache(nullptr),
      vecSeedTable(nullptr),
      vecSmallSeedTable(nullptr),
      vecOverlapper(nullptr),
      vecSmallOverlapper(nullptr),
      screenSeqCache(nullptr),
      screenSeedTable(nullptr),
      screenSmallSeedTable(nullptr),
      screenOverlapper(nullptr),
      screenSmallOverlapper(nullptr),
      vectorDatabasePath(ctx->VectorDatabase),
      screeningDatabasePath(ctx->screeningDatabase),
      primerSeqs{KLV_PRIMER_SEQ, MDQ_PRIMER_SEQ},
      pairedVecSeqCache(nullptr),
      pairedVecSeedTable(nullptr),
      pairedVecSmallSeedTable(nullptr),
      pairedVecOverlapper(nullptr),
      pairedVecSmallOverlapper(nullptr),
      tellarinMode(ctx->tellarinMappingMode),
      tellarinVecSeqCache(nullptr),
      tellarinVecSeedTable(nullptr),
      tellarinVecSmallSeedTable(nullptr),
      tellarinVecOverlapper(nullptr),
      tellarinVecSmallOverlapper(nullptr),
      cdnaMode(ctx->cDNAMode),
      cdnaSeqCache(nullptr),
      cdnaSmallSeedTable(nullptr),
      cdnaSmallOverlapper(nullptr),
      illVecSeqCache(nullptr),
      illVecSmallSeedTable(nullptr),
      illVecSmallOverlapper(nullptr) {}

namespace {

// Quality windows, widest first. Pass 0 tests the mean quality; the others
// allow at most maxBad bad bases.
const int WINDOW_WIDTHS[4] = {13, 7, 3, 2};
const int WINDOW_MAX_BAD[4] = {-1, 2, 1, 0};
// Trims shorter than this are not made at either end.
const int MIN_QUALITY_TRIM = 8;

bool isUncalled(char c) { return c == 'N' || c == 'X'; }

// Whether the w bases from `from` (1-based) pass the given pass's test. An
// N or X is bad whatever its quality and adds nothing to the mean.
bool windowPasses(const char* seq, const unsigned char* qual, int from, int w, int pass, int threshold) {
    int sum = 0, bad = 0;
    for (int k = from; k < from + w; k++) {
        if (isUncalled(seq[k - 1])) {
            bad++;
        } else {
            sum += qual[k - 1];
            if (qual[k - 1] < threshold) bad++;
        }
    }
    return pass == 0 ? sum / w >= threshold : bad <= WINDOW_MAX_BAD[pass];
}

bool isN(const char* seq, int pos) { return seq[pos - 1] == 'N'; }

}  // namespace

int SeqTrim::_skipNTail(const char* seq, int left, int right) {
    int e = right;
    while ((e > left && isN(seq, e)) || (e - 1 > left && isN(seq, e - 1))) e--;
    return e;
}

std::pair<int, int> SeqTrim::doQualityTrimming(const char* seq, const unsigned char* qual, int left, int right,
                                               int threshold) {
    if (right - left <= 14) return std::make_pair(left, right);

    int i = left;
    for (int pass = 0; pass < 4; pass++) {
        const int w = WINDOW_WIDTHS[pass];
        while (i + w <= right && !windowPasses(seq, qual, i, w, pass, threshold)) i++;
    }
    const int newLeft = (i - left >= 1 && i - left < MIN_QUALITY_TRIM) ? left : i;

    int j = right;
    for (int pass = 0; pass < 4; pass++) {
        const int w = WINDOW_WIDTHS[pass];
        while (j - w >= newLeft && !windowPasses(seq, qual, j - w + 1, w, pass, threshold)) j--;
    }
    const int newRight = (right - j >= 1 && right - j < MIN_QUALITY_TRIM) ? right : j;

    if (newRight - newLeft <= 4) return std::make_pair(newRight, newRight);
    return std::make_pair(newLeft, newRight);
}

std::pair<int, int> SeqTrim::doQualityTrimming(Sequence* read, int threshold) {
    const int left = read->trimStart + 1;
    const int right = read->trimEnd + 1;
    if (read->numQualityScores == 0 || read->qualityScores == nullptr) return std::make_pair(left, right);
    rawseq.clear();
    read->bases.getSequence(rawseq, 0, read->bases.getLength());
    return doQualityTrimming(rawseq.getText(), read->qualityScores, left, right, threshold);
}

namespace {

const int DROOP_WINDOW = 30;
// A window with fewer directly following bases than this ends the read.
const int DROOP_MIN_FOLLOWING = 20;
const int MIN_DROOP_TRIM = 5;

// Base k (k >= 2) was called on the flow right after base k - 1's.
bool followsDirectly(const int* flows, int k) { return flows[k - 1] == flows[k - 2] + 1; }

}  // namespace

int SeqTrim::doDroopTrimming(const char* /*seq*/, const int* flows, int left, int right) {
    if (right - left < DROOP_WINDOW + 1) return right;

    int count = 0;
    for (int k = right - DROOP_WINDOW + 1; k <= right; k++) count += followsDirectly(flows, k);

    int newRight = right;
    for (int e = right; e - (DROOP_WINDOW + 1) >= left; e--) {
        if (count < DROOP_MIN_FOLLOWING) {
            newRight = e;
            break;
        }
        count -= followsDirectly(flows, e);
        count += followsDirectly(flows, e - DROOP_WINDOW);
    }
    if (right - newRight >= 1 && right - newRight < MIN_DROOP_TRIM) return right;
    return newRight;
}

std::pair<int, int> SeqTrim::trimAndScreenNs(const stringbuffer& bases) {
    const int n = bases.getLen();
    const int minLen = context->minimumReadLength;
    const int limit = context->nScreenLimit;
    if (limit == 0 || n < minLen) return std::make_pair(0, n);

    const char* s = bases.getText();
    // 1-based from the end; e > 0 keeps an all-N read from reading before
    // its first base.
    int e = n;
    while (e > 0 && (s[e - 1] == 'N' || (e - 1 > 0 && s[e - 2] == 'N'))) e--;
    int start = 0;
    while ((start < e && s[start] == 'N') || (start + 1 < e && s[start + 1] == 'N')) start++;
    if (e - start <= minLen) return std::make_pair(start, e);

    const char* firstN = std::find(s + start, s + e, 'N');
    if (firstN == s + e) return std::make_pair(start, e);
    const int p = (int)(firstN - s);
    if (std::count(firstN, s + e, 'N') >= limit) return std::make_pair(p, p);
    return std::make_pair(start, e);
}

int SeqTrim::doPrimerTrimming(const char* seq, int left, int right) {
    const int e = _skipNTail(seq, left, right);
    int covered = 0;
    for (const std::string& primer : primerSeqs) {
        const int len = (int)primer.length();
        primerAlign.clear();
        // The primer's last base is anchored on the read's last kept base;
        // both are read backwards, towards their 5' ends.
        if (DiffUtil::findAlignDiff(const_cast<char*>(primer.c_str()), len, len, 1, const_cast<char*>(seq), e, e,
                                    1, len - 4, true, false, &primerAlign, 2, -3, -1.0f, 1000))
            covered = std::max(covered, primerAlign.subjStart - primerAlign.subjEnd + 1);
    }
    return std::max(left, e - covered);
}


