// Flow-signal consensus of an alignment: the cell classes of every read at
// every homopolymer group, and the call per group from the reads' signals.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "Alignment.h"
#include "ConsensusTrace.h"
#include "Context.h"
#include "Failure.h"
#include "SeqCache.h"
#include "SeqUtil.h"
#include "Sequence.h"
#include "Threshold.h"

namespace {

const int RESERVE = 100;
const int PAIR_SCORE = 15;    // score of bases re-called from a read pair
const int MAX_MULTIFLOW_SCORE = 64;

const char* const ONE_SIGNAL_MODE = "One Signal Mode";
const char* const QUICK_SIGNAL_MODE = "Quick Signal Mode";
const char* const FULL_SIGNAL_MODE = "Full Signal Mode";
const char* const MULTIFLOW_MODE = "Multiflow Mode";

bool coversGroup(const AlignRow& r, int col, int last) { return r.startCol <= col && r.endCol > last; }
bool coversCol(const AlignRow& r, int col) { return r.startCol <= col && col < r.endCol; }

// Row range [first, end) of the reads over a column; empty when none.
void rowRange(const AlignColumn& c, int& first, int& end) {
    first = c.firstRow;
    end = c.lastRowEnd;
    // A negative bound on either side collapses the range to [0, 0), so the callers' row loops run
    // zero times.
    if (first < 0 || end < 0) first = end = 0;
}

// The reference cell at col, or null when the reference row does not cover it.
AlignCell* refCell(Alignment& a, int col) {
    // Row 0 is treated as the reference row whenever hasRefRow() holds; callers must handle the
    // null this returns outside its span.
    if (!a.hasRefRow() || !coversCol(a.rows[0], col)) return nullptr;
    return &a.cells[0][col];
}

// Class update of one base of a row: 2 (nothing yet) becomes 1 for a clean
// head base, 5 for a head base elsewhere, 7 in the untrusted end
// homopolymer; 1 stays 1 only while the bases stay in the head's flow.
int nextClass(int cls, const AlignCell& cell, bool headOk, int& flow) {
    // An N sets class 6, and because only classes 2 and 1 change below, classes 6, 5 and 7 stay
    // put for the rest of the group. Example: 2, then a clean head base in flow 3 gives 1, another
    // base in flow 3 keeps 1, a base in flow 4 gives 5, which then sticks.
    if (cell.base == 'N') return 6;
    if (cls == 2) {
        if (cell.outsideEndNmer()) return 7;
        if (headOk) {
            flow = cell.flowIdx;
            return 1;
        }
        return 5;
    }
    if (cls == 1) return cell.flowIdx == flow ? 1 : 5;
    return cls;
}

// Example: a row showing 2 bases where 3 are called gets 4, one showing 4 gets 3, one showing 3
// gets 1.
int lengthClass(int n, int len) { return n < len ? 4 : n > len ? 3 : 1; }

// ---- Signal collection ----

struct Collection {
    // Summed quality of the usable signals (kinds 1 to 4); it is weighed against qualityMultiflow
    // to choose the mode.
    long long qualityUsable = 0;     // qA
    long long qualityMultiflow = 0;  // q5
    int multiflowCount = 0;
    // Counts every covering non-reference row, including duplicates skipped afterwards, and is
    // used only for the trace.
    int rowCount = 0;  // reads covering the group
    int maxValue = 0;
    int minUsable = 0, maxUsable = 0;
    // Seeds minUsable and maxUsable from the first usable signal, so their zero defaults never
    // enter the spread.
    bool anyUsable = false;
};

void collectSignals(Alignment& a, int col, int last, int primaryCount, bool secondPass,
                    Collection& st) {
    // The shared vectors are emptied first, so a second call for the same group replaces the first
    // pass's results instead of adding to them.
    a.consSignals.clear();
    a.partialSignals.clear();
    a.seenDupReps.clear();
    st = Collection();
    int first, end;
    rowRange(a.cols[col], first, end);
    for (int r = first; r < end; ++r) {
        const AlignRow& row = a.rows[r];
        if (row.isRef || !coversGroup(row, col, last)) continue;
        ++st.rowCount;
        // With more than one primary read, non-primary rows count once per dupIdx: the first such
        // row is kept and later rows with the same dupIdx are skipped.
        if (primaryCount > 1 && row.dupIdx != r) {
            if (std::find(a.seenDupReps.begin(), a.seenDupReps.end(), row.dupIdx) != a.seenDupReps.end()) continue;
            a.seenDupReps.push_back(row.dupIdx);
        }
        const AlignCell& cell = a.cells[r][col];
        const int kind = cell.snpMode();
        // A kind-2 cell contributes a signal of 0.
        int value = kind == 2 ? 0 : cell.signal;
        // A signal longer than the bases the row shows in the group is
        // scaled down to them.
        const int k = (value + 50) / 100;
        const int m = cell.refNmerLen;
        if (m < k) value = (int)((double)m / k * value + 0.5);

        // In the second pass the quality is re-read from the read over its positions from the head
        // to the last column, stepping back one when the last cell is a gap; std::max keeps the
        // range from reversing.
        int quality = cell.expQuality();
        if (secondPass && row.hasQuality && row.seq) {
            const AlignCell& lastCell = a.cells[r][last];
            const int p = cell.seqPos;
            const int q = lastCell.seqPos - (lastCell.base == '-' ? 1 : 0);
            quality = row.seq->getExpQualityScore(p, std::max(p, q));
        } else if (quality == 0) {
            quality = cell.quality();
        }

        // Kind 7 goes to partialSignals, used only when no usable signal exists; kind 5 adds only
        // quality, and other kinds add nothing beyond rowCount.
        if (kind == 7) {
            a.partialSignals.push_back(CONS_SIGNAL{r, value, quality, 0, 0, 0});
            st.maxValue = std::max(st.maxValue, value);
        } else if (kind >= 1 && kind <= 4) {
            a.consSignals.push_back(CONS_SIGNAL{r, value, quality, 0, 0, 0});
            st.qualityUsable += quality;
            st.maxValue = std::max(st.maxValue, value);
            if (!st.anyUsable || value < st.minUsable) st.minUsable = value;
            if (!st.anyUsable || value > st.maxUsable) st.maxUsable = value;
            st.anyUsable = true;
        } else if (kind == 5) {
            ++st.multiflowCount;
            st.qualityMultiflow += quality;
        }
    }
}

// ---- Modes ----

void oneSignalMode(Alignment& a, int col, int last, bool withThreshold) {
    // Only reached with exactly one entry in consSignals, whose row then supplies the whole
    // group's consensus.
    const CONS_SIGNAL& s = a.consSignals[0];
    AlignCell& cell = a.cells[s.rowIdx][col];
    AlignColumn& head = a.cols[col];
    cell.nmerCall = (int16_t)s.value;
    head.numSignal = 1;
    head.consSignalX100 = s.value;
    head.consSignal = s.value * 0.01f;
    if (withThreshold) {
        head.sigCount = 1;
        head.sigSum = head.sigMean = s.value * 0.01f;
        head.sigSumSq = head.sigSum * head.sigSum;
    }
    // The reference takes the read's signal when their lengths agree, otherwise 100 times its own
    // length: for a reference length 3 against a read of 2 this is 300.
    if (AlignCell* ref = refCell(a, col))
        ref->nmerCall = (int16_t)(ref->refNmerLen == cell.refNmerLen ? s.value : 100 * ref->refNmerLen);
    for (int c = col; c <= last; ++c) {
        const AlignCell& rc = a.cells[s.rowIdx][c];
        a.cols[c].consBase = rc.base;
        // Gap columns keep their earlier consScore; only base columns take the read's quality.
        if (rc.base != '-') a.cols[c].consScore = rc.quality();
    }
}

void multiflowMode(Alignment& a, int col, int last) {
    std::map<std::string, long long> weights;
    int first, end;
    rowRange(a.cols[col], first, end);
    std::string key;
    for (int r = first; r < end; ++r) {
        const AlignRow& row = a.rows[r];
        // Only primary rows (dupIdx equal to the row) vote, so each duplicate set is weighed once.
        if (row.isRef || !coversGroup(row, col, last) || row.dupIdx != r) continue;
        key.clear();
        // The key is the row's bases across the whole group, gaps included, so reads with the same
        // pattern pool their weight.
        for (int c = col; c <= last; ++c) key += a.cells[r][c].base;
        // Each vote is the integer average of the head and last columns' expected qualities.
        weights[key] += (a.cells[r][col].expQuality() + a.cells[r][last].expQuality()) / 2;
    }
    long long best = -1, second = -1;
    const std::string* bestKey = nullptr;
    // std::map walks keys in lexicographic order, and only a strictly larger weight becomes best,
    // so on a tie the earlier key wins while second takes the tied value.
    for (const auto& w : weights) {
        if (w.second > best) {
            second = best;
            best = w.second;
            bestKey = &w.first;
        } else if (w.second > second) {
            second = w.second;
        }
    }
    if (bestKey) {
        // The score is best over runner-up, rounded and capped at 64. Example: 120 against 40
        // gives 3.5, truncated to 3; a single pattern has second -1, raised to 1, so the score is
        // its weight up to 64.
        const int q = (int)std::min<double>((double)best / std::max<long long>(second, 1) + 0.5, MAX_MULTIFLOW_SCORE);
        for (int c = col; c <= last; ++c) {
            a.cols[c].consBase = (*bestKey)[c - col];
            a.cols[c].consScore = q;
        }
    }
    // A multiflow group carries no signal, which zeroes the head's signal fields and the reference
    // call.
    AlignColumn& head = a.cols[col];
    head.consSignal = 0;
    head.consSignalX100 = 0;
    head.sigCount = 0;
    head.sigSum = head.sigSumSq = head.sigMean = 0;
    if (AlignCell* ref = refCell(a, col)) ref->nmerCall = 0;
}

// Groups the signals, writes every read's and the reference's nmerCall and
// returns the group signal with the largest quality weight.
int groupedSignal(Alignment& a, int col, bool quick, bool hasRef) {
    AlignCell* ref = refCell(a, col);
    const int refLen = a.cols[col].refNmerLen;
    if (quick) {
        groupQuickSignals(a.quickBins, a.consSignals);
        // A reference cell of kind 5 is marked -1; otherwise it gets a call made from the same
        // grouping as the reads.
        if (ref) ref->nmerCall = (int16_t)(ref->snpMode() == 5 ? -1 : quickReferenceCall(a.quickBins, refLen));
    } else {
        groupFullSignals(a.consSignals, hasRef);
        if (ref) ref->nmerCall = (int16_t)(ref->snpMode() == 5 ? -1 : fullReferenceCall(a.consSignals, refLen));
    }
    // Each read's nmerCall becomes the group value its signal was put in.
    for (const CONS_SIGNAL& s : a.consSignals) a.cells[s.rowIdx][col].nmerCall = (int16_t)s.group;

    // Weights are kept per group value in first-seen order, so on equal weight the earliest group
    // wins; if no weight is positive the result is 0.
    a.signalGroups.clear();
    for (const CONS_SIGNAL& s : a.consSignals) {
        auto g = std::find_if(a.signalGroups.begin(), a.signalGroups.end(),
                              [&](const std::pair<int, int>& p) { return p.first == s.group; });
        if (g == a.signalGroups.end())
            a.signalGroups.emplace_back(s.group, s.quality);
        else
            g->second += s.quality;
    }
    int signal = 0, bestWeight = 0;
    for (const auto& g : a.signalGroups)
        if (g.second > bestWeight) {
            bestWeight = g.second;
            signal = g.first;
        }
    return signal;
}

// Columns where the reads are split over the called base keep a lower score.
void capScores(Alignment& a, int col, int last) {
    for (int c = col; c <= last; ++c) {
        AlignColumn& column = a.cols[c];
        if (column.consBase == '-' || column.depth <= 0) continue;
        // f is the percent of reads showing the called base and g its distance from a unanimous
        // column, peaking at 50 for an even split. Example: depth 10 with 6 matches gives f 60, g
        // 40, so the score is capped at 20; 7 matches give g 30 and a cap of 39.
        const double f = 100.0 * column.baseCounts[SeqUtil::charToThreeBits(column.consBase)] / column.depth;
        const double g = f > 50 ? 100 - f : f;
        if (g >= 40 && column.consScore > 20)
            column.consScore = 20;
        else if (g >= 35 && column.consScore > 25)
            column.consScore = 25;
        else if (g >= 27 && column.consScore > 39)
            column.consScore = 39;
    }
}

void callGroup(Alignment& a, int col, int last, int signal, Threshold* threshold, bool hasRef) {
    const int n = (int)a.consSignals.size();
    AlignColumn& head = a.cols[col];
    head.numSignal = n;
    head.consSignalX100 = signal;
    head.consSignal = signal * 0.01f;
    // Without a threshold only the signal is stored; the signal-only entry point stops here.
    if (!threshold) return;

    // Sums are in bases (signal over 100) and feed getSignalStddev.
    float sum = 0, sumSq = 0;
    for (const CONS_SIGNAL& s : a.consSignals) {
        const float x = s.value * 0.01f;
        sum += x;
        sumSq += x * x;
    }
    head.sigCount = n;
    head.sigSum = sum;
    head.sigSumSq = sumSq;
    head.sigMean = n > 0 ? sum / n : 0.0f;

    a.callScores.clear();
    threshold->getCallAndScores(n, head.sigSum, head.sigSumSq, head.sigMean, head.consSignal, a.callScores);
    // The number of scores the threshold returns is the called length, and it sets how many group
    // columns carry bases.
    a.setConsensusCols(col, last, (int)a.callScores.size(), a.callScores);
    capScores(a, col, last);

    // Reference bases the call left out are scored by how surely the
    // signal falls short of the reference's length.
    const AlignCell* ref = refCell(a, col);
    if (!hasRef || !ref || ref->snpMode() == 5) return;
    for (int c = col; c <= last; ++c)
        if (a.cols[c].consBase == '-' && a.getReference(c) != '-')
            a.cols[c].consScore =
                threshold->getUndercallScore(a.getSignal(c), a.getSignalStddev(c), a.getNumSignal(c), a.getRefNmer(c));
}

void computeGroup(Alignment& a, int col, int last, Threshold* threshold, bool hasRef, bool trace) {
    AlignColumn& head = a.cols[col];
    head.sigSum = 0;
    head.consSignal = 0;
    head.numSignal = 0;

    // A group with depth 0, or depth 1 when a reference row exists, gets gap consensus with score
    // 0 and no signal.
    if ((!hasRef && head.depth == 0) || (hasRef && head.depth == 1)) {
        for (int c = col; c <= last; ++c) {
            a.cols[c].consBase = '-';
            a.cols[c].consScore = 0;
        }
        return;
    }

    ConsensusTraceGroup traced;
    if (trace) selectTracedGroup(a, col, last, traced);
    // The before-snapshot and the printout happen only when a threshold is given.
    const bool printTrace = traced.traced && threshold;
    if (printTrace) snapshotTracedGroup(a, col, last, traced.groupBefore, traced.wideBefore, traced.before);

    // Counts primary reads over the group; collectSignals drops duplicates only when there are at
    // least two.
    int primaryCount = 0;
    int first, end;
    rowRange(head, first, end);
    for (int r = first; r < end; ++r) {
        const AlignRow& row = a.rows[r];
        if (!row.isRef && coversGroup(row, col, last) && row.dupIdx == r) ++primaryCount;
    }

    Collection st;
    collectSignals(a, col, last, primaryCount, false, st);
    // Without a reference or per-read groups, clean single flows that
    // disagree are looked at again with qualities from the reads.
    const bool settled = st.qualityMultiflow < st.qualityUsable && a.consSignals.size() > 5 &&
                         st.maxUsable - st.minUsable <= 100;
    if (!(a.alignMode == 2 || a.alignMode == 3 || hasRef || settled))
        collectSignals(a, col, last, primaryCount, true, st);
    // End-homopolymer signals serve only when no usable signal was found.
    if (a.consSignals.empty()) {
        for (const CONS_SIGNAL& s : a.partialSignals) {
            a.consSignals.push_back(s);
            st.qualityUsable += s.quality;
        }
    }

    const int n = (int)a.consSignals.size();
    const char* mode;
    // When both quality sums are zero, as with no signals at all, the group still falls to
    // multiflow mode.
    if (st.qualityMultiflow >= st.qualityUsable) {
        mode = MULTIFLOW_MODE;
        multiflowMode(a, col, last);
    } else if (n == 1) {
        mode = ONE_SIGNAL_MODE;
        oneSignalMode(a, col, last, threshold != nullptr);
    } else {
        // Signals all below 450 (under 4.5 bases) take the quick binning; any larger value uses
        // full grouping.
        const bool quick = st.maxValue < 450;
        mode = quick ? QUICK_SIGNAL_MODE : FULL_SIGNAL_MODE;
        callGroup(a, col, last, groupedSignal(a, col, quick, hasRef), threshold, hasRef);
    }
    if (printTrace) printTracedGroup(a, col, last, traced, mode, st.rowCount, st.multiflowCount);
}

// Re-calls two neighbouring groups together when the reads split over them
// and no spanning read shows the pair of lengths the consensus called.
void pairCorrection(Alignment& a, bool hasRef) {
    std::vector<std::pair<std::pair<int, int>, int> > pairs;
    std::vector<int> scores;
    // Each step moves one group forward, so consecutive pairs overlap: groups one and two, then
    // two and three.
    for (int g1 = 0; g1 < a.numCols; g1 = a.cols[g1].nmerEndCol + 1) {
        const int g2 = a.cols[g1].nmerEndCol + 1;
        if (g2 >= a.numCols) break;
        const int e2 = a.cols[g2].nmerEndCol;

        int split = 0;
        for (int c = g1; c <= e2; ++c) {
            const AlignColumn& column = a.cols[c];
            // Shares use depth minus one; columns where that is 1 or less are skipped. Two columns
            // with a 30 to 70 percent share are needed.
            if (column.depth - 1 <= 1) continue;
            const double share =
                (double)column.baseCounts[SeqUtil::charToThreeBits(column.consBase)] / (column.depth - 1);
            if (share >= 0.3 && share <= 0.7) ++split;
        }
        if (split < 2) continue;

        int first, end;
        rowRange(a.cols[g1], first, end);
        // Rows start after the reference row when one exists and end at the second group's last
        // row.
        first = std::max(first, hasRef ? 1 : 0);
        int endRows, unused;
        rowRange(a.cols[e2], unused, endRows);
        // Only reads reaching two columns beyond both sides of the pair are counted, the limits
        // clipped to the alignment.
        const int startLimit = g1 - 2 >= 1 ? g1 - 2 : 0;
        const int endLimit = std::min(e2 + 2, a.numCols);
        pairs.clear();
        bool shown = false;
        for (int r = first; r < endRows; ++r) {
            const AlignRow& row = a.rows[r];
            if (row.startCol > startLimit || row.endCol < endLimit) continue;
            const int len1 = a.cells[r][g1].refNmerLen, len2 = a.cells[r][g2].refNmerLen;
            // refNmerLen in a row's head cell holds that row's base count, written by
            // setConsSnpMode; one spanning read matching both called lengths leaves the pair
            // alone.
            if (len1 == a.cols[g1].consNmerLen && len2 == a.cols[g2].consNmerLen) {
                shown = true;
                break;
            }
            auto p = std::find_if(pairs.begin(), pairs.end(), [&](const std::pair<std::pair<int, int>, int>& e) {
                return e.first.first == len1 && e.first.second == len2;
            });
            if (p == pairs.end())
                pairs.push_back({{len1, len2}, 1});
            else
                ++p->second;
        }
        if (shown || pairs.empty()) continue;
        // The most frequent length pair wins, the first seen on a tie.
        const auto* best = &pairs[0];
        for (const auto& p : pairs)
            if (p.second > best->second) best = &p;
        const int a1 = best->first.first, b1 = best->first.second;
        // The score vector is sized to the longer length so each call to setConsensusCols has a
        // score per chosen column, all 15.
        scores.assign((size_t)std::max(a1, b1), PAIR_SCORE);
        a.setConsensusCols(g1, g2 - 1, a1, scores);
        a.setConsensusCols(g2, e2, b1, scores);
    }
}

}  // namespace

