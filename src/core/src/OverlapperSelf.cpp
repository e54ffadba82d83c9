// Overlapper: the assembly mode's self-overlaps. A read that aligns to
// itself at a shift is a tandem repeat; its repeat cycles are kept, and the
// repeat's query range becomes a false-overlap range that later alignments
// must beat.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "DiffUtil.h"
#include "Failure.h"
#include "Logger.h"
#include "Overlapper.h"
#include "ThreadMutex.h"

namespace {

// A repeat is taken only when it starts and ends within this many bases of
// the read's ends and is shifted by more than MIN_REPEAT_SHIFT.
const int REPEAT_END_SLACK = 5;
const int MIN_REPEAT_SHIFT = 30;

// The self-alignment log: one file per process, so it is shared by every
// overlapper and written under its lock.
struct SelfLog {
    ThreadMutex mutex;
    Logger log;
    bool created = false;
};

SelfLog& selfLog() {
    static SelfLog instance;
    return instance;
}

}  // namespace

bool Overlapper::asmDoExtensions(std::vector<DiffAlign*>& overlapsCopy, std::vector<DiffAlign*>& selfCopy) {
    SAFE_ASSERT(useSeqBasesFlag);
    falseList.clear();
    newFalseList.clear();
    tmpOvlps.clear();
    selfOverlaps.clear();
    bestSelfScore = 0;

    std::vector<DiffAlign*> selfs;
    diffUtil->selfAlign(forwardQuery, diffAlignBuffer, selfs);
    for (DiffAlign* a : selfs) {
        a->queryId = a->subjId = queryId;
        a->score = 2 * a->ident - 4 * (a->ins + a->del) - 8 * a->sub;
        addToSelfOverlaps(a, forwardQuery.getLen());
    }

    // Subject bases come from the read store; no windows are needed.
    emptyRegions.clear();
    const bool answer = newFindShortOverlaps(emptyRegions);
    selfCopy.insert(selfCopy.end(), selfOverlaps.begin(), selfOverlaps.end());
    overlapsCopy.insert(overlapsCopy.end(), tmpOvlps.begin(), tmpOvlps.end());
    return answer;
}

