// SeqTrim: the trims that search databases (adaptors, vector, oligos,
// screening) and the paired-end check.
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "Context.h"
#include "DiffUtil.h"
#include "Overlapper.h"
#include "SeqTrim.h"

namespace {

// A hit ending this close to a read end (or crossing it) cuts that end.
const int END_SLACK = 16;
// Reads left with fewer bases than this after screening hits are screened.
const int MIN_SCREEN_KEPT = 15;

std::pair<int, int> queryRange(const DiffAlign* a) {
    return std::minmax(a->queryStart, a->queryEnd);
}

// Cuts the ends [left, right] of an n-base read at the hits that touch
// them, one hit at a time, until none does; the hits used are removed.
void cutAtHits(std::vector<DiffAlign*>& hits, int n, int& left, int& right) {
    bool cut = true;
    while (cut) {
        cut = false;
        for (size_t k = 0; k < hits.size(); k++) {
            const std::pair<int, int> r = queryRange(hits[k]);
            const int lo = r.first, hi = r.second;
            const bool touchesLeft = (lo < left && left < hi) || (lo >= left && lo - left < END_SLACK);
            const bool touchesRight = (lo < right && right < hi) || (hi <= right && right - hi < END_SLACK);
            if (!touchesLeft && !touchesRight) continue;
            if (touchesLeft)
                left = hi >= n ? n : hi + 1;
            else
                right = lo < 2 ? 1 : lo - 1;
            hits.erase(hits.begin() + k);
            cut = true;
            break;
        }
    }
}

}  // namespace

void SeqTrim::_addOverlaps(Overlapper* overlapper, SeqCache* store, int queryId, const stringbuffer& bases,
                           std::vector<std::vector<DiffAlign*> >& overlapsVec, std::vector<DiffAlign*>& hits) {
    overlapsVec.clear();
    overlapper->findOverlaps(nullptr, store, queryId, bases, overlapsVec, nullptr);
    for (size_t i = 0; i < overlapsVec.size(); i++) {
        SAFE_ASSERT(overlapsVec.at(i).size() == 1);
        hits.push_back(overlapsVec[i][0]);
    }
}

void SeqTrim::_addOligoHits(const stringbuffer& bases, const std::vector<std::string>& oligos,
                            const std::vector<DiffAlign*>& startAligns, const std::vector<DiffAlign*>& endAligns,
                            std::vector<DiffAlign*>& hits) {
    char* read = const_cast<char*>(bases.getText());
    const int n = bases.getLen();
    for (size_t k = 0; k < oligos.size(); k++) {
        char* oligo = const_cast<char*>(oligos[k].c_str());
        const int len = (int)oligos[k].length();
        const int minIdent = len < 6 ? len : len - 2;
        // The edit score is +3, not -3: this search scores every edit as a
        // gain, and the identity and difference tests below do the
        // filtering.
        DiffAlign* start = startAligns[k];
        if (DiffUtil::findAlignDiff(read, n, 1, 0, oligo, len, 1, 0, minIdent, true, false, start, 2, 3, -1.0f, 1000) &&
            start->ident >= minIdent && start->diff <= 2)
            hits.push_back(start);
        // From the read's last base backwards, complemented: the oligo's
        // reverse complement at the read's end.
        DiffAlign* end = endAligns[k];
        if (DiffUtil::findAlignDiff(read, n, n, 1, oligo, len, 1, 0, minIdent, true, false, end, 2, 3, -1.0f, 1000) &&
            end->ident >= minIdent && end->diff <= 2)
            hits.push_back(end);
    }
}

int SeqTrim::doIlluminaPrimerTrimming(const char* seq, int left, int right) {
    int e = _skipNTail(seq, left, right);
    // A homopolymer tail of six or more goes whole.
    if (e - 5 >= left && std::all_of(seq + e - 6, seq + e, [&](char c) { return c == seq[e - 1]; })) {
        const char c = seq[e - 1];
        e--;
        while (e > left && seq[e - 1] == c) e--;
    }
    if (e < left + 10) return std::max(e, left);

    if (illVecSmallOverlapper == nullptr) initIlluminaVecDatabase();
    seqStr.clear();
    seqStr.append(seq + left - 1, e - left + 1);
    illOverlaps.clear();
    _addOverlaps(illVecSmallOverlapper, illVecSeqCache, 0, seqStr, illOverlapsVec, illOverlaps);

    bool cut = true;
    while (cut) {
        cut = false;
        for (size_t k = 0; k < illOverlaps.size(); k++) {
            const std::pair<int, int> r = queryRange(illOverlaps[k]);
            const int lo = r.first + left - 1, hi = r.second + left - 1;
            if ((lo < e && e < hi) || (hi <= e && e - hi < END_SLACK)) {
                e = std::max(1, lo - 1);
                illOverlaps.erase(illOverlaps.begin() + k);
                cut = true;
                break;
            }
        }
    }
    return std::max(e, left);
}

