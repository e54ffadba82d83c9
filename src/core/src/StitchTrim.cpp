// StitchAligner: cutting overlapping pieces back until they meet.
#include <vector>

#include "Failure.h"
#include "SeqUtil.h"
#include "StitchAligner.h"

bool StitchAligner::trim() {
    // A later pass may be refused after earlier passes have cut: the pieces
    // then go back to their state before the call, so a refused trim never
    // leaves a half-applied cut.
    const DiffAlign savedFirst(*first);
    const DiffAlign savedSecond(*second);
    DiffAlign* const firstPiece = first;
    DiffAlign* const secondPiece = second;
    bool cut = false;
    for (;;) {
        if (!_cutOnce()) {
            if (cut) {
                *firstPiece = savedFirst;
                *secondPiece = savedSecond;
                first = firstPiece;
                second = secondPiece;
                detection();
            }
            return false;
        }
        cut = true;
        detection();
        if (!piecesOverlap) break;
    }
    isValid(*first);
    isValid(*second);
    return true;
}

bool StitchAligner::_cutOnce() {
    const bool revPrimary = _primaryIsReverseQuery();
    const int m = revPrimary ? primStart2 - primEnd1 + 1 : primEnd1 - primStart2 + 1;
    SAFE_ASSERT(m >= 1);

    std::string& p1 = _primRow(first);
    std::string& s1 = _secRow(first);
    std::string& p2 = _primRow(second);
    std::string& s2 = _secRow(second);

    // Gap characters after each overlap base of the first piece (from its end).
    std::vector<int> stack;
    stack.reserve((size_t)m);
    int g1Total = 0;
    for (int c = (int)p1.size() - 1, bases = 0; c >= 0 && bases < m; c--) {
        if (p1[(size_t)c] == '-') {
            g1Total++;
        } else {
            stack.push_back(g1Total);
            bases++;
        }
    }
    // Gap characters before each overlap base of the second piece.
    std::vector<int> before;
    before.reserve((size_t)(1.25 * m));
    int g2Total = 0;
    for (int c = 0, bases = 0; c < (int)p2.size() && bases < m; c++) {
        if (p2[(size_t)c] == '-') {
            g2Total++;
        } else {
            before.push_back(g2Total);
            bases++;
        }
    }
    SAFE_ASSERT((int)stack.size() == m && (int)before.size() == m);

    // i: overlap bases the second piece gives up. The cost is the gap
    // characters the second piece keeps inside the overlap minus those the
    // first piece keeps there; ties keep the smaller i.
    int best = 10000, bestI = 0, cutFirst = 0, cutSecond = 0;
    for (int i = 0; i < m; i++) {
        const int g1 = stack.back();
        stack.pop_back();
        const int cost = (g2Total - before[(size_t)i]) - (g1Total - g1);
        if (cost < best) {
            best = cost;
            bestI = i;
            splitPos = revPrimary ? primStart2 - i : primStart2 + i;
            cutFirst = (m - i) + g1;
            cutSecond = i + before[(size_t)i];
        }
    }
    if (!checkTrimmed(cutFirst, cutSecond)) return false;

    // Indel form.
    p1.erase(p1.size() - (size_t)cutFirst);
    s1.erase(s1.size() - (size_t)cutFirst);
    p2.erase(0, (size_t)cutSecond);
    s2.erase(0, (size_t)cutSecond);

    // Primary coordinates.
    const int c1 = SeqUtil::countBases(s1);
    const int c2 = SeqUtil::countBases(s2);
    if (queryGapLarger) {
        second->subjStart = splitPos;
        first->subjEnd = splitPos - 1;
    } else {
        second->queryStart = splitPos;
        first->queryEnd = revPrimary ? splitPos + 1 : splitPos - 1;
    }
    // Secondary coordinates, from the bases the secondary rows keep.
    if (!queryGapLarger) {
        second->subjStart = secEnd2 - c2 + 1;
        first->subjEnd = secStart1 + c1 - 1;
    } else if (strand == 0) {
        second->queryStart = secEnd2 - c2 + 1;
        first->queryEnd = secStart1 + c1 - 1;
    } else {
        second->queryStart = secEnd2 + c2 - 1;
        first->queryEnd = secStart1 - c1 + 1;
    }

    // Orig form, first piece: drop its last m - i primary bases; gap columns
    // just before the cut stay.
    std::string& op1 = _origPrimRow(first);
    std::string& os1 = _origSecRow(first);
    const int k1 = m - bestI;
    int c = (int)op1.size();
    for (int counted = 0; counted < k1 && c > 0;) {
        c--;
        if (op1[(size_t)c] != '-') counted++;
    }
    op1.erase((size_t)c);
    os1.erase((size_t)c);

    // Orig form, second piece: drop its first i primary bases and the gap
    // columns before the first kept base.
    std::string& op2 = _origPrimRow(second);
    std::string& os2 = _origSecRow(second);
    const int k2 = bestI;
    c = 0;
    for (int counted = 0; counted < k2 && c < (int)op2.size(); c++)
        if (op2[(size_t)c] != '-') counted++;
    while (c < (int)op2.size() && op2[(size_t)c] == '-') c++;
    op2.erase(0, (size_t)c);
    os2.erase(0, (size_t)c);
    return true;
}

bool StitchAligner::checkTrimmed(int cutFirst, int cutSecond) {
    const std::string& p1 = _primRow(first);
    const std::string& s1 = _secRow(first);
    const std::string& p2 = _primRow(second);
    const std::string& s2 = _secRow(second);

    // A piece left without a column never passes.
    int kept = (int)p2.size() - cutSecond;
    if (kept < minKeptLength || kept <= 0) return false;
    int matches = 0;
    for (size_t j = (size_t)cutSecond; j < p2.size(); j++)
        if (p2[j] == s2[j]) matches++;
    if ((float)matches / (float)kept * 100 < minKeptIdentity) return false;

    kept = (int)p1.size() - cutFirst;
    if (kept < minKeptLength || kept <= 0) return false;
    matches = 0;
    for (size_t j = 0; j < (size_t)kept; j++)
        if (p1[j] == s1[j]) matches++;
    return (float)matches / (float)kept * 100 >= minKeptIdentity;
}
