/*
 * Represents an edge between two chord ends as a circular doubly linked list of edge nodes, each
 * pairing a chord node with its successor along its sequence. A node is stored at the index of the
 * end it leaves by, and the later node of each pair points back to the edge node, which is how
 * insert, erase and find locate it. The extreme end columns are cached and recomputed lazily once
 * a change sets the dirty flag. One iteration cursor per edge is shared by getFirst, getNext and
 * the pair variants, so only one walk over an edge can be in progress at a time.
 */
#include "ChordEdge.h"

#include <vector>

ChordEdge::ChordEdge()
    : ends{ChordEnd(0, 0), ChordEnd(0, 0)},
      numNodes(0),
      endCols{INTNULL, INTNULL},
      endColCounts{0, 0},
      dirtyFlag(false),
      iterActive(false) {
    clear();
}

ChordEdge::~ChordEdge() {
    SAFE_ASSERT(numNodes == 0);
    clear();
}

void ChordEdge::clear() {
    ends[0].first = INTNULL;
    ends[1].first = INTNULL;
    endCols[0] = endCols[1] = INTNULL;
    endColCounts[0] = endColCounts[1] = 0;
    iterActive = false;
    iterNode = nullptr;
    dirtyFlag = false;
    // Links to neighbouring edges must already be undone; clear frees only this edge's own nodes.
    SAFE_ASSERT(thisEdge == __null || thisEdge.getNode() == this);
    SAFE_ASSERT(nextEdges[0] == __null);
    SAFE_ASSERT(nextEdges[1] == __null);
    SAFE_ASSERT(numNodes >= 0);
    while (nodeList != nullptr) {
        ChordEdgeNodePtr en = nodeList;
        removeFromList(en);
        en.free();
    }
    SAFE_ASSERT(numNodes == 0);
}

void ChordEdge::set(const ChordEnd& end1, const ChordEnd& end2) {
    SAFE_ASSERT(end1 != end2);
    clear();
    ends[0] = end1;
    ends[1] = end2;
}

void ChordEdge::insert(ChordNodePtr cn) {
    // A node on strand 0 leaves its chord by end 1, a node on the other strand by end 0.
    const ChordEnd end(cn->getChordId(), cn->getSeqStrand() == 0 ? 1 : 0);
    SAFE_ASSERT(end == ends[0] || end == ends[1]);
    ChordNodePtr next = cn->getSeqNext();
    SAFE_ASSERT(next != __null);
    // The pair is already recorded when its later node has an edge node, which must belong to this
    // edge.
    if (next->getEdgeNode() != nullptr) {
        SAFE_ASSERT(next->getEdgeNode()->getEdge() == getThisEdge());
        return;
    }
    ChordEdgeNodePtr en = ChordEdgeNodePtr::allocate();
    en->reset();
    en->setEdge(getThisEdge());
    // The node leaving by ends[0] goes at index 0, so lookups by end can choose an index.
    const bool atFirst = end == ends[0];
    en->setNode(0, atFirst ? cn : next);
    en->setNode(1, atFirst ? next : cn);
    addToList(en);
    setDirtyFlag();
}

void ChordEdge::erase(ChordNodePtr cn) {
    ChordNodePtr node = cn;
    const ChordEnd end(node->getChordId(), node->getSeqStrand() == 0 ? 1 : 0);
    SAFE_ASSERT(end == ends[0] || end == ends[1]);
    ChordNodePtr next = node->getSeqNext();
    SAFE_ASSERT(next != __null);
    // The edge node hangs off the later node of the pair.
    ChordEdgeNodePtr edgeNode = next->getEdgeNode();
    SAFE_ASSERT(edgeNode != __null && edgeNode->getEdge() == getThisEdge());
    SAFE_ASSERT((end == ends[0] && edgeNode->getNode(0) == node && edgeNode->getNode(1) == next) ||
                (end == ends[1] && edgeNode->getNode(0) == next && edgeNode->getNode(1) == node));
    removeFromList(edgeNode);
    edgeNode.free();
}

bool ChordEdge::find(const ChordEnd& end, ChordNodePtr cn) const {
    const int i = end == ends[0] ? 0 : 1;
    ChordEdgeNodePtr own = cn->getEdgeNode();
    // cn may be the later node of a pair, holding the edge node itself, or the earlier one, found
    // through its successor; either way it must sit at the end's index.
    if (own != nullptr && own->getEdge() == getThisEdge() && own->getNode(i) == cn) return true;
    ChordNodePtr next = cn->getSeqNext();
    if (next == nullptr) return false;
    ChordEdgeNodePtr en = next->getEdgeNode();
    return en != nullptr && en->getEdge() == getThisEdge() && en->getNode(i) == cn;
}

