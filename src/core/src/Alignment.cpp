// Alignment construction: regions to row elements, sections, rows and cells.
#include "Alignment.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "Chord.h"
#include "ChordCache.h"
#include "ChordMatrix.h"
#include "Context.h"
#include "Failure.h"
#include "SafeAlloc.h"
#include "SeqCache.h"
#include "SeqUtil.h"
#include "Sequence.h"
#include "SequenceAnnotator.h"

namespace {

// Shared by every Alignment in the process. Each column that _initColumn resets takes the next
// value, so column ids never repeat across alignments or threads.
std::atomic<int> uniqueIdCounter(0);

// Rounds up to a multiple of Alignment::BLOCK. With a block of 64, 70 becomes 128, 64 stays 64 and
// 0 stays 0.
int roundUp(int n) { return (n + Alignment::BLOCK - 1) / Alignment::BLOCK * Alignment::BLOCK; }

// Every field is zero except the -2 nmer markers and a blank base. The ' ' marks a column that no
// node wrote; setRowInfo turns such cells into '-' inside a section's range.
AlignCell blankCell() {
    AlignCell c;
    memset(&c, 0, sizeof c);
    c.base = ' ';
    c.rowNmerStart = -2;
    c.nmerCall = -2;
    return c;
}

}  // namespace

// nodeSeqBuf starts with room for 128 characters and grows as _layNode fetches node sequences into
// it.
Alignment::Alignment()
    : numRows(0),
      numCols(0),
      cells(nullptr),
      trueCells(nullptr),
      trueCellCols(nullptr),
      numTrueRows(0),
      seqCache(nullptr),
      alignMode(0),
      totalAlignLen(0),
      isMapping(false),
      hasTargets(false),
      nodeSeqBuf(128) {}

// cells holds borrowed pointers into trueCells, so only its pointer array is freed. The row
// buffers belong to trueCells, one per allocated true row.
Alignment::~Alignment() {
    free(cells);
    for (int i = 0; i < numTrueRows; i++) free(trueCells[i]);
    free(trueCells);
    free(trueCellCols);
}

// ---- Storage ----

void Alignment::allocMatrix(int rowCount, int colCount) {
    // Storage only grows. rows and the cells pointer array reach rowCount rounded to a block; new
    // rows get zeroed fields with unused -2 and null cell pointers. cols reaches colCount rounded.
    // Nothing shrinks, so a reused Alignment keeps its larger storage.
    const int r = roundUp(rowCount);
    if ((int)rows.size() < r) {
        AlignRow fresh;
        memset(&fresh, 0, sizeof fresh);
        fresh.unused = -2;
        const size_t old = rows.size();
        rows.resize((size_t)r, fresh);
        cells = (AlignCell**)safeRealloc(cells, (unsigned)(r * sizeof(AlignCell*)));
        for (size_t i = old; i < rows.size(); i++) cells[i] = nullptr;
    }
    const int c = roundUp(colCount);
    if ((int)cols.size() < c) {
        AlignColumn zero;
        memset(&zero, 0, sizeof zero);
        cols.resize((size_t)c, zero);
    }
}

// Follows the same growth rule for the owned row buffers. The pointer and width arrays reach a
// block multiple. Then each of the first rowCount rows whose buffer is narrower than the rounded
// colCount gets a fresh zeroed buffer. The old contents are dropped, not copied.
void Alignment::allocTrueCells(int rowCount, int colCount) {
    const int r = roundUp(rowCount);
    if (numTrueRows < r) {
        trueCells = (AlignCell**)safeRealloc(trueCells, (unsigned)(r * sizeof(AlignCell*)));
        trueCellCols = (int*)safeRealloc(trueCellCols, (unsigned)(r * sizeof(int)));
        for (int i = numTrueRows; i < r; i++) {
            trueCells[i] = nullptr;
            trueCellCols[i] = 0;
        }
        numTrueRows = r;
    }
    const int c = roundUp(colCount);
    for (int i = 0; i < rowCount; i++) {
        // A row that is already wide enough keeps its buffer and its old cells. Later steps
        // rewrite only the cells inside each row's range.
        if (trueCellCols[i] >= c) continue;
        // Zeroed so that no cell outside a row's range is ever undefined.
        free(trueCells[i]);
        trueCells[i] = (AlignCell*)calloc((size_t)c, sizeof(AlignCell));
        // calloc is called directly, so its failure is checked here and ends the process through
        // die.
        if (!trueCells[i]) die("Error:  The computation ran out of memory and is unable to continue.\n");
        trueCellCols[i] = c;
    }
}

// ---- Helpers ----

bool Alignment::_isRefSeq(int seqId) const { return seqCache->isRefSeq(seqId); }

// Reads the sequence's ALIGN_FLAG from the cache metadata. _closeSection uses it to withhold end
// extensions.
bool Alignment::_hasAlignFlag(int seqId) const {
    return seqCache->scmList.at(seqId).hasFlag(SeqCacheMetadata::ALIGN_FLAG);
}

