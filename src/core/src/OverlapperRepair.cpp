// Overlapper: the repair of a mapped query's alignments. The pieces of the
// query are chained (through the chimera graph, or greedily by the older
// driver), overlapping pieces are trimmed by the chimera manager, adjacent
// pieces of one split alignment are stitched, exon boundaries corrected and
// repeat exceptions marked. The result is one group per chosen query piece,
// in query order, the chosen alignment first.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "AnnotatedRegion.h"
#include "ChimeraGraph.h"
#include "ChimeraMgr.h"
#include "Failure.h"
#include "Overlapper.h"
#include "SequenceAnnotator.h"
#include "StitchAligner.h"

namespace {

// Each inner list is one query piece, with its chosen alignment first and its alternatives after
// it.
typedef std::vector<std::vector<DiffAlign*> > Groups;

// Most alignments of one subject that a block hands to the graph, and the
// query positions within which blocks are formed.
const int GRAPH_ALIGNS_PER_SUBJECT = 10;
// An alignment whose query range lies outside 1 to 2000 neither opens a block nor extends the
// reference end; it just joins the current block.
const int BLOCK_QUERY_LIMIT = 2000;
// A new block starts this far beyond the current one; alternatives and
// false repeats lie within it.
const int PIECE_SLACK = 10;
// Gaps (query and subject) within which two pieces are tried as a split.
const int JOIN_GAP_MIN = -10;
// For example, if a ends at query 500 and b starts at 540, the gap is 40, which is allowed. The
// negative limit tolerates an overlap of up to 10.
const int JOIN_GAP_MAX = 55;

int qLo(const DiffAlign* a) { return std::min(a->queryStart, a->queryEnd); }
int qHi(const DiffAlign* a) { return std::max(a->queryStart, a->queryEnd); }

// For a query of length 1000, a range of 3..997 covers it and 6..997 does not.
bool coversQuery(const DiffAlign* a, int queryLen) { return qLo(a) < 6 && qHi(a) > queryLen - 6; }

// Whether b follows a on the same subject and strand with query and subject
// gaps both within the join limits.
bool withinJoinGaps(const DiffAlign* a, const DiffAlign* b) {
    const bool sameWay = a->subjId == b->subjId && a->strand == b->strand;
    const int queryGap = qLo(b) - qHi(a);
    // On the reverse strand b comes before a in the subject, so the gap is measured from b's end
    // to a's start.
    const int subjGap = a->strand == 0 ? b->subjStart - a->subjEnd : a->subjStart - b->subjEnd;
    return sameWay && queryGap >= JOIN_GAP_MIN && queryGap <= JOIN_GAP_MAX && subjGap >= JOIN_GAP_MIN &&
           subjGap <= JOIN_GAP_MAX;
}

// Cuts the overlap of consecutive chosen pieces a = out[k - 1][0] and
// b = out[k][0]. Where they cannot be cut apart, the better one keeps the
// earlier place and the later group goes. False when they need no cut.
bool trimConsecutive(ChimeraMgr* chimeraMgr, Groups& out, size_t k, DiffAlign* a, DiffAlign* b) {
    // trim takes no alignments, so it is called only right after needsTrim has accepted this pair.
    if (!chimeraMgr->needsTrim(a, b)) return false;
    if (!chimeraMgr->trim(false, false)) {
        // Only the chosen slot of group k-1 changes; its alternatives stay, and the whole of group
        // k is erased.
        if (b->score > a->score) out[k - 1][0] = b;
        out.erase(out.begin() + (long)k);
    }
    return true;
}

void removeNulls(std::vector<DiffAlign*>& list) {
    list.erase(std::remove(list.begin(), list.end(), (DiffAlign*)nullptr), list.end());
}

// Marks the ends at which consecutive groups meet; every alignment of a
// group when `all`, else only the first.
void markTrimmedEnds(Groups& groups, bool all) {
    for (size_t k = 1; k < groups.size(); k++) {
        std::vector<DiffAlign*>& before = groups[k - 1];
        std::vector<DiffAlign*>& after = groups[k];
        // With all false, only each group's chosen alignment is marked.
        const size_t nb = all ? before.size() : std::min<size_t>(1, before.size());
        const size_t na = all ? after.size() : std::min<size_t>(1, after.size());
        for (size_t i = 0; i < nb; i++) {
            // A forward piece before the junction is cut on its right, and a reverse piece on its
            // left, because its subject orientation is flipped.
            if (before[i]->strand == 0)
                before[i]->isRightTrimmed = true;
            else
                before[i]->isLeftTrimmed = true;
        }
        for (size_t i = 0; i < na; i++) {
            if (after[i]->strand == 0)
                after[i]->isLeftTrimmed = true;
            else
                after[i]->isRightTrimmed = true;
        }
    }
}

// The first gene name among the annotated regions of the gene list that
// overlap the alignment's subject range.
std::string geneNameAt(SequenceAnnotator* annotator, const DiffAlign* a) {
    // With no annotator the name is empty, and markRepeatException treats an empty name as no
    // match.
    if (!annotator) return std::string();
    SequenceAnnotator::AnnotatedSeq* seq = annotator->getAnnotatedSequence(a->subjId);
    std::vector<AnnotatedRegion*> regions;
    // Starts and ends are clamped to at least 1 before the unsigned cast, so zero or negative
    // values do not wrap.
    seq->transcriptRegions->getOverlappingRegions(a->subjId, (unsigned)std::max(a->subjStart, 1),
                                                  (unsigned)std::max(a->subjEnd, 1), regions);
    for (const AnnotatedRegion* r : regions) {
        std::string name = r->getGeneAnnotation(AnnotatedRegion::GENE_NAME);
        if (!name.empty()) return name;
    }
    return std::string();
}

}  // namespace