void Alignment::setConsSnpMode(int loadSeqs) {
    // Only align modes 1 to 3 are classified.
    if (alignMode < 1 || alignMode > 3) return;
    const bool hasRef = hasRefRow();
    for (int r = 0; r < numRows; ++r) {
        AlignRow& row = rows[r];
        if (row.isRef) continue;
        // h is the group head within the row, n the row's bases, p1 and p2 its first and last
        // sequence positions, cc and rc the classes against consensus and reference, fC and fR
        // their head flows.
        int h = 0, cc = 0, rc = 0, n = 0, fC = 0, fR = 0, p1 = 0, p2 = 0;
        for (int c = row.startCol; c < row.endCol; ++c) {
            const AlignColumn& column = cols[c];
            AlignCell& cell = cells[r][c];
            // Inside a group cut by the row's start every column starts afresh.
            if (column.nmerStartCol == c || column.nmerStartCol < row.startCol) {
                h = c;
                n = 0;
                fC = fR = 0;
                p1 = p2 = cell.seqPos;
                rc = 2;
                // A group at the row's first column or reaching its last one starts as the
                // untrusted end class 7. A group running past the row's end never reaches its end
                // column here, so its head cell is not written.
                cc = c == row.startCol || column.nmerEndCol + 1 >= row.endCol ? 7 : 2;
            }
            // Without loaded sequences no base is counted, so n stays 0 and the classes keep their
            // starting values.
            if (loadSeqs && cell.base != '-') {
                ++n;
                p2 = cell.seqPos;
                // The head base is clean when it matches the column's chordBase; for the reference
                // class a kind-2 reference cell also counts.
                cc = nextClass(cc, cell, c == h && column.chordBase == cell.base, fC);
                if (hasRef) {
                    const AlignCell* ref = refCell(*this, c);
                    const bool refHead = c == h && ref && (ref->snpMode() == 2 || ref->base == cell.base);
                    rc = nextClass(rc, cell, refHead, fR);
                }
            }
            if (column.nmerEndCol != c) continue;

            // A class 1 that kept to one flow is refined by length. Example: 2 bases against a
            // called length of 3 gives 4.
            if (cc == 1) cc = lengthClass(n, cols[h].consNmerLen);
            if (hasRef && rc == 1) {
                const AlignCell* ref = refCell(*this, h);
                rc = ref && ref->snpMode() == 5 ? 5 : lengthClass(n, cols[h].refNmerLen);
            }
            AlignCell& headCell = cells[r][h];
            // The head cell's refNmerLen is overwritten with this row's own base count, as
            // collectSignals and pairCorrection expect.
            headCell.refNmerLen = (uint8_t)n;
            headCell.setSnpMode(cc);
            headCell.setSnpModeRef(rc);
            headCell.flowIdx = fC;
            // Quality and cafie score come from the read over its first to last positions;
            // otherwise a fixed quality of 20 and the base count are used.
            if (loadSeqs && row.hasQuality && row.seq && (alignMode == 2 || hasRef)) {
                const int lo = std::min(p1, p2), hi = std::max(p1, p2);
                headCell.setExpQuality(row.seq->getExpQualityScore(lo, hi));
                headCell.cafieScore =
                    (uint8_t)std::max({n, row.seq->getCafieScore(lo), row.seq->getCafieScore(hi)});
            } else {
                headCell.cafieScore = (uint8_t)n;
                headCell.setExpQuality(20);
            }
        }
    }
}

