/*
 * Sequence holds one read: its bases, optional quality scores, the flow number of each base and
 * the flowgram of signals, the trim bounds and an optional annotation. The public position queries
 * are 1-based and measured from trimStart, so getSubstring and the quality windows add trimStart
 * before reading the stored arrays. flip reverse-complements the bases, reverses the per-base
 * arrays and mirrors the trim bounds, once per fill. The homopolymer runs at the two ends are
 * computed lazily and cached in leftNmerLen and rightNmerStart until clear. Buffers are kept
 * across clear so that a reused read can be refilled cheaply.
 */
#include "Sequence.h"

#include <algorithm>
#include <cstdlib>

#include "SeqUtil.h"
#include "Util.h"
#include "threadstatic.h"

namespace {
// Quality reported for windows of a read without scores.
const int DEFAULT_QUALITY = 18;
// Half-width of the smoothing window of the quality queries.
const int QUALITY_WINDOW = 8;
// A base called this many flows from another is a carry-forward or
// incomplete-extension candidate.
const int CAFIE_FLOW_DISTANCE = 4;
// Headroom so that refills of a reused read rarely reallocate.
const int HEADROOM = 100;
}  // namespace

Sequence::Sequence()
    : id(-2),
      accno(128),
      length(0),
      trimStart(0),
      trimEnd(0),
      leftNmerLen(0),
      rightNmerStart(0),
      flipped(false),
      qualCapacity(0),
      numQualityScores(0),
      qualityScores(nullptr),
      seqAnnot(nullptr) {}

Sequence::~Sequence() {
    delete seqAnnot;
    delete[] qualityScores;
}

// The quality buffer and its capacity, and the annotation object, are kept for the next fill; only
// their contents are reset.
void Sequence::clear() {
    id = -2;
    accno.clear();
    length = trimStart = trimEnd = leftNmerLen = rightNmerStart = 0;
    bases.setSequence(0, "", false);
    numQualityScores = 0;
    flowIndex.clear();
    flowgram.clear();
    if (seqAnnot) seqAnnot->clear();
    flipped = false;
}

void Sequence::setSequence(int n, const char* text) {
    bases.setSequence(n, text, false);
    length = n;
}

void Sequence::setQualityScores(int n, const uint8_t* scores) {
    // Old scores are not kept on reallocation, since the new ones are copied over them at once; a
    // count of zero or less leaves no scores.
    if (qualCapacity < n) {
        delete[] qualityScores;
        qualCapacity = n + HEADROOM;
        qualityScores = new uint8_t[qualCapacity];
    }
    if (n > 0) std::copy(scores, scores + n, qualityScores);
    numQualityScores = n;
}

void Sequence::setFlowIndex(int n, const uint16_t* flows) {
    if ((int)flowIndex.capacity() < n) flowIndex.reserve((size_t)n + HEADROOM);
    flowIndex.assign(flows, flows + n);
}

void Sequence::setFlowgram(int n, const uint16_t* signals) { flowgram.assign(signals, signals + n); }

void Sequence::setSeqAnnot(const SeqAnnot& a) {
    if (!seqAnnot) seqAnnot = new SeqAnnot;
    *seqAnnot = a;
}

void Sequence::flip() {
    if (flipped) return;
    // One scratch buffer per thread, so reads may be flipped on workers.
    static threadstatic<stringbuffer> strbuf;
    stringbuffer& buf = *strbuf;
    int n = bases.getLength();
    buf.clear();
    bases.getSequence(buf, 0, n);
    SeqUtil::revcomplement(buf);
    bases.setSequence(n, buf.getText(), false);

    // Only the scores in use are reversed, not the spare capacity.
    if (numQualityScores > 0) std::reverse(qualityScores, qualityScores + numQualityScores);
    // Each base keeps the flow number it had forward; the flowgram stays.
    if (!flowgram.empty() && !flowIndex.empty()) std::reverse(flowIndex.begin(), flowIndex.end());

    flipped = true;
    int oldStart = trimStart;
    // The bounds are 0-based and swap ends: with n 100, trimStart 5 and trimEnd 79 become 20 and
    // 94.
    trimStart = n - 1 - trimEnd;
    trimEnd = n - 1 - oldStart;
}

void Sequence::_checkPos(int pos) const { SAFE_ASSERT(pos >= 1 && pos <= getLength()); }

void Sequence::getSubstring(stringbuffer& out, int startPos, int endPos) const {
    SAFE_ASSERT(startPos >= 1 && startPos <= getLength() && endPos >= 1 && endPos <= getLength() &&
                startPos <= endPos);
    bases.getSequence(out, trimStart + startPos - 1, endPos - startPos + 1);
}

int Sequence::getRawQualityScore(int pos) const {
    SAFE_ASSERT(pos >= 1 && pos <= numQualityScores);
    return qualityScores[pos - 1];
}

int Sequence::getFlowSignalAtBase(int pos) const {
    // Flow numbers are 1-based indexes into the flowgram; a read with no flow index gives index
    // -1, which takes the error path and returns 0.
    int x = (flowIndex.empty() ? 0 : _flow(pos)) - 1;
    if (x < 0 || x >= (int)flowgram.size()) {
        warn("Error reading read: %s\n", accno.getText());
        SAFE_ASSERT(x >= 0 && x < (int)flowgram.size());
        return 0;
    }
    return flowgram[x];
}

// Length of the homopolymer run holding pos: for "AAACG", pos 2 gives 3.
int Sequence::getNmerSize(int pos) const {
    _checkPos(pos);
    char b = _base(pos);
    int left = pos, right = pos;
    while (left > 1 && _base(left - 1) == b) left--;
    while (right < length && _base(right + 1) == b) right++;
    return right - left + 1;
}