// Null pointers sort last in this and the three comparators that follow. Among equal starts, the
// longer range comes first.
bool sortOvlpsLenFn(const DiffAlign* a, const DiffAlign* b) {
    if (!a) return false;
    if (!b) return true;
    if (qLo(a) != qLo(b)) return qLo(a) < qLo(b);
    return qHi(a) > qHi(b);
}

bool sortOvlpsScoreFn(const DiffAlign* a, const DiffAlign* b) {
    if (!a) return false;
    if (!b) return true;
    return a->score > b->score;
}

bool sortOverlapsAbsQSasc(const DiffAlign* a, const DiffAlign* b) {
    if (!a) return false;
    if (!b) return true;
    return qLo(a) < qLo(b);
}

bool sortOverlapsAbsQEdesc(const DiffAlign* a, const DiffAlign* b) {
    if (!a) return false;
    if (!b) return true;
    return qHi(a) > qHi(b);
}

// Subject and all four ends must agree within 10; the strand is not compared. For example, query
// 5..400 against 8..395 on nearby subject ends counts as a false repeat.
bool Overlapper::isFalseRepeat(const DiffAlign* a, const DiffAlign* b) {
    return a->subjId == b->subjId && std::abs(qLo(a) - qLo(b)) <= PIECE_SLACK &&
           std::abs(qHi(a) - qHi(b)) <= PIECE_SLACK && std::abs(a->subjStart - b->subjStart) <= PIECE_SLACK &&
           std::abs(a->subjEnd - b->subjEnd) <= PIECE_SLACK;
}

// Steps shared by both chimera drivers: sort by query range, drop false
// repeats, and settle a full-length first alignment at once. True when the
// query is settled.
static bool settleSimpleCases(Overlapper& o, Groups& out) {
    std::vector<DiffAlign*>& list = o.tmpOvlps;
    if (list.empty()) return true;
    std::stable_sort(list.begin(), list.end(), sortOvlpsLenFn);
    // After an erase, i is not advanced, so the new neighbour pair is compared. On equal scores
    // the earlier alignment is released.
    for (size_t i = 1; i < list.size();) {
        if (o.isFalseRepeat(list[i], list[i - 1])) {
            const size_t lower = list[i]->score < list[i - 1]->score ? i : i - 1;
            o.diffAlignBuffer.releaseDiffAlign(list[lower]);
            list.erase(list.begin() + (long)lower);
            continue;
        }
        i++;
    }
    const int queryLen = o.forwardQuery.getLen();
    // A single alignment is never settled here and goes on to the driver.
    if (list.size() > 1 && coversQuery(list[0], queryLen) && !coversQuery(list[1], queryLen)) {
        out.push_back(std::vector<DiffAlign*>(1, list[0]));
        return true;
    }
    return false;
}

