// Overlapper: extension of hit windows into alignments, their acceptance,
// and the shaping of a query's result.
#include <algorithm>
#include <cstdlib>

#include "DiffUtil.h"
#include "Failure.h"
#include "Logger.h"
#include "Overlapper.h"
#include "SeqCache.h"
#include "Timer.h"

namespace {
// A hit of the query against itself at the same position is its trivial self-match.
bool onMainDiagonal(const Hit* h, int queryId) { return h->seqId == queryId && h->subjPos == h->queryPos; }
}  // namespace

// Walks the forward and reverse window lists together, one group at a time. Without mapping, a
// group is all consecutive windows for one subject: the query's own subject first, then the
// smaller head id. With mapping, a group is the run of windows sharing the higher of the two
// heads' hit counts, so the lower list's run is empty. In mapping-only mode each new best
// alignment sets a cutoff below which windows it already explains are skipped.
bool Overlapper::newFindShortOverlaps(SeqRegions& regionSet) {
    _timerStart("Overlapping-FindAlign");
    bestAlign = nullptr;
    int rangeStart = -1, rangeEnd = -1;
    int cutoff = 0;
    bool fullCover = false;
    int lastCount = -2;
    const DiffAlign* lastBest = nullptr;
    const bool mappingOnly = isMapping && !isVectorTrim;
    const int queryLen = forwardQuery.getLen();

    // True when every hit of the window lies inside the best alignment's
    // query range. Reverse-strand hits are mirrored onto the forward query
    // first, where that range lives.
    auto explained = [&](int strand, const HitWindow& w) {
        const std::vector<Hit*>& hits = strand == 0 ? fwdHits : revHits;
        for (int k = w.firstHit; k < w.firstHit + w.numHits; k++) {
            int pos = hits[k]->queryPos;
            // A reverse hit at p covers forward bases queryLen-(p+seedLength-1)+1 onward. For
            // example, queryLen 100, seedLength 12 and p 1 give 89..100.
            if (strand == 1) pos = queryLen - (pos + seedLength - 1) + 1;
            if (!(pos >= rangeStart && pos + seedLength <= rangeEnd)) return false;
        }
        return true;
    };

    size_t f = 0, r = 0;
    while (f < fwdWindows.size() || r < revWindows.size()) {
        const bool hasF = f < fwdWindows.size(), hasR = r < revWindows.size();
        size_t fEnd = f, rEnd = r;
        int count = 0;
        if (!isMapping) {
            int subj;
            if ((hasF && fwdWindows[f].subjId == queryId) || (hasR && revWindows[r].subjId == queryId))
                subj = queryId;
            else if (hasF && hasR)
                subj = std::min(fwdWindows[f].subjId, revWindows[r].subjId);
            else
                subj = hasF ? fwdWindows[f].subjId : revWindows[r].subjId;
            while (fEnd < fwdWindows.size() && fwdWindows[fEnd].subjId == subj) fEnd++;
            while (rEnd < revWindows.size() && revWindows[rEnd].subjId == subj) rEnd++;
        } else {
            count = std::max(hasF ? fwdWindows[f].numHits : 0, hasR ? revWindows[r].numHits : 0);
            while (fEnd < fwdWindows.size() && fwdWindows[fEnd].numHits == count) fEnd++;
            while (rEnd < revWindows.size() && revWindows[rEnd].numHits == count) rEnd++;
        }
        // Once the best covers the query to within 6 bases of each end and counts have fallen to
        // the cutoff, the scan stops.
        if (mappingOnly && count <= cutoff && fullCover) break;

        for (int strand = 0; strand < 2; strand++) {
            const std::vector<HitWindow>& windows = strand == 0 ? fwdWindows : revWindows;
            const size_t from = strand == 0 ? f : r, to = strand == 0 ? fEnd : rEnd;
            for (size_t k = from; k < to; k++) {
                const HitWindow w = windows[k];
                // A window under the cutoff is skipped only when all its hits lie inside the
                // best's range.
                if (mappingOnly && count <= cutoff && explained(strand, w)) continue;
                const bool ok = checkHitWindow(regionSet, strand, w);
                // Only a window that made a new best alignment resets the cutoff.
                if (ok && mappingOnly && bestAlign != lastBest) {
                    lastCount = count;
                    rangeStart = std::min(bestAlign->queryStart, bestAlign->queryEnd);
                    rangeEnd = std::max(bestAlign->queryStart, bestAlign->queryEnd);
                    // A competitor must beat the best by the unique threshold
                    // with the query bases the best leaves unexplained. With
                    // no positive score per base no count of hits reaches
                    // the threshold, so no window is skipped.
                    const int perBase = std::max(matchIdentScore, matchDiffScore);
                    const int unexplained = queryLen - rangeEnd + rangeStart + bestAlign->origdiff;
                    cutoff = 0;
                    // Example: count 40, queryLen 100, range 5..95, origdiff 2 gives unexplained
                    // 12. With perBase 2 and threshold 12, the cutoff is 40 - 24 + 4 - 6 = 14.
                    if (perBase > 0) cutoff = std::max(0, count - 2 * unexplained + 4 - matchUniqueThresh / perBase);
                    fullCover = rangeStart < 6 && rangeEnd > queryLen - 6;
                    lastBest = bestAlign;
                }
            }
        }
        f = fEnd;
        r = rEnd;
    }
    _timerStop("Overlapping-FindAlign");
    // With windowCountCutoff set, the query fails when no best was found or the last best came
    // from a window with fewer hits than the cutoff plus 2.
    if (mappingOnly && windowCountCutoff != -2 && (lastCount == -2 || lastCount < windowCountCutoff + 2))
        return false;
    return true;
}

