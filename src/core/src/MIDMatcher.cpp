// InputFile::filterSeq: which MID of the input's list a read starts with,
// and how many bases to cut at each end because of it.
#include <cstring>

#include "DiffAlign.h"
#include "DiffUtil.h"
#include "InputFile.h"
#include "Util.h"
#include "stringbuffer.h"

namespace {

// Aligns `mid` against the read with the options every MID alignment uses:
// no rows, a substitution counts once, no tie report.
int alignMID(const stringbuffer& mid, int midPos, int midDir, const stringbuffer& read, int readPos, int readDir,
             int maxDiffs, DiffAlign& align) {
    return DiffUtil::diff(mid, midPos, midDir, read, readPos, readDir, maxDiffs, false, true, align, false);
}

void loadSeq(stringbuffer& buf, const std::string& seq) {
    buf.clear();
    buf.append(seq.data(), (int)seq.size());
}

}  // namespace

std::pair<int, int> InputFile::filterSeq(const stringbuffer& read) {
    // One alignment record and one query buffer for every call: the matcher
    // runs once per read and must not allocate.
    static DiffAlign align;
    static stringbuffer query;
    const std::pair<int, int> noMID(-2, -2);

    int midListSize = (int)midList.size();
    SAFE_ASSERT(midListSize > 0);
    align.clear();
    lastMatchedMIDIdx = -2;
    int leftTrim = 0;
    const int readLen = read.getLen();
    const char* bases = read.getText();

    // Exact 5' pass: the first MID in list order that prefixes the read wins.
    for (int i = 0; i < midListSize; i++) {
        const std::string& seq = midList[i].seq;
        if (!seq.empty() && (int)seq.size() <= readLen && memcmp(bases, seq.data(), seq.size()) == 0) {
            lastMatchedMIDIdx = i;
            leftTrim = (int)seq.size();
            break;
        }
    }

    if (leftTrim == 0) {
        // Approximate 5' pass: the single MID with the fewest differences
        // that is aligned whole; ties choose nothing.
        int best = -1, bestIdx = -1, bestTrim = 0, ties = 0;
        for (int i = 0; i < midListSize; i++) {
            const MIDInfo& mid = midList[i];
            int len = (int)mid.seq.size();
            if (len == 0 || len > readLen) continue;
            loadSeq(query, mid.seq);
            if (alignMID(query, 1, 0, read, 1, 0, mid.numErrors, align) < 1) continue;
            if (align.queryEnd - align.queryStart + 1 != len) continue;
            int d = align.diff;
            if (best == -1 || d < best) {
                best = d;
                bestIdx = i;
                ties = 1;
                bestTrim = align.subjEnd - align.subjStart + 1;
            } else if (d == best) {
                ties++;
            }
        }
        if (best == -1 || ties != 1) return noMID;
        lastMatchedMIDIdx = bestIdx;
        leftTrim = bestTrim;
        if (leftTrim == 0) return noMID;
    }

    // 3' side: the MID's own 3' sequence when it has one, else the reverse
    // complement of its 5' sequence.  A missing 3' match keeps the read.
    const MIDInfo& mid = midList[lastMatchedMIDIdx];
    int rightTrim = 0;
    if (mid.hasThreepSeq) {
        int len = (int)mid.threepSeq.size();
        if (len == 0) return std::make_pair(leftTrim, 0);
        loadSeq(query, mid.threepSeq);
        if (alignMID(query, len, 1, read, readLen, 1, mid.threepNumErrors, align) < 1)
            return std::make_pair(leftTrim, 0);
        if (align.queryStart - align.queryEnd + 1 == len) rightTrim = align.subjStart - align.subjEnd + 1;
    } else {
        int len = (int)mid.seq.size();
        loadSeq(query, mid.seq);
        if (alignMID(query, 1, 0, read, readLen, 1, mid.numErrors, align) < 1) return std::make_pair(leftTrim, 0);
        if (align.queryEnd - align.queryStart + 1 == len) rightTrim = align.subjStart - align.subjEnd + 1;
    }
    // A 3' match that reaches into the 5' MID (a short read, a palindromic
    // MID) would make the two cuts cross; cut no further than the 5' MID.
    if (leftTrim + rightTrim > readLen) rightTrim = readLen - leftTrim;
    return std::make_pair(leftTrim, rightTrim);
}
