// Text dumps of chords, sequence chains and the edge neighbourhood.
#include "ChordPrint.h"

#include <map>
#include <utility>
#include <vector>

#include "Alignment.h"
#include "Chord.h"
#include "ChordCache.h"
#include "ChordMatrix.h"
#include "Failure.h"
#include "SeqCache.h"
#include "SeqUtil.h"
#include "stringbuffer.h"
#include "threadstatic.h"

namespace {

threadstatic<Alignment> alignbuf;

// 'F' for strand 0 and 'R' otherwise.
char strandLetter(ChordNodePtr cn) { return cn->getSeqStrand() == 0 ? 'F' : 'R'; }

// The node's sequence range in column order: a reverse node runs from its
// high to its low position.
int lastPos(ChordNodePtr cn) {
    // Inclusive last position. Example: start 100 and length 5 give 104 forward and 96 reverse.
    return cn->getSeqStrand() == 0 ? cn->getSeqStart() + cn->getSeqLength() - 1
                                   : cn->getSeqStart() - cn->getSeqLength() + 1;
}

// End 1 prints as 3' and any other value as 5'.
const char* endName(int end) { return end == 1 ? "3'" : "5'"; }

bool isAssembly(ChordMatrix* matrix) { return matrix->isAssemblyProject(); }

void printEndEdges(Chord* chord, int end, FILE* out) {
    // Each edge prints as other chord, its end, and the edge's positions at this end.
    fputs(end == 0 ? "       5' Edges:  " : "       3' Edges:  ", out);
    const ChordEnd here(chord->getId(), end);
    for (int i = 0; i < chord->getNumEdges(end); i++) {
        ChordEdgePtr edge = chord->getEdge(end, i);
        if (i > 0) fputs(",  ", out);
        const ChordEnd other = edge->getOtherEnd(here);
        fprintf(out, "%d-%s[", other.first, endName(other.second));
        edge->printEndPositions(here, out);
        fputs("]", out);
    }
    fputs("\n", out);
}

typedef std::pair<ChordEnd, ChordEnd> Flow;

// How the sequences that pass through the chord enter and leave it.
void countFlows(ChordMatrix* matrix, Chord* chord, std::map<Flow, int>& flows) {
    // A node counts only if it has both a previous and a next node in its sequence: the first node
    // of a sequence chain and nodes without a successor are skipped.
    for (ChordNodePtr cn = chord->getNodeList(); cn != nullptr; cn = cn->getChordNext()) {
        ChordNodePtr next = cn->getSeqNext();
        if (next == nullptr || matrix->getSeqList(cn->getSeqId()) == cn) continue;
        ChordNodePtr prev = matrix->getPreviousNode(cn);
        if (prev == nullptr) continue;
        // A forward previous node is left through its 3' end and a reverse one through its 5' end.
        // The next node's end is chosen the opposite way.
        ChordEnd entering(prev->getChordId(), prev->getSeqStrand() == 0 ? 1 : 0);
        ChordEnd leaving(next->getChordId(), next->getSeqStrand() == 1 ? 1 : 0);
        // A reverse node runs through the chord backwards, so its entry and exit are swapped to
        // keep flows in the chord's own direction.
        if (cn->getSeqStrand() == 1) std::swap(entering, leaving);
        flows[Flow(entering, leaving)]++;
    }
}

void printNodeLine(const Chord* chord, ChordNodePtr cn, FILE* out, bool withSpaces) {
    fprintf(out, "   %d..%d:   Seq %d, %c:%d..%d", cn->getChordOffset(), cn->getChordEndOffset(), cn->getSeqId(),
            strandLetter(cn), cn->getSeqStart(), lastPos(cn));
    std::vector<int> list;
    // With withSpaces the node's difference offsets are listed. Otherwise the chord columns of its
    // gaps are listed. Both use the label "spaces", and an empty list prints nothing.
    if (withSpaces) {
        for (int k = 0; k < cn->getNumDiffs(); k++) list.push_back(ChordNode::diffOffset(cn->getDiffVal(k)));
    } else {
        for (ChordCNSpaceIter it(chord, cn); !it.atEnd(); ++it) list.push_back(it.getCol());
    }
    for (size_t k = 0; k < list.size(); k++) fprintf(out, k == 0 ? "     spaces:  %d" : ", %d", list[k]);
    fputs("\n", out);
}

// Each edge at the given end yields one entry per edge on the neighbour's far end. A neighbour
// with no far edges yields one entry with farChord INTNULL.
void collectEdgeInfo(ChordMatrix* matrix, Chord* chord, int end, std::vector<EdgeInfo>& out) {
    ChordCache* cache = matrix->getChordCache();
    const ChordEnd here(chord->getId(), end);
    for (int i = 0; i < chord->getNumEdges(end); i++) {
        ChordEdgePtr edge = chord->getEdge(end, i);
        const ChordEnd near = edge->getOtherEnd(here);
        const Chord* neighbour = cache->getChord(near.first);
        // info is reset for each near edge but shared by its far rows, which repeat the near
        // fields.
        EdgeInfo info = EdgeInfo();
        info.nearCount = edge->getNumNodes();
        info.nearChord = near.first;
        info.nearEnd = near.second;
        info.nearLength = neighbour->getLength();
        const ChordEnd opposite(near.first, 1 - near.second);
        if (neighbour->getNumEdges(opposite.second) == 0) {
            info.farChord = INTNULL;
            out.push_back(info);
            continue;
        }
        for (int j = 0; j < neighbour->getNumEdges(opposite.second); j++) {
            ChordEdgePtr farEdge = neighbour->getEdge(opposite.second, j);
            const ChordEnd far = farEdge->getOtherEnd(opposite);
            info.farCount = farEdge->getNumNodes();
            info.farChord = far.first;
            info.farEnd = far.second;
            info.farLength = cache->getChord(far.first)->getLength();
            out.push_back(info);
        }
    }
}

}  // namespace