ChordNodePtr ChordEdge::getEndNode(const ChordEnd& end, ChordNodePtr cn) const {
    const int leaving = cn->getSeqStrand() == 0 ? 1 : 0;
    // cn is the end node when it is on the end's chord and leaves by that end; otherwise its
    // successor is.
    if (cn->getChordId() == end.first && end.second == leaving) return cn;
    return cn->getSeqNext();
}

int ChordEdge::getEndNodeColumn(const ChordEnd& end, ChordNodePtr cn) const {
    return _endColumn(end.second, getEndNode(end, cn));
}

void ChordEdge::addToList(ChordEdgeNodePtr en) {
    if (nodeList == nullptr) {
        en->setPrev(en);
        en->setNext(en);
    } else {
        ChordEdgeNodePtr last = nodeList->getPrev();
        en->setNext(nodeList);
        en->setPrev(last);
        last->setNext(en);
        nodeList->setPrev(en);
    }
    // The new node is linked in before the old head and becomes the head, so walks start with the
    // newest node.
    nodeList = en;
    numNodes++;

    ChordEdgeNodePtr node = en;
    SAFE_ASSERT(node->getPreviousChordNode() == __null);
    ChordNodePtr later, earlier;
    // The pair may be stored in either sequence order; whichever node follows the other gets the
    // back pointer, and the other is kept as the previous chord node.
    if (node->getNode(0)->getSeqNext() == node->getNode(1)) {
        SAFE_ASSERT(node->getNode(1)->getEdgeNode() == __null);
        later = node->getNode(1);
        earlier = node->getNode(0);
    } else {
        SAFE_ASSERT(node->getNode(1)->getSeqNext() == node->getNode(0));
        SAFE_ASSERT(node->getNode(0)->getEdgeNode() == __null);
        later = node->getNode(0);
        earlier = node->getNode(1);
    }
    later->setEdgeNode(en);
    en->setPreviousChordNode(earlier);
}

void ChordEdge::removeFromList(ChordEdgeNodePtr en) {
    ChordEdgeNodePtr node = en;
    SAFE_ASSERT(node->getPreviousChordNode() != __null);
    node->setPreviousChordNode(nullptr);
    ChordNodePtr later;
    if (node->getNode(0)->getSeqNext() == node->getNode(1)) {
        SAFE_ASSERT(node->getNode(1)->getEdgeNode() == node);
        later = node->getNode(1);
    } else {
        SAFE_ASSERT(node->getNode(1)->getSeqNext() == node->getNode(0));
        SAFE_ASSERT(node->getNode(0)->getEdgeNode() == node);
        later = node->getNode(0);
    }
    later->setEdgeNode(nullptr);

    ChordEdgeNodePtr next = en->getNext();
    // Removing the only node leaves the list empty.
    if (en == nodeList) nodeList = next == en ? ChordEdgeNodePtr() : next;
    en->getPrev()->setNext(next);
    next->setPrev(en->getPrev());
    numNodes--;
}

bool ChordEdge::_stepIter() {
    if (!iterActive) return false;
    iterNode = iterNode->getNext();
    // A walk ends when it comes back round to the head.
    if (iterNode == nodeList) {
        iterActive = false;
        iterNode = nullptr;
        return false;
    }
    return true;
}

ChordNodePtr ChordEdge::getFirst(const ChordEnd& end) {
    iterActive = nodeList != nullptr;
    iterNode = nodeList;
    if (!iterActive) return ChordNodePtr();
    return iterNode->getNode(end == ends[0] ? 0 : 1);
}

ChordNodePtr ChordEdge::getNext(const ChordEnd& end) {
    if (!_stepIter()) return ChordNodePtr();
    return iterNode->getNode(end == ends[0] ? 0 : 1);
}

ChordNodePtr ChordEdge::getFirst() {
    iterActive = nodeList != nullptr;
    iterNode = nodeList;
    if (!iterActive) return ChordNodePtr();
    // The walk without an end returns the earlier node of each pair in sequence order.
    return iterNode->getPreviousChordNode() == iterNode->getNode(0) ? iterNode->getNode(0) : iterNode->getNode(1);
}

ChordNodePtr ChordEdge::getNext() {
    if (!_stepIter()) return ChordNodePtr();
    return iterNode->getPreviousChordNode() == iterNode->getNode(0) ? iterNode->getNode(0) : iterNode->getNode(1);
}