// The piece runs against the alignment's column order.
bool Alignment::_effReverse(const RowElem& e) const { return (e.node->getSeqStrand() == 1) != e.flip; }

// Resets the counters that setInitCells and setRowInfoPart2 accumulate. firstRow and lastRowEnd at
// -2 mean that no non-reference row covers the column yet.
void Alignment::_initColumn(AlignColumn& c) {
    c.depth = 0;
    memset(c.baseCounts, 0, sizeof c.baseCounts);
    c.uniqueDepth = 0;
    c.colId = uniqueIdCounter.fetch_add(1, std::memory_order_relaxed);
    c.firstRow = c.lastRowEnd = -2;
}

// ---- Construction ----

void Alignment::set(ChordMatrix* cm, const ChordRegion& region, bool loadSeqs, int mode) {
    set(cm, std::vector<ChordRegion>(1, region), loadSeqs, mode);
}

// Wraps the chord's column range [startCol, endCol) as a single unflipped region.
void Alignment::set(ChordMatrix* cm, Chord* chord, int startCol, int endCol, bool loadSeqs, int mode) {
    set(cm, ChordRegion(chord->getId(), startCol, endCol), loadSeqs, mode);
}

// Covers the whole chord, columns 0 to its length.
void Alignment::set(ChordMatrix* cm, Chord* chord, bool loadSeqs, int mode) {
    set(cm, chord, 0, chord->getLength(), loadSeqs, mode);
}

// Returns true as soon as the annotation of any reference sequence has a targeted region. With
// none, _columnChars marks every column as in target and in extended target.
static bool annotatorHasTargets(SeqCache* store) {
    Context* ctx = store->context;
    if (!ctx || !ctx->annotator) return false;
    for (int id = 0; id < store->getNumRefSeq(); id++)
        if (!ctx->annotator->getAnnotatedSequence(id)->targetedRegions->empty()) return true;
    return false;
}