void printSeqOneLine(const char* prefix, ChordMatrix* matrix, int seqId, FILE* out, bool withDiffs) {
    if (!out) return;
    ChordNodePtr head = matrix->getSeqList(seqId);
    SeqCache* store = matrix->getSeqCache();
    const char* name = store->getAccno(seqId);
    // Reference sequences print under the new name from renameTable when one is there.
    if (store->isRefSeq(seqId)) {
        auto it = store->renameTable.find(name);
        if (it != store->renameTable.end()) name = it->second.newAccno.c_str();
    }
    fprintf(out, "   %s %s [%d] (%dbp):   ", prefix, name, seqId, (int)store->scmList.at(seqId).length);
    for (ChordNodePtr cn = head; cn != nullptr; cn = cn->getSeqNext()) {
        fputs("   ", out);
        // The node's chord span prints inclusive, and difference columns print as chord columns,
        // not node offsets.
        fprintf(out, "%c:%d..%d->%d:%d..%d   ", strandLetter(cn), cn->getSeqStart(), lastPos(cn), cn->getChordId(),
                cn->getChordOffset(), cn->getChordEndOffset() - 1);
        if (withDiffs) {
            fputs(" [", out);
            for (int k = 0; k < cn->getNumDiffs(); k++) {
                const unsigned v = cn->getDiffVal(k);
                fprintf(out, k == 0 ? "%d/%c" : ",%d/%c", cn->getChordOffset() + ChordNode::diffOffset(v),
                        ChordNode::diffChar(v));
            }
            fputs("]", out);
        }
    }
    fputs("\n", out);
    fflush(out);
}

void printChord(ChordMatrix* matrix, Chord* chord, FILE* out, bool withSpaces, bool noNodes, bool withEdges) {
    if (!out || !chord) return;
    fprintf(out, "Chord %d  (%d):", chord->getId(), chord->getLength());
    if (chord->getContigId() != INTNULL) fprintf(out, "   contig%05d", chord->getContigId());
    if (withSpaces && chord->getNumSpaces() != 0) {
        bool first = true;
        // The space scan stops at MAX_CHORD_LEN even for a longer chord.
        for (int c = 0; c < chord->getLength() && c < MAX_CHORD_LEN; c++) {
            if (!chord->spaces_test(c)) continue;
            fprintf(out, first ? "   spaces:  %d" : ", %d", c);
            first = false;
        }
    }
    fputs("\n", out);

    if (withEdges) {
        printEndEdges(chord, 0, out);
        printEndEdges(chord, 1, out);
        std::map<Flow, int> flows;
        // Flows are counted only when both ends have edges. The map prints them in key order, each
        // with its number of sequences.
        if (chord->getNumEdges(0) != 0 && chord->getNumEdges(1) != 0) countFlows(matrix, chord, flows);
        fputs("\n       Flows:  ", out);
        bool first = true;
        for (const auto& f : flows) {
            if (!first) fputs(";  ", out);
            first = false;
            fprintf(out, "%d-%s <-> %d-%s (%d)", f.first.first.first, endName(f.first.first.second),
                    f.first.second.first, endName(f.first.second.second), f.second);
        }
        fputs("\n", out);
    }

    if (!noNodes) {
        fputs("\n", out);
        for (ChordNodePtr cn = chord->getNodeList(); cn != nullptr; cn = cn->getChordNext())
            printNodeLine(chord, cn, out, withSpaces);
    }
    fflush(out);
}