void Alignment::newComputeConsensus(Threshold* threshold) {
    if (alignMode == 0) return;
    // Scratch vectors are shared by every group and reserved once, so the group loop reuses their
    // storage.
    if (quickBins.capacity() < RESERVE) quickBins.reserve(RESERVE);
    if (consSignals.capacity() < RESERVE) consSignals.reserve(RESERVE);
    if (partialSignals.capacity() < RESERVE) partialSignals.reserve(RESERVE);
    if (callScores.capacity() < RESERVE) callScores.reserve(RESERVE);
    if (signalGroups.capacity() < RESERVE) signalGroups.reserve(RESERVE);
    if (seenDupReps.capacity() < RESERVE) seenDupReps.reserve(RESERVE);
    if (selectedCols.capacity() < RESERVE) selectedCols.reserve(RESERVE);

    const bool hasRef = hasRefRow();
    const Context* ctx = seqCache ? seqCache->context : nullptr;
    const bool trace = ctx && ctx->checkConsensus;
    for (int col = 0; col < numCols;) {
        const int last = cols[col].nmerEndCol;
        // Every group must end at or after its start and inside the alignment, which keeps the
        // loop moving forward.
        SAFE_ASSERT(last >= col && last < numCols);
        computeGroup(*this, col, last, threshold, hasRef, trace);
        col = last + 1;
    }
    // Pair correction relies on the called lengths and scores that only a threshold provides.
    if (threshold) pairCorrection(*this, hasRef);
}