// Builds the alignment in a fixed order. First the regions are laid end to end, and each
// overlapping chord node becomes a row element. The elements are sorted and grouped into sections,
// one row each. A trial layout settles the bounds of flipped sections. Then the sections are
// ordered and capped. Only after that are the cell storage and the per-row data filled; each step
// reads what the earlier ones wrote.
void Alignment::set(ChordMatrix* cm, const std::vector<ChordRegion>& regions, bool loadSeqs, int mode) {
    seqCache = cm->getSeqCache();
    alignMode = mode;
    Context* ctx = cm->getContext();
    isMapping = ctx && ctx->isMapping();
    hasTargets = annotatorHasTargets(seqCache);

    chordRegList.reserve(100);
    chordRegList = regions;
    regionStartCols.reserve(100);
    regionStartCols.clear();
    totalAlignLen = 0;
    ChordCache* cache = cm->getChordCache();
    // regionStartCols[i] is the alignment column where region i begins. For example, widths 10 and
    // 5 give starts 0 and 10 and a totalAlignLen of 15.
    for (const ChordRegion& r : chordRegList) {
        regionStartCols.push_back(totalAlignLen);
        totalAlignLen += r.width();
        // chordId -2 marks a region with no chord. It still takes columns, which _columnChars
        // fills with 'N'.
        if (r.chordId != -2) SAFE_ASSERT(cache->getChord(r.chordId) != __null);
    }

    rowElems.reserve(2000);
    rowElems.clear();
    for (int i = 0; i < (int)chordRegList.size(); i++) {
        const ChordRegion& r = chordRegList[i];
        if (r.chordId == -2) continue;
        // A node becomes an element of region i when its chord range [offset, endOffset) overlaps
        // the region's [startCol, endCol).
        for (ChordNodePtr cn = cache->getChord(r.chordId)->getNodeList(); cn != nullptr; cn = cn->getChordNext())
            if (cn->getChordOffset() < r.endCol && r.startCol < cn->getChordEndOffset())
                rowElems.push_back(RowElem{i, r.flip, cn});
    }

    // Pieces of one read in alignment order: forward pieces by ascending,
    // reverse pieces by descending position.
    std::stable_sort(rowElems.begin(), rowElems.end(), [this](const RowElem& a, const RowElem& b) {
        // Elements without a node sort after all others, and among themselves by descending
        // region.
        if (a.node == nullptr || b.node == nullptr) {
            if (a.node != nullptr) return true;
            if (b.node != nullptr) return false;
            return a.regionIdx > b.regionIdx;
        }
        // The same node met in several regions keeps region order.
        if (a.node == b.node) return a.regionIdx < b.regionIdx;
        // Elements are grouped by sequence, so one read's pieces are next to each other.
        if (a.node->getSeqId() != b.node->getSeqId()) return a.node->getSeqId() < b.node->getSeqId();
        const bool ra = _effReverse(a), rb = _effReverse(b);
        // Pieces that run in opposite directions keep region order.
        if (ra != rb) return a.regionIdx < b.regionIdx;
        if (ra) return a.node->getSeqStart() > b.node->getSeqStart();
        return a.node->getSeqStart() < b.node->getSeqStart();
    });

    elemSections.reserve(2000);
    elemSections.clear();
    int sectionStart = -1;
    const int n = (int)rowElems.size();
    // One pass, with a final step at pos == n. A section grows while _continuesSection links each
    // element to the one before it. It closes the first time the link fails or the elements run
    // out. For example, elements A B C where only B continues A give the sections [A,B] and [C].
    for (int pos = 0; pos <= n; pos++) {
        if (pos < n && sectionStart >= 0 && _continuesSection(cm, pos - 1, pos)) continue;
        if (sectionStart >= 0) _closeSection(cm, sectionStart, pos - 1);
        sectionStart = pos;
    }

    // Allocates one row per section. The first _columnChars pass fills only the column characters
    // that the trial layout compares.
    allocMatrix((int)elemSections.size(), totalAlignLen);
    _columnChars(cm, false);
    // The trial layout runs only when some section is flipped. It moves section bounds for
    // homopolymer gap shifts, so that the sort below sees the final columns. It writes no cells.
    setRowInfo(cm, totalAlignLen, false);

    // Rows are ordered by start column, then by end column, then by sequence id. The sort is
    // stable, so full ties keep element order.
    std::stable_sort(elemSections.begin(), elemSections.end(), [this](const ElemSection& a, const ElemSection& b) {
        if (a.startCol != b.startCol) return a.startCol < b.startCol;
        if (a.endCol != b.endCol) return a.endCol < b.endCol;
        return rowElems[a.firstElem].node->getSeqId() < rowElems[b.firstElem].node->getSeqId();
    });
    // In mapping mode a reference section bubbles toward row 0 past the sections before it. For
    // example, the order A B Ref becomes Ref A B.
    if (isMapping) {
        for (int i = (int)elemSections.size() - 1; i >= 1; i--)
            if (_isRefSeq(rowElems[elemSections[i].firstElem].node->getSeqId()))
                std::swap(elemSections[i], elemSections[i - 1]);
    }
    // The cap runs after sorting. _limitDepth always keeps row 0, which is the reference when
    // mapping.
    if (ctx && ctx->maxAlignmentDepth > 0) _limitDepth(ctx->maxAlignmentDepth);

    // True row buffers are allocated only for the sections left after capping, and cells points
    // row j at trueCells[j].
    allocTrueCells((int)elemSections.size(), totalAlignLen);
    for (size_t j = 0; j < elemSections.size(); j++) cells[j] = trueCells[j];
    numRows = (int)elemSections.size();
    numCols = totalAlignLen;

    // The second pass sets the consensus characters. Then every column is reset with a fresh id
    // before the per-row steps count depth again.
    _columnChars(cm, true);
    for (int c = 0; c < numCols; c++) _initColumn(cols[c]);

    // The order matters. setInitCells counts depth over the initial row ranges. The final
    // setRowInfo writes the cells and narrows the rows. setRowInfoPart2 then recounts depth and
    // bases over the narrowed ranges, and the last steps read the cells written so far.
    setInitRows(cm, loadSeqs);
    setInitCells();
    setRowInfo(cm, numCols, true);
    setRowInfoPart2(loadSeqs);
    setAvgQualityScore();
    setRowFillSeqPos();
    setNmerCols();
    setDuplicates(cm);
    setConsSnpMode(loadSeqs);
}

// Decides whether element pos extends the row of element prev. Both need a node, the same sequence
// and the same effective direction. A non-reference read must also move to the very next region,
// while a reference may skip regions. The two pieces must then meet in sequence position. In
// mapping mode, two different read nodes join only across at most 60 columns of uncovered chord.
bool Alignment::_continuesSection(ChordMatrix* cm, int prev, int pos) const {
    const RowElem& a = rowElems[prev];
    const RowElem& b = rowElems[pos];
    if (a.node == nullptr || b.node == nullptr) return false;
    const int seqId = a.node->getSeqId();
    const bool aIsRef = _isRefSeq(seqId);
    if (!aIsRef && b.regionIdx != a.regionIdx + 1) return false;
    if (b.node->getSeqId() != seqId) return false;
    const bool revA = _effReverse(a);
    if (revA != _effReverse(b)) return false;

    const int prevStart = a.node->getSeqStart();
    const int prevNext = a.node->getSeqEnd();
    const int curStart = b.node->getSeqStart();
    const int curNext = b.node->getSeqEnd();
    bool adjacent;
    // For unflipped pieces, a's getSeqEnd must equal b's getSeqStart. When both are flipped, the
    // other ends are compared. With mixed flips, the starts or ends must lie one position apart in
    // the read's direction; for example, a flipped forward piece starting at 40 joins an unflipped
    // one starting at 41.
    if (a.node == b.node)
        adjacent = true;
    else if (!a.flip && !b.flip)
        adjacent = prevNext == curStart;
    else if (a.flip && b.flip)
        adjacent = prevStart == curNext;
    else if (a.flip)
        adjacent = curStart == (revA ? prevStart - 1 : prevStart + 1);
    else
        adjacent = curNext == (revA ? prevNext + 1 : prevNext - 1);
    if (!adjacent) return false;

    // In the same chord, the gap is the columns between the end of a and the start of b. Across
    // chords, it is what remains of a's region after a plus what precedes b in its region, each
    // floored at 0. For example, 20 and 50 give 70, which is over 60 and splits the row.
    if (isMapping && a.node != b.node && !aIsRef) {
        const bool flip1 = a.flip, flip2 = b.flip;
        // Mapping reads are expected not to lie in flipped regions here.
        SAFE_ASSERT(!flip1 && !flip2);
        int gap;
        if (a.node->getChordId() == b.node->getChordId()) {
            gap = b.node->getChordOffset() - a.node->getChordOffset() - a.node->getChordLength();
        } else {
            const ChordRegion& pr = chordRegList[a.regionIdx];
            const ChordRegion& cr = chordRegList[b.regionIdx];
            gap = std::max(0, pr.endCol - a.node->getChordEndOffset()) +
                  std::max(0, b.node->getChordOffset() - cr.startCol);
        }
        if (gap > 60) return false;
    }
    (void)cm;
    return true;
}