// Aligns around the window's middle hit. In mapping, the hits the result explains are dropped and
// the middle of the rest is tried again, for up to six attempts. Returns true when any alignment
// was accepted, which only mapping reports.
bool Overlapper::checkHitWindow(SeqRegions& regionSet, int strand, HitWindow window) {
    _selectStrand(strand);
    const std::vector<Hit*>& hits = *curHits;
    const Hit* first = hits[window.firstHit];
    // A window whose first hit is the trivial self-match is skipped entirely.
    if (!isVectorTrim && onMainDiagonal(first, queryId)) return false;
    // Self-overlaps of assembly reads are found separately.
    if (!isMapping && window.subjId == queryId) return false;

    stringbuffer& query = strand == 0 ? forwardQuery : reverseQuery;
    const int queryLen = query.getLen();
    int lower = GetLowerBound(window);
    const int upper = GetUpperBound(window);

    const stringbuffer* subject;
    if (!useSeqBasesFlag) {
        SAFE_ASSERT(isMapping || isVectorTrim);
        SeqBounds bounds;
        subject = regionSet.getSeq(window.subjId, lower, upper, bounds);
        // The region lookup can move lower to where the returned subject text begins; subject
        // positions are offset by it.
        lower = bounds.lBound;
    } else {
        SAFE_ASSERT(subjectCache != nullptr);
        subjectScratch.clear();
        if (isMapping) subjectCache->getRefBasesSubstring(window.subjId, subjectScratch, lower, upper);
        else subjectCache->getSeqBasesSubstring(window.subjId, subjectScratch, lower, upper);
        subject = &subjectScratch;
    }
    if (subject->getLen() == 0) return false;

    windowHits.assign(hits.begin() + window.firstHit, hits.begin() + window.firstHit + window.numHits);
    int attempts = 0;
    bool result = false;
    // The middle hit is taken; for example, firstHit 4 and 5 hits pick index 6.
    const Hit* seed = hits[(window.firstHit + (window.firstHit + window.numHits - 1)) / 2];

    while (isVectorTrim || !onMainDiagonal(seed, queryId)) {
        DiffAlign* align = diffAlignBuffer.newDiffAlign();
        align->strand = strand;

        // Assembly uses a percent of the query for cDNA, otherwise at most a quarter of it. For
        // example, 40 with queryLen 100 gives 25.
        int minLen = minLengthIsPercent ? 40 : minMatchLength;
        if (!isMapping) {
            if (isCdna && minLengthIsPercent) minLen = minMatchLength * queryLen / 100;
            else minLen = std::min(minLen, (int)(queryLen * 0.25));
        }
        _timerStart("Overlapping-FindAlign-Diff");
        // Alignment starts half a seed into the seed on both sequences. Subject positions are made
        // relative to lower.
        const bool aligned = DiffUtil::findAlignDiff(
            query.getText(), queryLen, seed->queryPos + seedLength / 2, 0, (char*)subject->getText(),
            subject->getLen(), seed->subjPos - lower + 1 + seedLength / 2, 0, minLen, isMapping, true, align,
            isMapping ? matchIdentScore : -1, isMapping ? matchDiffScore : -1, (float)minMatchIdentity,
            isMapping ? queryLen : 1000);
        _timerStop("Overlapping-FindAlign-Diff");

        // Hits within a step and a half around the seed count as covered; for example, step 8
        // gives 12 bases each side.
        const int spread = seedStep + seedStep / 2;
        int coveredStart = seed->queryPos - spread;
        int coveredEnd = seed->queryPos + seedLength + spread;
        if (!aligned) {
            diffAlignBuffer.releaseDiffAlign(align);
        } else {
            if (!isVectorTrim) {
                // A successful alignment widens the covered span to its query range, so hits it
                // explains are not retried.
                coveredStart = std::min(coveredStart, std::min(align->queryStart, align->queryEnd));
                coveredEnd = std::max(coveredEnd, std::max(align->queryStart, align->queryEnd));
            }
            // Reverse coordinates are mirrored onto the forward query; with queryLen 100, position
            // 1 becomes 100.
            if (strand == 1) {
                align->queryStart = queryLen - align->queryStart + 1;
                align->queryEnd = queryLen - align->queryEnd + 1;
            }
            align->strand = strand;
            // Subject coordinates are shifted back to the whole subject.
            align->subjStart += lower - 1;
            align->subjEnd += lower - 1;
            align->queryId = queryId;
            align->subjId = seed->seqId;
            foundCount++;
            _timerStart("Overlapping-FindAlign-Add");
            // addToOverlaps comes before the || so it runs even after an earlier success.
            result = addToOverlaps(align, queryLen) || result;
            _timerStop("Overlapping-FindAlign-Add");
        }
        // Trimming uses only one attempt per window.
        if (isVectorTrim) return result;

        windowHits.erase(std::remove_if(windowHits.begin(), windowHits.end(),
                                        [&](const Hit* h) {
                                            return h->queryPos >= coveredStart && h->queryPos <= coveredEnd;
                                        }),
                         windowHits.end());
        attempts++;
        // Six attempts at most: attempts reaches 6 after the sixth.
        if (windowHits.empty() || attempts > 5) return result;
        // The next seed is the middle remaining hit; for example, 5 hits give index 1 and 1 hit
        // gives index 0.
        const size_t k = std::max<size_t>(1, windowHits.size() / 2);
        seed = windowHits[k - 1];
    }
    return false;
}