std::pair<ChordNodePtr, ChordNodePtr> ChordEdge::getFirstPair() {
    iterActive = nodeList != nullptr;
    iterNode = nodeList;
    if (!iterActive) return std::make_pair(ChordNodePtr(), ChordNodePtr());
    return std::make_pair(iterNode->getNode(0), iterNode->getNode(1));
}

std::pair<ChordNodePtr, ChordNodePtr> ChordEdge::getNextPair() {
    if (!_stepIter()) return std::make_pair(ChordNodePtr(), ChordNodePtr());
    return std::make_pair(iterNode->getNode(0), iterNode->getNode(1));
}

void ChordEdge::recomputeEndCols() {
    dirtyFlag = false;
    endCols[0] = endCols[1] = INTNULL;
    if (nodeList == nullptr) return;
    ChordEdgeNodePtr en = nodeList;
    do {
        for (int i = 0; i < 2; i++) {
            // End number 1 keeps the largest column and end 0 the smallest, counting the nodes
            // that share it: columns 12, 15, 15 at end 1 give 15 with count 2.
            const int endNumber = ends[i].second;
            const int col = _endColumn(endNumber, en->getNode(i));
            if (col == endCols[i]) {
                endColCounts[i]++;
            } else if (endCols[i] == INTNULL || (endNumber == 1 && col > endCols[i]) ||
                       (endNumber == 0 && col < endCols[i])) {
                endCols[i] = col;
                endColCounts[i] = 1;
            }
        }
        en = en->getNext();
    } while (en != nodeList);
}

int ChordEdge::getEndColumn(const ChordEnd& end, ChordNodePtr cn, int nextCol) {
    const int i = end == ends[0] ? 0 : 1;
    SAFE_ASSERT(end == ends[0] || end == ends[1]);
    SAFE_ASSERT(numNodes > 0);
    const bool given = cn != nullptr;
    int limit = 0;
    // The limit is the node's offset minus 6 at end 0, or offset plus length plus 5 at end 1:
    // offset 100 and length 20 give 125 at end 1.
    if (given) limit = end.second == 0 ? cn->getChordOffset() - 6 : cn->getChordOffset() + cn->getChordLength() + 5;
    if (dirtyFlag) recomputeEndCols();
    if (!given) return endCols[i];
    // A cached extreme already inside the limit is the answer; otherwise the nodes are scanned.
    if (end.second == 0 && endCols[i] >= limit) return endCols[i];
    if (end.second != 0 && endCols[i] <= limit) return endCols[i];

    int maxpos = -1, quickmaxpos = -1;
    for (ChordNodePtr node = getFirst(end); node != nullptr; node = getNext(end)) {
        // At end 0 the smallest start at or above the limit wins, and a start of 0 cannot be
        // beaten, so it stops the scan.
        if (end.second == 0) {
            const int col = node->getChordOffset();
            if (col < limit) continue;
            if (maxpos == -1 || col < maxpos) {
                maxpos = col;
                if (quickmaxpos == -1 && (col == limit || col == 0)) quickmaxpos = col;
            }
            if (col == 0) break;
        } else {
            // At end 1 the largest last column at or below the limit wins, and a column just
            // before nextCol stops the scan.
            const int col = node->getChordOffset() + node->getChordLength() - 1;
            if (col > limit) continue;
            if (maxpos == -1 || col > maxpos) {
                maxpos = col;
                if (quickmaxpos == -1 && (col == limit || (nextCol != INTNULL && col == nextCol - 1))) quickmaxpos = col;
            }
            if (nextCol != INTNULL && col == nextCol - 1) break;
        }
    }
    SAFE_ASSERT(maxpos != -1);
    // A value that could have stopped the scan early must be the final result.
    SAFE_ASSERT(quickmaxpos == -1 || quickmaxpos == maxpos);
    return maxpos;
}

void ChordEdge::printEndPositions(const ChordEnd& end, FILE* file) {
    SAFE_ASSERT(end == ends[0] || end == ends[1]);
    if (ends[0] == ends[1]) {
        fprintf(file, "Edge ends go to same chord.\n");
        return;
    }
    std::vector<std::pair<int, int> > counts;
    for (ChordNodePtr node = getFirst(end); node != nullptr; node = getNext(end)) {
        const int col = _endColumn(end.second, node);
        size_t k = 0;
        while (k < counts.size() && counts[k].first != col) k++;
        if (k == counts.size())
            counts.push_back(std::make_pair(col, 1));
        else
            counts[k].second++;
    }
    // Prints column:count pairs in first-seen order with no newline, such as 12:3,15:1.
    for (size_t k = 0; k < counts.size(); k++) fprintf(file, k ? ",%d:%d" : "%d:%d", counts[k].first, counts[k].second);
}