// Turns elements first..last into one section. startCol comes from the first element's leading
// edge and endCol from the last element's trailing edge, each clipped to its region. In modes 1
// and 2, leftExt and rightExt record how many region columns the read could still cover beyond
// those edges when it has more pieces in that direction.
void Alignment::_closeSection(ChordMatrix* cm, int first, int last) {
    const RowElem& ef = rowElems[first];
    const RowElem& el = rowElems[last];
    const ChordRegion& F = chordRegList[ef.regionIdx];
    const ChordRegion& L = chordRegList[el.regionIdx];
    ChordNodePtr nF = ef.node, nL = el.node;
    ElemSection s;
    s.firstElem = first;
    s.lastElem = last;
    s.flip = F.flip;
    s.leftExt = s.rightExt = 0;
    const bool extModes = alignMode == 1 || alignMode == 2;

    // In a flipped region the leading edge is the region's end column and the node's end offset,
    // because columns run in reverse chord order. For example, an unflipped region starting at 100
    // with the node at 104 is inside, and startCol moves 4 columns.
    int edge = s.flip ? F.endCol : F.startCol;
    int nodeEdge = s.flip ? nF->getChordEndOffset() : nF->getChordOffset();
    bool inside = s.flip ? nodeEdge < edge : edge < nodeEdge;
    if (extModes && !_hasAlignFlag(nF->getSeqId()) && inside) {
        // When the piece is reversed, its left side leads to later sequence positions, so a
        // following node counts. Otherwise the piece must not be the head of the sequence's node
        // list.
        const bool continues = _effReverse(ef) ? nF->getSeqNext() != nullptr : cm->getSeqList(nF->getSeqId()) != nF;
        if (continues) s.leftExt = std::abs(nodeEdge - edge);
    }
    s.startCol = regionStartCols[ef.regionIdx] + (inside ? std::abs(nodeEdge - edge) : 0);

    nodeEdge = L.flip ? nL->getChordOffset() : nL->getChordEndOffset();
    inside = L.flip ? L.startCol < nodeEdge : nodeEdge < L.endCol;
    // For flagged sequences, the right extension is withheld only in mapping mode. The left one is
    // withheld in either extension mode.
    if (!(isMapping && _hasAlignFlag(nL->getSeqId())) && extModes && inside) {
        const bool continues = !_effReverse(el) ? nL->getSeqNext() != nullptr : cm->getSeqList(nL->getSeqId()) != nL;
        if (continues) s.rightExt = L.flip ? nodeEdge - L.startCol : L.endCol - nodeEdge;
    }
    // For a flipped region, endCol is the region end less the larger of the node start and the
    // region start; for example, region [10,30) at column 0 with the node starting at 15 gives 15.
    // For an unflipped region, it is the smaller of the node end and the region end, less the
    // region start.
    s.endCol = L.flip ? regionStartCols[el.regionIdx] + L.endCol - std::max(nodeEdge, L.startCol)
                      : regionStartCols[el.regionIdx] + std::min(L.endCol, nodeEdge) - L.startCol;
    elemSections.push_back(s);
}

// Column characters of every region; the second pass also sets the
// consensus character from the chord's space flags.
void Alignment::_columnChars(ChordMatrix* cm, bool second) {
    ChordCache* cache = cm->getChordCache();
    for (size_t i = 0; i < chordRegList.size(); i++) {
        const ChordRegion& r = chordRegList[i];
        // Without targets, every column counts as in target and in extended target.
        const bool ext = !hasTargets || r.inExtTarget;
        const bool tgt = !hasTargets || r.inTarget;
        const int t = regionStartCols[i];
        if (r.chordId == -2) {
            for (int a = t; a < t + r.width(); a++) {
                cols[a].consBase = cols[a].chordBase = 'N';
                cols[a].inExtTarget = ext;
                cols[a].inTarget = tgt;
            }
            continue;
        }
        const Chord* chord = cache->getChord(r.chordId);
        const bool countsInvert = chord->isAssembly && chord->hasCounters();
        for (int l = r.startCol; l < r.endCol; l++) {
            // a is the alignment column of chord column l. Flipped regions map l in reverse and
            // complement its base; for example, region [10,20) starting at column 5 puts l = 10 at
            // column 14.
            const int a = r.flip ? t + r.endCol - l - 1 : t + l - r.startCol;
            char ch = chord->getColChar(l);
            if (r.flip) ch = revcompChar(ch);
            AlignColumn& c = cols[a];
            c.chordBase = ch;
            c.inExtTarget = ext;
            c.inTarget = tgt;
            if (!second) continue;
            bool space = chord->spaces_test(l);
            // A column most of whose nodes differ reads its flag the other way.
            if (countsInvert && 2 * chord->getColDiffCount(l) > chord->getColDepthCount(l)) space = !space;
            c.consBase = space ? '-' : ch;
            c.consScore = 0;
        }
    }
}