void Overlapper::adjustChimerasNew(Groups& out) {
    SAFE_ASSERT(stitchAligner && chimeraMgr && chimeraGraph);
    if (settleSimpleCases(*this, out)) return;
    const int queryLen = forwardQuery.getLen();

    std::map<int, DiffAlign*> byIndex;
    // alignId becomes the position after false repeats were removed; the graph's path returns
    // these ids and byIndex maps them back.
    for (size_t i = 0; i < tmpOvlps.size(); i++) {
        tmpOvlps[i]->alignId = (int)i;
        byIndex[(int)i] = tmpOvlps[i];
    }

    // Blocks of alignments covering roughly the same query piece.
    Groups blocks(1);
    // tmpOvlps is in query start order. A new block opens only when both ends move at least 10
    // past the reference. For example, with a reference of 1..400, 5..420 stays and extends refEnd
    // to 420, while 415..900 opens a block.
    int refStart = qLo(tmpOvlps[0]), refEnd = qHi(tmpOvlps[0]);
    blocks[0].push_back(tmpOvlps[0]);
    for (size_t i = 1; i < tmpOvlps.size(); i++) {
        DiffAlign* a = tmpOvlps[i];
        const int s = qLo(a), e = qHi(a);
        if (s >= 1 && s <= BLOCK_QUERY_LIMIT && e >= 1 && e <= BLOCK_QUERY_LIMIT) {
            if (s >= refStart + PIECE_SLACK && e >= refEnd + PIECE_SLACK) {
                blocks.push_back(std::vector<DiffAlign*>());
                refStart = s;
                refEnd = e;
            } else {
                refEnd = std::max(refEnd, e);
            }
        }
        blocks.back().push_back(a);
    }
    for (std::vector<DiffAlign*>& block : blocks) {
        std::stable_sort(block.begin(), block.end(), sortOvlpsScoreFn);
        if (isCdnaReference) {
            // Uses integer halving: a best score of 301 gives 150, and alignments below 150 are
            // removed.
            const int half = block[0]->score / 2;
            block.erase(std::remove_if(block.begin(), block.end(), [&](DiffAlign* a) { return a->score < half; }),
                        block.end());
        }
    }
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                                [](const std::vector<DiffAlign*>& block) { return block.empty(); }),
                 blocks.end());
    if (blocks.empty()) {
        tmpOvlps.clear();
        return;
    }

    bool chained = false;
    std::map<int, int> blockOf;  // alignment index to block number (from 1)
    if (blocks.size() > 1) {
        std::vector<DiffAlign*> graphList;
        for (size_t b = 0; b < blocks.size(); b++) {
            std::set<int> seenSubjects;
            std::vector<DiffAlign*> kept;
            for (size_t i = 0; i < blocks[b].size(); i++) {
                DiffAlign* a = blocks[b][i];
                const bool fresh = seenSubjects.insert(a->subjId).second;
                // The block is in score order. Its first ten alignments always go to the graph;
                // after that, only the first alignment of a subject not seen earlier in the block
                // goes.
                if ((int)i < GRAPH_ALIGNS_PER_SUBJECT || fresh) {
                    kept.push_back(a);
                    graphList.push_back(a);
                    blockOf[a->alignId] = (int)b + 1;
                }
            }
            // From here on, blocks hold only the alignments the graph saw, so alternatives are
            // drawn only from them.
            blocks[b].swap(kept);
        }
        std::vector<int> path;
        chimeraGraph->buildGraph(&graphList, queryLen, &blockOf, (int)blocks.size());
        if (chimeraGraph->findBestPath(path) && !path.empty()) {
            chained = true;
            // All path members are marked before grouping, so none of them can become another
            // piece's alternative.
            for (int id : path) byIndex[id]->isBestPath = true;
            std::set<DiffAlign*> grouped;
            for (int id : path) {
                DiffAlign* p = byIndex[id];
                std::vector<DiffAlign*> group(1, p);
                for (DiffAlign* a : blocks[(size_t)blockOf[id] - 1]) {
                    if (a == p || a->isBestPath) continue;
                    // An alternative must score within matchUniqueThresh of the path piece and
                    // have both query ends within 10 of it.
                    if (a->score >= p->score - matchUniqueThresh && std::abs(qLo(a) - qLo(p)) <= PIECE_SLACK &&
                        std::abs(qHi(a) - qHi(p)) <= PIECE_SLACK)
                        group.push_back(a);
                }
                grouped.insert(group.begin(), group.end());
                out.push_back(group);
            }
            // Alignments outside every group are dropped from tmpOvlps but not released here.
            tmpOvlps.erase(std::remove_if(tmpOvlps.begin(), tmpOvlps.end(),
                                          [&](DiffAlign* a) { return grouped.count(a) == 0; }),
                           tmpOvlps.end());

            // Pieces that overlap are trimmed; a redundant or untrimmable
            // one goes with its group.
            chimeraMgr->queryOnly = true;
            std::vector<bool> emptied(out.size(), false);
            // Every pair of chosen pieces is compared, not just neighbours. The lower scorer's
            // group is emptied, and on a tie the later group is emptied.
            for (size_t i = 0; i < out.size(); i++) {
                for (size_t j = i + 1; j < out.size(); j++) {
                    if (emptied[i] || emptied[j]) continue;
                    DiffAlign* fi = out[i][0];
                    DiffAlign* fj = out[j][0];
                    if (!fi->isBestPath || !fj->isBestPath) continue;
                    const bool failed = chimeraMgr->needsTrim(fi, fj) && !chimeraMgr->trim(false, false);
                    if (failed || chimeraMgr->isIdentical || chimeraMgr->isContained)
                        emptied[fi->score < fj->score ? i : j] = true;
                }
            }
            Groups kept;
            for (size_t i = 0; i < out.size(); i++)
                if (!emptied[i]) kept.push_back(out[i]);
            out.swap(kept);
        } else {
            // Without a path, every graph-visible alignment is pooled in score order and handled
            // below as one group.
            tmpOvlps.clear();
            for (const std::vector<DiffAlign*>& block : blocks) tmpOvlps.insert(tmpOvlps.end(), block.begin(), block.end());
            std::stable_sort(tmpOvlps.begin(), tmpOvlps.end(), sortOvlpsScoreFn);
        }
    } else {
        tmpOvlps = blocks[0];
    }

    if (!chained) {
        // One group: the best alignment and its near-equal alternatives.
        std::vector<DiffAlign*> group(1, tmpOvlps[0]);
        for (size_t i = 1; i < tmpOvlps.size(); i++)
            if (tmpOvlps[i]->score >= tmpOvlps[0]->score - matchUniqueThresh) group.push_back(tmpOvlps[i]);
        tmpOvlps = group;
        out.push_back(group);
    }

    // Joins between consecutive chosen pieces.
    for (size_t k = 1; k < out.size();) {
        DiffAlign* a = out[k - 1][0];
        DiffAlign* b = out[k][0];
        if (!a->isBestPath || !b->isBestPath) {
            k++;
            continue;
        }
        chimeraMgr->queryOnly = false;
        // When a cut was needed, the same k is looked at again, whether the pieces were trimmed or
        // group k was erased.
        if (trimConsecutive(chimeraMgr, out, k, a, b)) continue;
        if (!withinJoinGaps(a, b)) {
            k++;
            continue;
        }
        bool again = false;
        if (stitchAligner->isSplit(*a, *b)) {
            if (stitchAligner->piecesOverlap && !stitchAligner->trim()) {
                // Pieces that cannot be cut apart are not stitched: the
                // better one stays.
                if (b->score > a->score) out[k - 1][0] = b;
                out.erase(out.begin() + (long)k);
                again = true;
            } else {
                DiffAlign* joined = diffAlignBuffer.newDiffAlign();
                // The text passed along is the query of the opposite strand to a's.
                const stringbuffer& opposite = a->strand == 0 ? reverseQuery : forwardQuery;
                if (stitchAligner->stitch(*joined, regions, useSeqBasesFlag, subjectCache,
                                          std::string(opposite.getText(), (size_t)opposite.getLen()))) {
                    joined->isBestPath = true;
                    // The stitched alignment replaces the whole of group k-1, dropping its
                    // alternatives.
                    out[k - 1].assign(1, joined);
                    out.erase(out.begin() + (long)k);
                    again = true;
                } else {
                    diffAlignBuffer.releaseDiffAlign(joined);
                }
            }
        }
        // These run after every pair that passes the gap test, whether or not it was stitched.
        if (useExonModel && !isCdnaReference) exonBoundaryCorrection(out);
        markRepeatException(out);
        markTrimmedEnds(out, false);
        if (!again) k++;
    }
}