void Alignment::computeConsensus(Threshold* threshold) { newComputeConsensus(threshold); }

// Without a threshold only group signals and signal-derived bases are set: no scores and no pair
// correction.
void Alignment::computeConsensusSignals() { newComputeConsensus(nullptr); }

void Alignment::setConsensusCols(int startCol, int endCol, int count, const std::vector<int>& scores) {
    // Picks count columns of the group to carry the called base: first reference matches, then the
    // most supported columns.
    const int width = endCol - startCol + 1;
    selectedCols.assign((size_t)std::max(width, 0), false);
    int selected = 0;
    if (hasRefRow()) {
        // With a reference, columns whose current consensus already matches it are kept first, in
        // column order.
        for (int c = startCol; c <= endCol && selected < count; ++c)
            if (cols[c].consBase != '-' && cols[c].consBase == getReference(c)) {
                selectedCols[c - startCol] = true;
                ++selected;
            }
    }
    const char base = cols[startCol].chordBase;
    const int code = SeqUtil::charToThreeBits(base);
    // Then the column with the most reads showing the head's chordBase is taken, leftmost on a
    // tie; columns with zero support are never picked. Example: counts 9, 3, 7, 1 with count 2
    // select the first and third columns.
    while (selected < count) {
        int pick = -1, pickCount = 0;
        for (int c = startCol; c <= endCol; ++c) {
            if (selectedCols[c - startCol] || cols[c].chordBase != base) continue;
            if (cols[c].baseCounts[code] > pickCount) {
                pick = c;
                pickCount = cols[c].baseCounts[code];
            }
        }
        if (pick < 0) break;
        selectedCols[pick - startCol] = true;
        ++selected;
    }
    // Scores go to the selected columns left to right, every other column becomes a gap, and
    // consNmerLen records how many were chosen, which can be fewer than count.
    int j = 0;
    for (int c = startCol; c <= endCol; ++c) {
        cols[c].consBase = '-';
        if (!selectedCols[c - startCol]) continue;
        cols[c].consBase = cols[c].chordBase;
        cols[c].consScore = scores.at((size_t)j++);
    }
    cols[startCol].consNmerLen = selected;
}