// Keeps section 0 and, over any column, at most `cap` further sections.
void Alignment::_limitDepth(int cap) {
    // ends holds, in sorted order, the end columns of kept sections that are still open. Sections
    // are visited in row order, and an end at or before the current start frees its slot. For
    // example, with cap 1 and sections [0,10), [2,5), [6,9): [0,10) is row 0 and is not counted,
    // [2,5) takes the slot, and [6,9) gets it back once 5 <= 6.
    std::vector<int> ends;
    std::vector<ElemSection> kept;
    kept.reserve(elemSections.size());
    for (size_t i = 0; i < elemSections.size(); i++) {
        const ElemSection& s = elemSections[i];
        if (i == 0) {
            kept.push_back(s);
            continue;
        }
        while (!ends.empty() && ends.front() <= s.startCol) {
            ends.erase(ends.begin());
            cap++;
        }
        if (cap == 0) continue;
        cap--;
        ends.insert(std::lower_bound(ends.begin(), ends.end(), s.endCol), s.endCol);
        kept.push_back(s);
    }
    elemSections.swap(kept);
}

// Fills row i from the first element of section i. References are loaded plainly, and reads are
// loaded with extra getSequence options when alignMode is not zero. numDiffs comes from the chord
// matrix for reads only. seqStart and seqEnd stay -2 until setRowInfoPart2 finds the row's bases.
void Alignment::setInitRows(ChordMatrix* cm, bool loadSeqs) {
    for (size_t i = 0; i < elemSections.size(); i++) {
        const ElemSection& s = elemSections[i];
        const RowElem& e = rowElems[s.firstElem];
        if (e.node == nullptr) continue;
        const int seqId = e.node->getSeqId();
        AlignRow& r = rows[i];
        r.unused = -2;
        r.isRef = _isRefSeq(seqId);
        r.seq = nullptr;
        if (loadSeqs) {
            r.seq = r.isRef ? seqCache->getSequence(seqId, false, false, false, false)
                            : seqCache->getSequence(seqId, true, alignMode != 0, alignMode != 0, false);
        }
        r.seqId = seqId;
        r.dupIdx = -2;
        r.dupCount = 0;
        r.startCol = s.startCol;
        r.endCol = s.endCol;
        r.leftExt = s.leftExt;
        r.rightExt = s.rightExt;
        r.seqStart = r.seqEnd = -2;
        r.isReverse = _effReverse(e) ? 1 : 0;
        r.numDiffs = r.isRef ? 0 : cm->getSeqNumDiff(seqId);
        r.hasN = false;
        // A flowgram counts only when both the flow index and the flowgram are non-empty.
        r.hasFlowgram = loadSeqs && !r.isRef && r.seq && !r.seq->flowIndex.empty() && !r.seq->flowgram.empty();
        r.hasQuality = loadSeqs && !r.isRef && r.seq && r.seq->numQualityScores > 0;
    }
}

// Marks every cell of a row's initial range as a gap at position 0 before the final layout
// overwrites it, and counts column depth. firstRow and lastRowEnd bound the non-reference rows
// over each column; for example, reads in rows 2 and 5 give 2 and 6.
void Alignment::setInitCells() {
    for (int i = 0; i < numRows; i++) {
        const AlignRow& r = rows[i];
        for (int c = r.startCol; c < r.endCol; c++) {
            AlignCell& cell = cells[i][c];
            cell.base = '-';
            cell.seqPos = 0;
            if (alignMode >= 1 && alignMode <= 3) {
                cell.qual = 0;
                // Only the low bit of expQual survives; the mode's other per-cell fields start at
                // 0.
                cell.expQual &= 1;
                cell.flowIdx = 0;
                cell.signal = 0;
                cell.cafieScore = 0;
            }
            cols[c].depth++;
            if (!r.isRef) {
                if (cols[c].firstRow == -2) cols[c].firstRow = i;
                cols[c].lastRowEnd = i + 1;
            }
        }
    }
}