std::pair<int, int> SeqTrim::doVectorTrimming(int seqId, const stringbuffer& bases, bool paired, int right) {
    const int n = bases.getLen();
    overlaps.clear();
    overlaps.reserve(100);
    // Paired halves may be spared the user databases.
    const bool userDatabases = !(paired && context->vectorTrimOption);

    if (vecSeqCache != nullptr && userDatabases) {
        _addOverlaps(vecOverlapper, vecSeqCache, seqId, bases, overlapsVec, overlaps);
        _addOverlaps(vecSmallOverlapper, vecSeqCache, seqId, bases, overlapsVec, overlaps);
        _addOligoHits(bases, vecOligos, vecOligoStartAligns, vecOligoEndAligns, overlaps);
    }
    if (paired) {
        if (pairedVecOverlapper == nullptr) initPairedVecDatabase();
        _addOverlaps(pairedVecOverlapper, pairedVecSeqCache, seqId, bases, overlapsVec, overlaps);
        _addOverlaps(pairedVecSmallOverlapper, pairedVecSeqCache, seqId, bases, overlapsVec, overlaps);
        _addOligoHits(bases, pairedOligos, pairedOligoStartAligns, pairedOligoEndAligns, overlaps);
    }
    if (tellarinMode) {
        if (tellarinVecOverlapper == nullptr) initTellarinVecDatabase();
        _addOverlaps(tellarinVecOverlapper, tellarinVecSeqCache, seqId, bases, overlapsVec, overlaps);
        _addOverlaps(tellarinVecSmallOverlapper, tellarinVecSeqCache, seqId, bases, overlapsVec, overlaps);
    }
    if (cdnaMode) {
        if (cdnaSmallOverlapper == nullptr) initCdnaVecDatabase();
        _addOverlaps(cdnaSmallOverlapper, cdnaSeqCache, seqId, bases, overlapsVec, overlaps);
    }

    int left = 1;
    int r = right == -1 ? n : right;
    cutAtHits(overlaps, n, left, r);

    if (r - left >= MIN_SCREEN_KEPT && screenSeqCache != nullptr && userDatabases) {
        const int keptLeft = left, keptRight = r;
        overlaps.clear();
        _addOverlaps(screenOverlapper, screenSeqCache, seqId, bases, overlapsVec, overlaps);
        _addOverlaps(screenSmallOverlapper, screenSeqCache, seqId, bases, overlapsVec, overlaps);
        cutAtHits(overlaps, n, left, r);
        if (r - left >= MIN_SCREEN_KEPT) return std::make_pair(keptLeft, keptRight);
        return std::make_pair(r, r);
    }
    return std::make_pair(left, r);
}

bool SeqTrim::doPairedEndChecking(const stringbuffer& bases) {
    if (pairedVecOverlapper == nullptr) initPairedVecDatabase();
    const int n = bases.getLen();
    std::vector<DiffAlign*>& hits = pairedHits;

    // A linker: long with few differences, or shorter and cleaner at a read end.
    hits.clear();
    _addOverlaps(pairedVecSmallOverlapper, pairedVecSeqCache, 1, bases, pairedOverlapsVec, hits);
    for (const DiffAlign* a : hits) {
        const std::pair<int, int> r = queryRange(a);
        const int span = r.second - r.first + 1;
        const int d = a->origdiff;
        if ((span >= 34 && d <= 4) || (span >= 16 && d <= 2 && (r.first <= 2 || r.second >= n - 2))) return true;
    }
    // Or the vector over four fifths of the read.
    hits.clear();
    _addOverlaps(pairedVecOverlapper, pairedVecSeqCache, 1, bases, pairedOverlapsVec, hits);
    for (const DiffAlign* a : hits) {
        const std::pair<int, int> r = queryRange(a);
        if (r.second - r.first + 1 >= (8 * n) / 10) return true;
    }
    return false;
}

void SeqTrim::checkForLinkers(const char* name, const stringbuffer& bases) {
    static FILE* fp = fopen("trimmedReads.fna", "w");
    if (fp != nullptr) fprintf(fp, ">%s\n%s\n", name, bases.c_str());
}