// Rejected alignments go back to the pool. Mapping keeps each passing alignment, tracks the best,
// and returns true. Assembly keeps at most one alignment per run of the same subject, the higher
// scoring, and always returns false.
bool Overlapper::addToOverlaps(DiffAlign* align, int queryLen) {
    auto reject = [&]() {
        diffAlignBuffer.releaseDiffAlign(align);
        return false;
    };
    const int n = std::abs(align->queryEnd - align->queryStart) + 1;
    int minLen = minLengthIsPercent ? 40 : minMatchLength;
    if (!isMapping && isCdna && minLengthIsPercent) minLen = minMatchLength * queryLen / 100;
    // A short alignment survives only in assembly, off large genomes, outside percent and cDNA
    // modes, and with at least 25 bases and a quarter of the query. For example, queryLen 80 and n
    // 22 are rejected.
    if (n < minLen) {
        if (isMapping) return reject();
        if (isLargeGenome || minLengthIsPercent || isCdna || n < 25 || n < queryLen * 0.25) return reject();
    }
    const int columns = align->getAlignLength();
    // Identity is the percent of alignment columns that are identical; an alignment with no
    // columns counts as 0.
    const float identity = columns > 0 ? (float)align->ident * 100.0f / (float)columns : 0.0f;
    if (identity < minMatchIdentity) return reject();

    if (isMapping) {
        // Example: 95 identities and 5 differences with scores 2 and -3 give 175. On ties the
        // earlier alignment stays best.
        align->score = matchIdentScore * align->ident + matchDiffScore * align->diff;
        tmpOvlps.push_back(align);
        if (!bestAlign || bestAlign->score < align->score) bestAlign = align;
        return true;
    }

    // Example: 100 identities, 2 indels and 1 substitution give 200 - 8 - 8 = 184.
    align->score = 2 * align->ident - 4 * (align->ins + align->del) - 8 * align->sub;
    const int lo = std::min(align->queryStart, align->queryEnd), hi = std::max(align->queryStart, align->queryEnd);
    for (const FalseOverlap& fo : newFalseList)
        if (fo.start - 4 <= lo && fo.end + 4 >= hi && fo.limit <= align->origdiff) return reject();
    if (!tmpOvlps.empty() && tmpOvlps.back()->subjId == align->subjId) {
        // The kept entry is replaced in place through the reference, and the loser goes back to
        // the pool.
        DiffAlign*& kept = tmpOvlps.back();
        if (align->score > kept->score) {
            diffAlignBuffer.releaseDiffAlign(kept);
            kept = align;
        } else {
            diffAlignBuffer.releaseDiffAlign(align);
        }
        return false;
    }
    tmpOvlps.push_back(align);
    return false;
}