// Lays one node's bases into rowBuf.
void Alignment::_layNode(ChordMatrix* cm, const RowElem& e, ElemSection& s, int width) {
    // w..C is the region's chord range, and t is its first alignment column. Each non-gap chord
    // character moves spos one step in the read's effective direction. Characters outside the
    // region move it too, so positions stay in step with the read.
    const ChordRegion& region = chordRegList[e.regionIdx];
    const int w = region.startCol, C = region.endCol, t = regionStartCols[e.regionIdx];
    const bool flip = region.flip;
    ChordNodePtr n = e.node;
    const Chord* chord = cm->getChordCache()->getChord(n->getChordId());
    nodeSeqBuf.clear();
    chord->getNodeSequence(n, nodeSeqBuf, true);
    const int dir = _effReverse(e) ? -1 : 1;
    const int nodeStep = n->getSeqStrand() == 0 ? 1 : -1;
    // In a flipped region the bases are laid from the node's last chord column backwards, so spos
    // starts at the other end of the piece. For example, start 100 and length 10 on strand 0 give
    // 109.
    int spos = flip ? n->getSeqStart() + nodeStep * (n->getSeqLength() - 1) : n->getSeqStart();
    SAFE_ASSERT(spos >= n->getSeqAbsStart() && spos <= n->getSeqAbsEnd());
    const int off = n->getChordOffset(), len = n->getChordLength();
    for (int j = 0; j < len; j++) {
        const int l = flip ? off + len - 1 - j : off + j;
        char ch = nodeSeqBuf[l - off];
        // Only chord columns inside the region are written. For example, an unflipped region with
        // w = 10 and t = 0 puts l = 12 at column 2.
        if (w <= l && l < C) {
            if (flip) ch = revcompChar(ch);
            AlignCell& cell = rowBuf[flip ? C + t - l - 1 : l + t - w];
            cell.base = ch;
            cell.seqPos = spos;
        }
        if (ch != '-') spos += dir;
    }
    if (!flip) return;

    // Gaps inside homopolymers go to the right end of the run, as they do in
    // unflipped regions. N..E are the piece's first and last alignment
    // columns: a flipped region's columns run in reverse chord order, so the
    // piece's chord range is mirrored within the region. (Taken in unflipped
    // order, as t + max(0, off - w) .. t + min(off + len, C) - w - 1, the
    // range is right only for a piece that spans the whole region; any other
    // piece would keep its gaps where the flip put them.)
    const int N = t + C - std::min(off + len, C);
    const int E = t + C - std::max(off, w) - 1;
    int P = N;
    // P walks left from N while the column characters repeat N's. Cells of that run before the
    // section's start become gaps that carry N's position.
    while (P > 0 && cols[P - 1].chordBase == cols[N].chordBase) {
        if (s.startCol >= P) {
            rowBuf[P - 1].base = '-';
            rowBuf[P - 1].seqPos = rowBuf[N].seqPos;
        }
        P--;
    }
    // When the section ends right after E, m counts the gaps in the run of E's character to its
    // left. Once those gaps shift right, the section's end is pulled in by that many.
    int m = 0;
    if (s.endCol == E + 1) {
        for (int x = E - 1; x >= 0 && cols[x].chordBase == cols[E].chordBase; x--)
            if (rowBuf[x].base == '-') m++;
    }
    // Each pass swaps a gap or blank with a matching run base to its right, until a pass changes
    // nothing. Gaps drift to the right end of the run, and each moved gap takes the position one
    // step beyond the base it passed.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int S = std::max(P, 1); S < width && S <= E; S++) {
            const char before = rowBuf[S - 1].base;
            if ((before == '-' || before == ' ') && rowBuf[S].base == cols[S].chordBase &&
                cols[S].chordBase == cols[S - 1].chordBase) {
                std::swap(rowBuf[S - 1], rowBuf[S]);
                rowBuf[S].seqPos = rowBuf[S - 1].seqPos + dir;
                swapped = true;
            }
        }
    }
    // The section widens left to P when the run reached past its start.
    if (P < s.startCol) s.startCol = P;
    s.endCol -= m;
}

// Lays each section's nodes into rowBuf and tightens the section to its first and last non-gap
// cell. Blanks inside the range become gaps at position 0. Trial calls (final false) change only
// section bounds, and return false without doing anything when no section is flipped. Final calls
// copy the bounds and cells into rows. Returns true whenever the layout ran.
bool Alignment::setRowInfo(ChordMatrix* cm, int width, bool final) {
    if (!final) {
        bool anyFlip = false;
        for (const ElemSection& s : elemSections) anyFlip = anyFlip || s.flip;
        if (!anyFlip) return false;
    }
    const AlignCell blank = blankCell();
    rowBuf.assign((size_t)width, blank);
    const int count = final ? numRows : (int)elemSections.size();
    for (int i = 0; i < count; i++) {
        ElemSection& s = elemSections[i];
        std::fill(rowBuf.begin(), rowBuf.end(), blank);
        for (int k = s.firstElem; k <= s.lastElem; k++) _layNode(cm, rowElems[k], s, width);

        int firstBase = -1, lastBase = -1;
        for (int c = std::max(0, s.startCol); c < std::min(width, s.endCol); c++) {
            AlignCell& cell = rowBuf[c];
            if (cell.base == ' ') {
                cell.base = '-';
                cell.seqPos = 0;
            }
            if (cell.base != '-') {
                if (firstBase < 0) firstBase = c;
                lastBase = c;
            }
        }
        if (firstBase >= 0) {
            s.startCol = firstBase;
            // The end only shrinks. For example, bases in 3..7 with endCol 10 give [3,8). A
            // section with no base keeps its bounds.
            if (lastBase + 1 < s.endCol) s.endCol = lastBase + 1;
        }
        if (final) {
            AlignRow& r = rows[i];
            r.startCol = s.startCol;
            r.endCol = s.endCol;
            for (int c = s.startCol; c < s.endCol; c++) cells[i][c] = rowBuf[c];
        }
    }
    return true;
}