void Overlapper::exonBoundaryCorrection(Groups& groups) {
    // Only neighbouring groups that each hold a single alignment are checked.
    for (size_t k = 1; k < groups.size(); k++)
        if (groups[k - 1].size() == 1 && groups[k].size() == 1)
            chimeraMgr->checkForExonCorrection(groups[k - 1][0], groups[k][0]);
}

void Overlapper::markRepeatException(Groups& groups) {
    if (useExonModel && !chimeraMgr->annotator) return;
    // Looks for a middle group with alternatives between two single groups, all on one subject and
    // strand and in subject order. Without the exon model, that alone marks the middle piece.
    for (size_t i = 1; i + 1 < groups.size(); i++) {
        if (groups[i].size() <= 1 || groups[i - 1].size() != 1 || groups[i + 1].size() != 1) continue;
        DiffAlign* p = groups[i - 1][0];
        DiffAlign* m = groups[i][0];
        DiffAlign* n = groups[i + 1][0];
        if (p->subjId != m->subjId || m->subjId != n->subjId || p->strand != m->strand || m->strand != n->strand)
            continue;
        if (!(p->subjEnd <= m->subjStart && m->subjEnd <= n->subjStart)) continue;
        if (!useExonModel) {
            m->isRepeatException = true;
            continue;
        }
        const std::string pGene = geneNameAt(chimeraMgr->annotator, p);
        // With the exon model, both outer pieces must fall in the same named gene, and no
        // alternative of the middle group may also fit between them.
        if (pGene.empty() || pGene != geneNameAt(chimeraMgr->annotator, n)) continue;
        bool otherBetween = false;
        for (size_t j = 1; j < groups[i].size(); j++) {
            const DiffAlign* x = groups[i][j];
            if (p->subjEnd <= x->subjStart && x->subjEnd <= n->subjStart) otherBetween = true;
        }
        if (!otherBetween) m->isRepeatException = true;
    }
}