bool Overlapper::DoExtensions(SeqRegions& regionSet, std::vector<std::vector<DiffAlign*> >& overlapsOut) {
    // Assembly results, overlaps then self-overlaps, are each wrapped in a one-element vector.
    if (!isMapping) {
        std::vector<DiffAlign*> overlaps, selfs;
        const bool answer = asmDoExtensions(overlaps, selfs);
        for (DiffAlign* a : overlaps) overlapsOut.push_back(std::vector<DiffAlign*>(1, a));
        for (DiffAlign* a : selfs) overlapsOut.push_back(std::vector<DiffAlign*>(1, a));
        return answer;
    }
    if (!useSeqBasesFlag) regionSet.MergeSubSeqs();
    bool found = newFindShortOverlaps(regionSet);

    if (!isVectorTrim) {
        // A hit limit with no alignments turns a success into failure.
        if (found && hitLimitReached && tmpOvlps.empty()) found = false;
        if (!tmpOvlps.empty()) {
            adjustChimerasNew(overlapsOut);
            if (minLengthIsPercent) {
                int covered = 0;
                for (const std::vector<DiffAlign*>& piece : overlapsOut)
                    if (!piece.empty()) covered += std::abs(piece[0]->queryEnd - piece[0]->queryStart) + 1;
                // Example: pieces of 60 and 50 bases on a 200-base query cover 55%, which clears
                // the result when the minimum is 60.
                if ((int)((float)covered * 100.0f / (float)forwardQuery.getLen() + 0.5f) < minMatchLength)
                    overlapsOut.clear();
            }
            return found;
        }
    }

    // Trimming, or mapping with no alignments, ends here: entries inside a falseList region whose
    // limit reaches their score are dropped.
    FILE* logFile = logger ? logger->getFP() : nullptr;
    if (!falseList.empty() && logger) {
        logger->print("False List for query %d:\n", queryId);
        for (const FalseOverlap& fo : falseList) logger->print("   %d..%d, score=%d\n", fo.start, fo.end, fo.limit);
    }
    overlapsOut.reserve(100);
    for (DiffAlign* a : tmpOvlps) {
        const int lo = std::min(a->queryStart, a->queryEnd), hi = std::max(a->queryStart, a->queryEnd);
        bool isFalse = false;
        for (const FalseOverlap& fo : falseList) {
            if (fo.start <= lo && fo.end >= hi && fo.limit >= a->score) {
                isFalse = true;
                if (logger) logger->print("Found false overlap:\n");
                if (logFile) a->print(logFile);
            }
        }
        if (!isFalse) overlapsOut.push_back(std::vector<DiffAlign*>(1, a));
    }
    return found;
}

// Adds the region a..b with limit v unless an entry already covers it with at least that limit,
// and removes entries it covers with no higher limit. For example, with 10..50 at 30 stored,
// adding 20..40 at 25 does nothing, while 5..60 at 35 replaces it.
void Overlapper::addToFalseList(std::vector<FalseOverlap>& list, int a, int b, int v) {
    for (size_t k = 0; k < list.size();) {
        const FalseOverlap& fo = list[k];
        if (fo.start <= a && fo.end >= b && fo.limit >= v) return;
        if (fo.start >= a && fo.end <= b && fo.limit <= v) {
            list.erase(list.begin() + k);
            continue;
        }
        k++;
    }
    list.push_back(FalseOverlap{std::min(a, b), std::max(a, b), v});
}

// Processes one strand's windows in groups with equal hit counts. In mapping, a group larger than
// hitPositionLimit ends the scan: trimming, or a success at least two counts higher, returns true.
// Otherwise the strand's hits are deleted and false is returned.
bool Overlapper::findShortOverlaps(SeqRegions& regionSet, int strand) {
    _timerStart("Overlapping-FindAlign");
    std::vector<HitWindow>& windows = strand == 0 ? fwdWindows : revWindows;
    int lastSuccessCount = -1;
    size_t g = 0;
    while (g < windows.size()) {
        const int count = windows[g].numHits;
        size_t end = g;
        while (end < windows.size() && windows[end].numHits == count) end++;
        if (isMapping && (int)(end - g) > hitPositionLimit) {
            if (isVectorTrim || lastSuccessCount >= count + 2) break;
            deleteHits(strand);
            _timerStop("Overlapping-FindAlign");
            return false;
        }
        for (size_t k = g; k < end; k++)
            if (checkHitWindow(regionSet, strand, windows[k])) lastSuccessCount = count;
        g = end;
    }
    _timerStop("Overlapping-FindAlign");
    return true;
}