// Recounts depth and base counts over the narrowed rows, and sets hasN and the first and last read
// positions. For read cells in modes 1 to 3, it sets the low qual bit, the flow index and the
// signal, taken from the flowgram or as 100 per nmer base. In mode 2, reads with qualities take
// raw scores.
void Alignment::setRowInfoPart2(bool loadSeqs) {
    for (int c = 0; c < numCols; c++) {
        cols[c].depth = 0;
        memset(cols[c].baseCounts, 0, sizeof cols[c].baseCounts);
    }
    for (int i = 0; i < numRows; i++) {
        AlignRow& r = rows[i];
        r.hasN = false;
        std::pair<int, int> ends(0, 0);
        if (loadSeqs && !r.isRef && r.seq) ends = r.seq->getEndNmerBases();
        r.seqStart = r.seqEnd = -2;
        for (int c = r.startCol; c < r.endCol; c++) {
            AlignCell& cell = cells[i][c];
            cols[c].depth++;
            cols[c].baseCounts[SeqUtil::charToThreeBits(cell.base)]++;
            if (cell.base == '-') continue;
            if (cell.base == 'N') r.hasN = true;
            if (r.seqStart == -2) r.seqStart = cell.seqPos;
            r.seqEnd = cell.seqPos;
            if (r.isRef) continue;
            if (loadSeqs && r.seq) {
                Sequence* seq = r.seq;
                if (alignMode >= 1 && alignMode <= 3) {
                    // For example, with ends (5,50), positions 6..49 are inside, while 5 and 50
                    // get the low bit set.
                    const bool outside = !(ends.first < cell.seqPos && cell.seqPos < ends.second);
                    cell.qual = (uint8_t)((cell.qual & ~1) | (outside ? 1 : 0));
                    if (r.hasFlowgram) {
                        // flowIndex is reached through the trimmed start. For example, seqPos 1
                        // with trimStart 10 reads flowIndex[10]. An index out of range gives
                        // flowIdx 0.
                        const int idx = cell.seqPos + seq->trimStart - 1;
                        cell.flowIdx = idx >= 0 && idx < (int)seq->flowIndex.size() ? seq->flowIndex[idx] : 0;
                        // flowIdx is one-based into flowgram, so x of -1 warns and asserts.
                        const int x = cell.flowIdx - 1;
                        const std::vector<uint16_t>& flowgram = seq->flowgram;  // the assertion text names it so
                        if (x < 0 || x >= (int)flowgram.size()) warn("Error reading read: %s\n", seq->accno.c_str());
                        SAFE_ASSERT(x >= 0 && x < (int)flowgram.size());
                        cell.signal = flowgram[x];
                    } else {
                        cell.flowIdx = seq->getNmerStartPos(cell.seqPos, r.isReverse);
                        cell.signal = (uint16_t)(100 * seq->getNmerSize(cell.seqPos));
                    }
                    if (alignMode == 2 && r.hasQuality) {
                        cell.setQuality(seq->getRawQualityScore(cell.seqPos + seq->trimStart));
                        continue;
                    }
                }
            }
            // Reference cells, cells of reads without a loaded sequence, and read cells given no
            // raw score all get 20 for quality and expected quality.
            cell.setQuality(20);
            cell.setExpQuality(20);
        }
    }
}

// Applies only in mode 2. Each gap run inside a row takes the quality of the bases next to it: the
// average of both when there are bases on each side, otherwise the single side's value. For
// example, 30 and 21 average to 25, which is stored as 24 with the low bit cleared. The loop runs
// one step past endCol to close a trailing run; a row with no base is left untouched.
void Alignment::setAvgQualityScore() {
    if (alignMode != 2) return;
    for (int i = 0; i < numRows; i++) {
        const AlignRow& r = rows[i];
        AlignCell* row = cells[i];
        int prevBase = -1;
        for (int c = r.startCol; c <= r.endCol; c++) {
            const bool isBase = c < r.endCol && row[c].base != '-';
            if (c < r.endCol && !isBase) continue;
            // A gap run lies between prevBase and c.
            const int from = prevBase + 1 > r.startCol ? prevBase + 1 : r.startCol;
            if (from < c && (prevBase >= 0 || isBase)) {
                int q, e;
                if (prevBase >= 0 && isBase) {
                    q = (row[prevBase].qual + row[c].qual) / 2;
                    e = (row[prevBase].expQual + row[c].expQual) / 2;
                } else if (isBase) {
                    q = row[c].qual;
                    e = row[c].expQual;
                } else {
                    q = row[prevBase].qual;
                    e = row[prevBase].expQual;
                }
                for (int g = from; g < c; g++) {
                    row[g].qual = (uint8_t)(q & ~1);
                    row[g].expQual = (uint8_t)(e & ~1);
                }
            }
            if (isBase) prevBase = c;
        }
    }
}