bool Overlapper::addToSelfOverlaps(DiffAlign* align, int queryLen) {
    SelfLog& self = selfLog();
    self.mutex.lock();
    if (!self.created) {
        // The file exists only when this overlapper logs to a file.
        self.created = true;
        if (logger && logger->getFP()) self.log.add("selflog.txt", Logger::KIND_FILE, "w");
    }
    FILE* selfFile = self.log.getFP();
    if (selfFile) {
        if (align->queryId != selfLogQueryId) {
            self.log.print("\n=========================\n\nSelf-alignment with query %d, length %d:\n\n", queryId,
                           queryLen);
            selfLogQueryId = align->queryId;
        }
        if (align->subjStart > align->queryStart) {
            align->print(selfFile);
            self.log.print("\n");
        }
    }
    self.mutex.unlock();

    const int qs = align->queryStart, qe = align->queryEnd, ss = align->subjStart, se = align->subjEnd;
    // The second copy starts after the first and the two touch or overlap.
    if (align->subjId != align->queryId || !(qs < qe) || !(ss < se) || !(qs < ss) || !(se >= qs) || !(qe >= ss))
        return false;

    if (logger) logger->print("Found self overlap:  %d..%d and %d..%d, %d diffs, score %d\n", qs, qe, ss, se,
                              align->origdiff, align->score);
    if (ss < qe) {
        if (logger) logger->print("Skip overlaps from %d..%d with %d diffs or more\n", qs, se, align->origdiff);
        addToNewFalseList(newFalseList, qs, se, align->origdiff);
    }

    if (align->score <= bestSelfScore) {
        if (selfFile) {
            self.mutex.lock();
            self.log.print("   -> Lower score.  Skipping...\n");
            self.mutex.unlock();
        }
        return false;
    }
    if (!(qs <= REPEAT_END_SLACK && se > queryLen - REPEAT_END_SLACK - 1 && ss > qs + MIN_REPEAT_SHIFT))
        return false;

    selfOverlaps.clear();
    bestSelfScore = align->score;
    stringbuffer qrow, srow;
    align->getAlign(qrow, srow);
    const int columns = qrow.getLen();

    // Cut the alignment into repeat cycles: each cycle runs until the query
    // reaches the cycle's subject start.
    int q = qs, s = ss, c = 0, previousEnd = INT_MIN;
    while (q < qe) {
        const int cycleQ = q, cycleS = s, cycleC = c;
        int lastQ = q, lastS = s;
        while (c < columns && q < cycleS) {
            if (qrow[c] != '-') lastQ = q++;
            if (srow[c] != '-') lastS = s++;
            c++;
        }
        if (selfFile) {
            const std::string qPiece(qrow.getText() + cycleC, (size_t)(c - cycleC));
            const std::string sPiece(srow.getText() + cycleC, (size_t)(c - cycleC));
            self.mutex.lock();
            self.log.print("    Align cycle %d..%d and %d..%d\n", cycleQ, lastQ, cycleS, lastS);
            self.log.print("      %s\n      %s\n", qPiece.c_str(), sPiece.c_str());
            self.mutex.unlock();
        }
        DiffAlign* cycle = diffAlignBuffer.newDiffAlign();
        cycle->strand = 0;
        cycle->queryId = cycle->subjId = queryId;
        cycle->queryStart = cycleQ;
        cycle->queryEnd = lastQ;
        cycle->subjStart = cycleS;
        cycle->subjEnd = lastS;
        cycle->initNewStorage();
        cycle->origQalignBuf.append(qrow.getText() + cycleC, c - cycleC);
        cycle->origSalignBuf.append(srow.getText() + cycleC, c - cycleC);
        if (q == previousEnd) {
            // No progress: the alignment does not cut into cycles.
            diffAlignBuffer.releaseDiffAlign(cycle);
            selfOverlaps.clear();
            return false;
        }
        previousEnd = q;
        selfOverlaps.push_back(cycle);
    }
    return false;
}

void Overlapper::addToNewFalseList(std::vector<FalseOverlap>& list, int a, int b, int d) {
    for (size_t k = 0; k < list.size();) {
        const FalseOverlap& fo = list[k];
        if (fo.start <= a && b <= fo.end && fo.limit <= d) return;
        if (a <= fo.start && fo.end <= b && fo.limit >= d) {
            list.erase(list.begin() + (long)k);
            continue;
        }
        k++;
    }
    const int floor = b - a > 100 ? 2 : 0;
    list.push_back(FalseOverlap{std::min(a, b), std::max(a, b), std::max(d - 2, floor)});
}

void Overlapper::ValidateBases(std::vector<std::vector<DiffAlign*> >& aligns) {
    const int queryLen = forwardQuery.getLen();
    for (std::vector<DiffAlign*>& group : aligns) {
        for (DiffAlign* pda : group) {
            SAFE_ASSERT(queryId == pda->getQueryId());
            const stringbuffer& text = pda->strand == 0 ? forwardQuery : reverseQuery;
            const int nStart = pda->strand == 0 ? pda->queryStart - 1 : queryLen - pda->queryStart;
            if (!pda->oldStorageFlag) pda->doConversionToOldStorage();
            const std::string& qa = pda->getQalign();
            int pos = nStart;
            bool ok = true;
            for (char ch : qa) {
                if (ch == '-') continue;
                if (pos < 0 || pos >= queryLen || text[pos] != ch) {
                    ok = false;
                    break;
                }
                pos++;
            }
            if (ok) continue;
            printf("Query string: start=%d, end=%d, size=%d\n", pda->queryStart, pda->queryEnd, (int)qa.size());
            printf("%s\n", qa.c_str());
            printf("sQuery size=%d, nStart=%d\n", queryLen, nStart);
            const int from = std::max(0, std::min(nStart, queryLen));
            const int n = std::min((int)qa.size(), queryLen - from);
            printf("%.*s\n", n, text.getText() + from);
            fflush(stdout);
            SAFE_ASSERT(false);
        }
    }
}