void Overlapper::adjustChimeras(Groups& out) {
    SAFE_ASSERT(stitchAligner && chimeraMgr);
    if (settleSimpleCases(*this, out)) return;

    // Blocks by query end.
    Groups blocks(1);
    // A new block opens when an alignment's end reaches at least 10 past the largest end so far.
    // With ends 400, 405 and 420, the value 420 opens the second block, since 405 + 10 = 415.
    int runEnd = qHi(tmpOvlps[0]);
    blocks[0].push_back(tmpOvlps[0]);
    for (size_t i = 1; i < tmpOvlps.size(); i++) {
        DiffAlign* a = tmpOvlps[i];
        if (qHi(a) >= runEnd + PIECE_SLACK) blocks.push_back(std::vector<DiffAlign*>());
        runEnd = std::max(runEnd, qHi(a));
        blocks.back().push_back(a);
    }

    // A piece that reaches the block after next makes the blocks between it
    // redundant.
    for (size_t b = 0; b + 2 < blocks.size(); b++) {
        std::stable_sort(blocks[b].begin(), blocks[b].end(), sortOverlapsAbsQEdesc);
        std::stable_sort(blocks[b + 2].begin(), blocks[b + 2].end(), sortOverlapsAbsQSasc);
        for (size_t c = b + 2; c < blocks.size(); c++) {
            if (qLo(blocks[c][0]) > qHi(blocks[b][0]) + PIECE_SLACK) continue;
            blocks[b].insert(blocks[b].end(), blocks[c].begin(), blocks[c].end());
            blocks.erase(blocks.begin() + (long)b + 1, blocks.begin() + (long)c + 1);
            c = b + 1;
        }
    }

    for (std::vector<DiffAlign*>& block : blocks) {
        std::stable_sort(block.begin(), block.end(), sortOvlpsScoreFn);
        // Alignments more than matchUniqueThresh below the block's best are dropped.
        const int floor = block[0]->score - matchUniqueThresh;
        block.erase(std::remove_if(block.begin(), block.end(), [&](DiffAlign* a) { return a->score < floor; }),
                    block.end());
    }

    for (size_t d = 0; d + 1 < blocks.size(); d++) {
        std::vector<DiffAlign*>& xs = blocks[d];
        std::vector<DiffAlign*>& ys = blocks[d + 1];
        // x and y are references into the blocks, so nulling one removes it from later pairs. On
        // equal scores y is dropped. Nulls in xs are removed after its pass, and the last block is
        // cleaned after the loop.
        for (DiffAlign*& x : xs) {
            for (DiffAlign*& y : ys) {
                // Once x has been dropped, the rest of ys is skipped.
                if (!x) break;
                if (!y) continue;
                const bool failed = chimeraMgr->needsTrim(x, y) && !chimeraMgr->trim(false, false);
                if (failed || chimeraMgr->isIdentical || chimeraMgr->isContained) {
                    if (x->score > y->score)
                        y = nullptr;
                    else if (y->score > x->score)
                        x = nullptr;
                    else
                        y = nullptr;
                }
            }
        }
        removeNulls(xs);
    }
    if (!blocks.empty()) removeNulls(blocks.back());
    for (std::vector<DiffAlign*>& block : blocks)
        if (!block.empty()) out.push_back(block);

    if (useExonModel && !isCdnaReference) exonBoundaryCorrection(out);
    markRepeatException(out);

    for (size_t k = 1; k < out.size();) {
        // Only single-alignment neighbours are trimmed or stitched.
        if (out[k - 1].size() != 1 || out[k].size() != 1) {
            k++;
            continue;
        }
        DiffAlign* a = out[k - 1][0];
        DiffAlign* b = out[k][0];
        if (trimConsecutive(chimeraMgr, out, k, a, b)) continue;
        if (!withinJoinGaps(a, b) || !stitchAligner->isSplit(*a, *b)) {
            k++;
            continue;
        }
        if (stitchAligner->piecesOverlap && !stitchAligner->trim()) {
            if (b->score > a->score) out[k - 1][0] = b;
            out.erase(out.begin() + (long)k);
            continue;
        }
        DiffAlign* joined = diffAlignBuffer.newDiffAlign();
        const stringbuffer& opposite = a->strand == 0 ? reverseQuery : forwardQuery;
        if (stitchAligner->stitch(*joined, regions, useSeqBasesFlag, subjectCache,
                                  std::string(opposite.getText(), (size_t)opposite.getLen()))) {
            out[k - 1][0] = joined;
            out.erase(out.begin() + (long)k);
            continue;
        }
        diffAlignBuffer.releaseDiffAlign(joined);
        k++;
    }
    markTrimmedEnds(out, true);
}