int Sequence::getNmerStartPos(int pos, int strand) const {
    _checkPos(pos);
    if (strand == 0) {
        char b = _base(pos);
        while (pos > 1 && _base(pos - 1) == b) pos--;
        return pos;
    }
    // On the reverse strand a run starts at its rightmost base, so the scan walks right while the
    // complemented base stays the same.
    char c = revcompChar(_base(pos));
    while (pos < length && revcompChar(_base(pos + 1)) == c) pos++;
    return pos;
}

void Sequence::_computeEndNmers(bool stopAtFirstRun) {
    char first = _base(1);
    leftNmerLen = 1;
    while (leftNmerLen < length && _base(leftNmerLen + 1) == first) leftNmerLen++;
    char last = _base(length);
    rightNmerStart = length;
    // With stopAtFirstRun the right run never starts before leftNmerLen: for "AAAA" this gives (4,
    // 4) rather than (4, 1).
    int lowest = stopAtFirstRun ? leftNmerLen : 1;
    while (rightNmerStart > lowest && _base(rightNmerStart - 1) == last) rightNmerStart--;
}

std::pair<int, int> Sequence::getEndNmerBases() {
    if (leftNmerLen == 0) _computeEndNmers(true);
    return std::make_pair(leftNmerLen, rightNmerStart);
}

bool Sequence::isEndNmerBase(int pos) {
    if (!flowgram.empty() && !flowIndex.empty()) {
        int f = _flow(pos);
        // With flows, a base is an end base when it was called in the same flow as the first or
        // the last base.
        return f == _flow(1) || f == _flow(length);
    }
    // This scan runs down to position 1, so a single-run read caches
    // rightNmerStart 1 here; getEndNmerBases then reports that value.
    if (leftNmerLen == 0) _computeEndNmers(false);
    return pos <= leftNmerLen || pos >= rightNmerStart;
}

int Sequence::getAvgQualityScore(int pos) const {
    _checkPos(pos);
    if (numQualityScores <= 0) return DEFAULT_QUALITY;
    int from = std::max(1, pos - QUALITY_WINDOW);
    int to = std::min(length, pos + QUALITY_WINDOW);
    int sum = 0;
    // The window is pos plus and minus 8 clipped to the read, and the mean is rounded half up: pos
    // 3 averages positions 1 to 11.
    for (int i = from; i <= to; i++) sum += getRawQualityScore(trimStart + i);
    return (int)((double)sum / (to - from + 1) + 0.5);
}

int Sequence::getExpQualityScore(int startPos, int endPos) const {
    if (numQualityScores <= 0) return DEFAULT_QUALITY;
    int from = std::max(1, startPos - QUALITY_WINDOW);
    int to = std::min(length, endPos + QUALITY_WINDOW);
    int sum = 0, n = 0;
    bool anyZero = false;
    for (int i = from; i <= to; i++) {
        int q = getRawQualityScore(trimStart + i);
        sum += q;
        n++;
        if (q == 0) anyZero = true;
    }
    SAFE_ASSERT(n > 0);
    int mean = sum / n;
    // Remainder rounding: a sum of 62 over 3 gives 20 rem 2, 4 >= 3, so 21; a sum of 61 stays 20.
    if (2 * (sum % n) >= n) mean++;  // half up
    if (anyZero) mean /= 2;
    int runMin = getRawQualityScore(trimStart + startPos);
    for (int p = startPos + 1; p <= endPos; p++) runMin = std::min(runMin, getRawQualityScore(trimStart + p));
    // The result is the lower of the window mean, halved when any score in the window is 0, and
    // the lowest score inside startPos..endPos.
    return std::min(mean, runMin);
}

int Sequence::getCafieScore(int pos) const {
    _checkPos(pos);
    if (flowIndex.empty()) return 0;
    int f = _flow(pos);
    int left = 0, right = 0;
    // The scan goes outward and stops at the first base more than four flows away, counting only
    // bases exactly four flows away on each side.
    for (int p = pos - 1; p >= 1; p--) {
        int d = std::abs(_flow(p) - f);
        if (d > CAFIE_FLOW_DISTANCE) break;
        if (d == CAFIE_FLOW_DISTANCE) left++;
    }
    for (int p = pos + 1; p <= length; p++) {
        int d = std::abs(_flow(p) - f);
        if (d > CAFIE_FLOW_DISTANCE) break;
        if (d == CAFIE_FLOW_DISTANCE) right++;
    }
    return std::max(left, right);
}

void Sequence::getCafieScores(std::vector<int>& scores) const {
    scores.clear();
    // Runs of equal flow number: (flow number, number of bases).
    static thread_local std::vector<std::pair<int, int> > runs;  // reused scratch
    runs.clear();
    for (int p = 1; p <= length; p++) {
        int f = flowIndex.empty() ? 0 : _flow(p);
        if (!runs.empty() && runs.back().first == f)
            runs.back().second++;
        else
            runs.push_back(std::make_pair(f, 1));
    }
    size_t below = 0, above = 0;
    for (int p = 1; p <= length; p++) {
        int f = flowIndex.empty() ? 0 : _flow(p);
        while (below < runs.size() && runs[below].first < f - CAFIE_FLOW_DISTANCE) below++;
        while (above < runs.size() && runs[above].first < f + CAFIE_FLOW_DISTANCE) above++;
        int left = below < runs.size() && runs[below].first == f - CAFIE_FLOW_DISTANCE ? runs[below].second : 0;
        // A run is counted only when its flow is exactly four away; with no flow index every base
        // is in flow 0 and every score is 0.
        int right = above < runs.size() && runs[above].first == f + CAFIE_FLOW_DISTANCE ? runs[above].second : 0;
        scores.push_back(std::max(left, right));
    }
}