void printChordSummary(ChordMatrix* matrix, Chord* chord, FILE* out, bool compact, std::string) {
    if (!out) return;
    if (!compact) fputs("\n", out);
    printChord(matrix, chord, out, true, true, isAssembly(matrix));
    // A compact summary or a null chord stops after the header.
    if (compact || !chord) {
        fflush(out);
        return;
    }
    fputs("\n", out);
    stringbuffer cons(128);
    chord->getConsensus(cons, 0, chord->getLength(), true, false);
    // Prints the consensus over the full length, with the reverse complement below it.
    stringbuffer rc(cons);
    SeqUtil::revcomplement(rc);
    fprintf(out, "Align: %s\n       %s\n", cons.c_str(), rc.c_str());
    fflush(out);
}

void printChordAndAlign(ChordMatrix* matrix, Chord* chord, FILE* out, bool withSpaces, bool loadSeqs, int startCol,
                        int endCol) {
    if (!out || !chord) return;
    // Each thread reuses one Alignment buffer across calls.
    Alignment& align = *alignbuf;
    fputs("\n", out);
    printChord(matrix, chord, out, withSpaces, true, isAssembly(matrix));
    fputs("\n", out);
    align.set(matrix, chord, loadSeqs, 0);
    align.print(out, startCol, endCol, 100, -2);
    fputs("\n", out);
    fflush(out);
}

void printAllChords(ChordMatrix* matrix, std::string path) {
    FILE* file = fopen(path.c_str(), "w");
    // A file that cannot be opened ends the run; chord ids with no chord are skipped.
    if (!file) die("Error:  Cannot write file:  %s\n", path.c_str());
    ChordCache* cache = matrix->getChordCache();
    const int numChords = cache->getNumChords();
    for (int id = 0; id < numChords; id++) {
        Chord* chord = cache->getChord(id);
        if (chord) printChordAndAlign(matrix, chord, file, false, false, -1, -1);
    }
    fclose(file);
}

void printEdges(ChordMatrix* matrix, Chord* chord, FILE* out) {
    if (!out) return;
    std::vector<EdgeInfo> left, right;
    collectEdgeInfo(matrix, chord, 0, left);
    collectEdgeInfo(matrix, chord, 1, right);
    // Each row prints two lines: ids with edge counts, then chord lengths in parentheses. Left
    // edges print far-to-near, right edges near-to-far, and the chord itself appears on the first
    // row only.
    for (size_t i = 0; i < left.size() || i < right.size(); i++) {
        const EdgeInfo* l = i < left.size() ? &left[i] : nullptr;
        const EdgeInfo* r = i < right.size() ? &right[i] : nullptr;
        if (l) {
            if (l->farChord == INTNULL)
                fputs("\t\t", out);
            else
                fprintf(out, "%d\t[%d]\t", l->farChord, l->farCount);
            fprintf(out, "%d\t[%d]\t", l->nearChord, l->nearCount);
        } else {
            fputs("\t\t\t\t", out);
        }
        if (i == 0)
            fprintf(out, "%d\t", chord->getId());
        else
            fputs("\t", out);
        if (r) {
            fprintf(out, "[%d]\t%d\t", r->nearCount, r->nearChord);
            if (r->farChord == INTNULL)
                fputs("\t\t", out);
            else
                fprintf(out, "[%d]\t%d\t", r->farCount, r->farChord);
        } else {
            fputs("\t\t", out);
        }
        fputs("\n", out);

        if (l) {
            if (l->farChord == INTNULL)
                fputs("\t\t", out);
            else
                fprintf(out, "(%d)\t\t", l->farLength);
            fprintf(out, "(%d)\t\t", l->nearLength);
        } else {
            fputs("\t\t\t\t", out);
        }
        if (i == 0)
            fprintf(out, "(%d)\t", chord->getLength());
        else
            fputs("\t", out);
        if (r) {
            fprintf(out, "\t(%d)\t", r->nearLength);
            if (r->farChord == INTNULL)
                fputs("\t\t", out);
            else
                fprintf(out, "\t(%d)\t", r->farLength);
        } else {
            fputs("\t\t\t\t", out);
        }
        fputs("\n", out);
    }
    fputs("\n", out);
}