float Alignment::getSignal(int col) const {
    SAFE_ASSERT(col >= 0 && col < numCols);
    // Any column of a group reads its head's values.
    return cols[cols[col].nmerStartCol].consSignal;
}

int Alignment::getNumSignal(int col) const {
    SAFE_ASSERT(col >= 0 && col < numCols);
    return cols[cols[col].nmerStartCol].numSignal;
}

float Alignment::getSignalStddev(int col) const {
    SAFE_ASSERT(col >= 0 && col < numCols);
    const AlignColumn& head = cols[cols[col].nmerStartCol];
    // Values are rounded to four decimals before use.
    auto round4 = [](double x) { return std::floor((x + 0.00005) * 10000) / 10000; };
    const int n = head.sigCount;
    if (n <= 0) return 0.0f;
    // With one signal the rounded sum itself is returned.
    if (n == 1) return (float)round4(head.sigSum);
    // Sample variance from the sums: values 2.0 and 2.2 give (8.84 - 4.2*2.1)/1 = 0.02 and a
    // result near 0.1414; a variance of 0.001 or less returns 0.
    const double variance = round4(((double)head.sigSumSq - (double)head.sigSum * head.sigMean) / (n - 1));
    return variance <= 0.001 ? 0.0f : (float)std::sqrt(variance);
}