void Overlapper::stitchSplits(Groups& out, SeqRegions& regionSet) {
    SAFE_ASSERT(stitchAligner);
    // Without a best alignment there is nothing to stitch, and the list must already be empty.
    if (!bestAlign) {
        SAFE_ASSERT(tmpOvlps.size() == 0);
        return;
    }
    std::vector<DiffAlign*>& list = tmpOvlps;
    std::stable_sort(list.begin(), list.end(), sortOvlpsScoreFn);
    // Tries pairs in score order only when the best alignment does not cover the query. An overlap
    // that cannot be cut drops the lower piece j.
    if (!coversQuery(bestAlign, forwardQuery.getLen())) {
        for (size_t i = 0; i < list.size(); i++) {
            for (size_t j = i + 1; list[i] && j < list.size(); j++) {
                if (!list[j] || !stitchAligner->isSplit(*list[i], *list[j])) continue;
                if (stitchAligner->piecesOverlap && !stitchAligner->trim()) {
                    list[j] = nullptr;
                    break;
                }
                DiffAlign* a = list[i];
                DiffAlign* joined = diffAlignBuffer.newDiffAlign();
                const stringbuffer& opposite = a->strand == 0 ? reverseQuery : forwardQuery;
                if (stitchAligner->stitch(*joined, regionSet, useSeqBasesFlag, subjectCache,
                                          std::string(opposite.getText(), (size_t)opposite.getLen()))) {
                    list[i] = joined;
                    // After a stitch, every lower-scoring alignment is discarded from the list but
                    // not released here.
                    for (size_t r = i + 1; r < list.size(); r++) list[r] = nullptr;
                    break;
                }
                diffAlignBuffer.releaseDiffAlign(joined);
            }
        }
        removeNulls(list);
        std::stable_sort(list.begin(), list.end(), sortOvlpsScoreFn);
    }
    if (list.empty()) return;
    // For example, a top score of 500 with matchUniqueThresh 20 keeps scores from 480 up; each
    // survivor becomes its own group.
    const int floor = list[0]->score - matchUniqueThresh;
    size_t keep = 0;
    while (keep < list.size() && list[keep]->score >= floor) keep++;
    list.resize(keep);
    for (DiffAlign* a : list) out.push_back(std::vector<DiffAlign*>(1, a));
}