// Walks each row from right to left, so every cell with seqPos 0 takes the position of the next
// base to its right. Trailing gaps take one step past seqEnd in the read's direction; for example,
// seqEnd 80 on a forward row gives 81.
void Alignment::setRowFillSeqPos() {
    for (int i = 0; i < numRows; i++) {
        const AlignRow& r = rows[i];
        int next = r.isReverse ? r.seqEnd - 1 : r.seqEnd + 1;
        for (int c = r.endCol - 1; c >= r.startCol; c--) {
            AlignCell& cell = cells[i][c];
            if (cell.seqPos != 0)
                next = cell.seqPos;
            else
                cell.seqPos = next;
        }
    }
}

// Builds the one-row alignment of a single reference. Each region's chord must hold exactly one
// node of that reference, and each region must continue the sequence positions of the one before
// it. Cells copy the chord characters with consecutive positions, and columns get depth 1 and a
// '-' consensus. None of set's section, depth cap, quality or duplicate steps run here.
void Alignment::fastset(ChordMatrix* cm, const std::vector<ChordRegion>& regions) {
    seqCache = cm->getSeqCache();
    Context* ctx = cm->getContext();
    isMapping = ctx && ctx->isMapping();
    hasTargets = annotatorHasTargets(seqCache);
    alignMode = 0;
    ChordCache* cache = cm->getChordCache();
    SAFE_ASSERT(!regions.empty());
    ChordNodePtr cn = cache->getChord(regions[0].chordId)->getNodeList();
    SAFE_ASSERT(cn != __null);
    const int seqId = cn->getSeqId();
    SAFE_ASSERT(seqCache->isRefSeq(seqId) && cn->getChordNext() == __null);

    chordRegList = regions;
    regionStartCols.clear();
    totalAlignLen = 0;
    for (const ChordRegion& r : chordRegList) {
        regionStartCols.push_back(totalAlignLen);
        totalAlignLen += r.width();
    }
    allocMatrix(1, totalAlignLen);
    allocTrueCells(1, totalAlignLen);
    cells[0] = trueCells[0];
    numRows = 1;
    numCols = totalAlignLen;

    AlignRow& r = rows[0];
    memset(&r, 0, sizeof r);
    r.unused = -2;
    r.seq = nullptr;
    r.seqId = seqId;
    r.isRef = true;
    r.startCol = 0;
    r.endCol = totalAlignLen;
    r.seqStart = r.seqEnd = -2;
    r.dupIdx = -2;

    const AlignCell blank = blankCell();
    int col = 0;
    // Positions start at the node's sequence start plus the first region's start column. For
    // example, 1000 + 25 gives 1025.
    int spos = cn->getSeqStart() + chordRegList[0].startCol;
    r.seqStart = spos;
    for (size_t regNum = 0; regNum < chordRegList.size(); regNum++) {
        const ChordRegion& region = chordRegList[regNum];
        const Chord* chord = cache->getChord(region.chordId);
        cn = chord->getNodeList();
        SAFE_ASSERT(cn != __null);
        SAFE_ASSERT(cn->getChordNext() == __null);
        SAFE_ASSERT(cn->getSeqStart() + chordRegList[regNum].startCol == spos);
        const bool ext = !hasTargets || region.inExtTarget;
        const bool tgt = !hasTargets || region.inTarget;
        for (int l = region.startCol; l < region.endCol; l++, col++, spos++) {
            const char ch = chord->getColChar(l);
            AlignCell& cell = cells[0][col];
            cell = blank;
            cell.base = ch;
            cell.seqPos = spos;
            r.seqEnd = spos;
            AlignColumn& c = cols[col];
            _initColumn(c);
            c.chordBase = ch;
            c.consBase = '-';
            c.depth = 1;
            c.inExtTarget = ext;
            c.inTarget = tgt;
        }
    }
    // Positions are consecutive, so the last one is seqStart + totalAlignLen - 1.
    SAFE_ASSERT(r.seqEnd - r.seqStart + 1 == totalAlignLen);
    SAFE_ASSERT(col == totalAlignLen);
}

// Appends each region whose columns overlap [startCol, endCol) to out, which is not cleared first.
// For example, regions at [0,10) and [10,15) queried with 8..12 are both added.
void Alignment::getChordRegionList(int startCol, int endCol, std::vector<ChordRegion>& out) const {
    for (size_t i = 0; i < chordRegList.size(); i++) {
        const int start = regionStartCols[i];
        const int end = start + chordRegList[i].width();
        if (start < endCol && startCol < end) out.push_back(chordRegList[i]);
    }
}
