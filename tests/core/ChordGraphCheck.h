// Whole-graph checks for chord edits: every chain ascends, edges are exactly
// the joining pairs, counters equal a recount, every node lies inside its
// chord. checkGraph returns the first fault found, "" for none; dumpGraph
// writes what a caller can see of the graph, for before/after comparisons.
#pragma once

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ChordMatrix.h"

namespace graphcheck {

// A forward node (strand 0) leaves its chord at end 1 and enters at end 0; a reverse node does the
// opposite. Two nodes whose leaving and entering ends are the same do not form a join.
inline ChordEnd leavingEnd(ChordNodePtr cn) { return ChordEnd(cn->getChordId(), cn->getSeqStrand() == 0 ? 1 : 0); }
inline ChordEnd enteringEnd(ChordNodePtr cn) { return ChordEnd(cn->getChordId(), cn->getSeqStrand() == 0 ? 0 : 1); }

// Walks the chord's node list and stops at the first fault. Each node's handle goes into `seen`,
// which is shared across chords, so a node listed twice in the same chord or in two chords is
// reported. Column depths, per-column difference counts, and a (column, character) tally are
// rebuilt and compared with the chord's counters only when it has them. The function returns ""
// when nothing is wrong.
inline std::string checkChord(const ChordMatrix& m, const Chord* c, int id, std::set<uint32_t>& seen) {
    std::ostringstream err;
    if (c->getId() != id) err << "chord " << id << " carries id " << c->getId();
    const int len = c->getLength();
    std::vector<int> depth(len, 0), diffs(len, 0);
    std::map<std::pair<int, char>, int> logged, recount;
    int n = 0;
    for (ChordNodePtr cn = c->getNodeList(); cn != nullptr && err.str().empty(); cn = cn->getChordNext()) {
        n++;
        if (!seen.insert(cn.getValue()).second) err << "node listed twice in chord " << id;
        if (cn->getChordId() != id) err << "node of chord " << id << " has chordId " << cn->getChordId();
        const int o = cn->getChordOffset(), e = cn->getChordEndOffset();
        // The bounds are checked before anything indexes `depth`, and the loop breaks on a fault
        // here.
        if (o < 0 || e > len || cn->getChordLength() == 0)
            err << "node " << o << ".." << e << " outside chord " << id << " of " << len;
        if (!err.str().empty()) break;
        // Space columns inside the node are counted, and the node's columns minus those gaps must
        // equal its sequence length.
        int gaps = 0;
        for (ChordCNSpaceIter it(c, cn); !it.atEnd(); ++it) gaps++;
        if (cn->getChordLength() - gaps != cn->getSeqLength())
            err << "node of seq " << cn->getSeqId() << " in chord " << id << " has " << cn->getChordLength() - gaps
                << " bases for " << cn->getSeqLength() << " positions";
        for (int k = o; k < e; k++) depth[k]++;
        // Each difference value encodes a column offset within the node and a character. It must
        // fall inside the node and differ from the consensus at that column.
        for (int k = 0; k < cn->getNumDiffs(); k++) {
            const unsigned v = cn->getDiffVal(k);
            const int col = o + ChordNode::diffOffset(v);
            const char x = ChordNode::diffChar(v);
            if (col >= e) err << "difference beyond node in chord " << id;
            if (x == c->getConsChar(col)) err << "difference equal to column " << col << " in chord " << id;
            if (!err.str().empty()) break;
            diffs[col]++;
            // Only base differences that also differ from the column character count toward the
            // expected log; gaps are left out.
            if (x != '-' && x != c->getColChar(col)) recount[std::make_pair(col, x)]++;
        }
    }
    if (!err.str().empty()) return err.str();
    if (n != c->getNumNodes()) err << "chord " << id << " counts " << c->getNumNodes() << " nodes, holds " << n;
    if (c->hasCounters()) {
        for (int k = 0; k < len && err.str().empty(); k++)
            if (c->getColDepthCount(k) != depth[k] || c->getColDiffCount(k) != diffs[k])
                err << "chord " << id << " column " << k << " counters " << c->getColDepthCount(k) << "/"
                    << c->getColDiffCount(k) << ", recount " << depth[k] << "/" << diffs[k];
        // Log entries for the same (column, character) are summed, and sums of zero are dropped,
        // so only net counts are compared with the recount.
        for (Chord::DiffCntPtr d = c->getDiffCnts(); d != nullptr; d = d->next) logged[std::make_pair((int)d->col, d->ch)] += d->cnt;
        for (auto it = logged.begin(); it != logged.end();)
            it = it->second == 0 ? logged.erase(it) : ++it;
        if (err.str().empty() && logged != recount) err << "chord " << id << " difference log differs from a recount";
    }
    // A matrix that does not keep edges may not hold edges on any chord.
    if (!m.keepsEdges() && (c->getNumEdges(0) || c->getNumEdges(1))) err << "edges in a mapping project";
    // A tag naming this chord must satisfy 0 <= start <= end <= length.
    for (TagChordNode* t = c->getTagList(); t; t = t->next)
        if (t->chordId == id && !(0 <= t->tagStart && t->tagStart <= t->tagEnd && t->tagEnd <= len))
            err << "tag " << t->tagStart << ".." << t->tagEnd << " outside chord " << id;
    return err.str();
}

// First checks every chord present in the cache, gathering all node handles and summing the pairs
// on each edge as listed at each end. Then each sequence chain is walked: every node must belong
// to that sequence, lie in some chord, and start after the previous node ends. A join (edges kept,
// positions adjacent, ends differing) must point at the previous node on an edge with those two
// ends in either order. Any other node must have no edge node.
inline std::string checkGraph(const ChordMatrix& m) {
    std::ostringstream err;
    ChordCache* cache = m.getChordCache();
    std::set<uint32_t> inChords;
    int edgePairs = 0;
    for (int id = 0; id < cache->getNumChords(); id++) {
        const Chord* c = cache->getChord(id);
        if (!c) continue;
        std::string e = checkChord(m, c, id, inChords);
        if (!e.empty()) return e;
        for (int end = 0; end < 2; end++)
            for (int k = 0; k < c->getNumEdges(end); k++) edgePairs += c->getEdge(end, k)->getNumNodes();
    }
    size_t chained = 0;
    int joins = 0;
    for (int seqId = 0; seqId < m.getSeqListSize(); seqId++) {
        ChordNodePtr prev;
        for (ChordNodePtr cn = m.getSeqList(seqId); cn != nullptr; prev = cn, cn = cn->getSeqNext()) {
            chained++;
            if (cn->getSeqId() != seqId) err << "node of seq " << cn->getSeqId() << " on chain " << seqId;
            if (!inChords.count(cn.getValue())) err << "chain " << seqId << " holds a node in no chord";
            // For example, a previous node ending at 10 followed by one starting at 10 does not
            // ascend. One starting at 11 ascends and, with differing ends, is a join.
            if (prev != nullptr && prev->getSeqAbsEnd() >= cn->getSeqAbsStart())
                err << "chain " << seqId << " does not ascend at " << cn->getSeqAbsStart();
            const bool joining = m.keepsEdges() && prev != nullptr && prev->getSeqAbsEnd() + 1 == cn->getSeqAbsStart() &&
                                 leavingEnd(prev) != enteringEnd(cn);
            if (joining) {
                joins++;
                ChordEdgeNodePtr en = cn->getEdgeNode();
                if (en == nullptr) {
                    err << "chain " << seqId << " join at " << cn->getSeqAbsStart() << " has no edge";
                } else {
                    ChordEdgePtr edge = en->getEdge();
                    const ChordEnd a = leavingEnd(prev), b = enteringEnd(cn);
                    if (en->getPreviousChordNode() != prev ||
                        !((edge->getEnd(0) == a && edge->getEnd(1) == b) || (edge->getEnd(0) == b && edge->getEnd(1) == a)))
                        err << "chain " << seqId << " join at " << cn->getSeqAbsStart() << " on the wrong edge";
                }
            } else if (cn->getEdgeNode() != nullptr) {
                err << "chain " << seqId << " has an edge where nothing joins at " << cn->getSeqAbsStart();
            }
            if (!err.str().empty()) return err.str();
        }
    }
    // Every chained node was already found in `inChords`, so a chain count below the set size
    // means some chord node is on no chain.
    if (chained != inChords.size()) err << inChords.size() - chained << " nodes in chords but on no chain";
    // Every edge sits on the lists of both its ends.
    if (err.str().empty() && edgePairs != 2 * joins) err << "edges hold " << edgePairs / 2 << " pairs for " << joins << " joins";
    return err.str();
}

// Chords (columns with spaces in lower case, length, mark, nodes in list
// order, tags) and chains, as text.
inline std::string dumpGraph(const ChordMatrix& m) {
    // Node handles are printed too, so comparing two dumps also notices a node replaced by a new
    // one at the same place. The "marked" word shows `needsRealign`.
    std::ostringstream out;
    ChordCache* cache = m.getChordCache();
    for (int id = 0; id < cache->getNumChords(); id++) {
        const Chord* c = cache->getChord(id);
        if (!c) continue;
        out << "chord " << id << (c->needsRealign ? " marked " : " ") << c->getLength() << " ";
        for (int k = 0; k < c->getLength(); k++)
            out << (c->spaces_test(k) ? (char)tolower(c->getColChar(k)) : c->getColChar(k));
        out << "\n";
        for (ChordNodePtr cn = c->getNodeList(); cn != nullptr; cn = cn->getChordNext()) {
            out << "  node " << cn.getValue() << " seq " << cn->getSeqId() << " " << cn->getSeqStart() << ".."
                << cn->getSeqEnd() << " at " << cn->getChordOffset() << "+" << cn->getChordLength() << " diffs";
            for (int k = 0; k < cn->getNumDiffs(); k++) out << " " << cn->getDiffVal(k);
            out << "\n";
        }
        for (TagChordNode* t = c->getTagList(); t; t = t->next)
            out << "  tag " << t->chordId << " " << t->tagStart << ".." << t->tagEnd << "/" << t->tagStrand << "\n";
        out << "  edges " << c->getNumEdges(0) << " " << c->getNumEdges(1) << "\n";
    }
    // Each chain is listed as the handles of its nodes in sequence order.
    for (int seqId = 0; seqId < m.getSeqListSize(); seqId++) {
        out << "chain " << seqId << ":";
        for (ChordNodePtr cn = m.getSeqList(seqId); cn != nullptr; cn = cn->getSeqNext()) out << " " << cn.getValue();
        out << "\n";
    }
    return out.str();
}

}  // namespace graphcheck
