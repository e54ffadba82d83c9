// The crossing of sequences from one chord end into another: the list of
// node pairs that make it and, per end, the cached outermost column their
// nodes reach there.
#pragma once

#include <cstdio>
#include <utility>

#include "ChordNode.h"

class ChordEdge;
typedef Ptr<ChordEdge> ChordEdgePtr;

// (chord id, end number): end 0 is a chord's first column (5'), end 1 its
// last (3').
typedef std::pair<int, int> ChordEnd;

// One node pair on an edge, in the edge's circular doubly linked list.
class ChordEdgeNode {
public:
    ChordEdgePtr getEdge() const { return edge; }
    void setEdge(ChordEdgePtr e) { edge = e; }
    ChordEdgeNodePtr getPrev() const { return prev; }
    void setPrev(ChordEdgeNodePtr p) { prev = p; }
    ChordEdgeNodePtr getNext() const { return next; }
    void setNext(ChordEdgeNodePtr n) { next = n; }
    ChordNodePtr getNode(int i) const { return nodes[i]; }
    void setNode(int i, ChordNodePtr cn) { nodes[i] = cn; }
    // The earlier node of the pair in sequence order; null while unlisted.
    ChordNodePtr getPreviousChordNode() const { return previousChordNode; }
    void setPreviousChordNode(ChordNodePtr cn) { previousChordNode = cn; }
    void reset() {
        edge = nullptr;
        prev = next = nullptr;
        nodes[0] = nodes[1] = nullptr;
        previousChordNode = nullptr;
    }

private:
    ChordEdgePtr edge;
    ChordEdgeNodePtr prev;
    ChordEdgeNodePtr next;
    ChordNodePtr nodes[2];  // nodes[i] lies at the edge's ends[i]
    ChordNodePtr previousChordNode;
};

class ChordEdge {
public:
    ChordEdge();
    ~ChordEdge();
    ChordEdge(const ChordEdge&) = delete;
    ChordEdge& operator=(const ChordEdge&) = delete;

    // Empties the edge; it must already be out of both chord lists.
    void clear();
    void set(const ChordEnd& end1, const ChordEnd& end2);

    ChordEdgePtr getThisEdge() const {
        SAFE_ASSERT(thisEdge != __null);
        return thisEdge;
    }
    void setThisEdge(ChordEdgePtr e) { thisEdge = e; }
    const ChordEnd& getEnd(int i) const { return ends[i]; }
    const ChordEnd& getOtherEnd(const ChordEnd& oneEnd) const {
        SAFE_ASSERT(oneEnd == ends[0] || oneEnd == ends[1]);
        return oneEnd == ends[0] ? ends[1] : ends[0];
    }
    ChordEdgePtr getNextEdge(int i) const { return nextEdges[i]; }
    void setNextEdge(int i, ChordEdgePtr e) { nextEdges[i] = e; }
    int getNumNodes() const { return numNodes; }
    ChordEdgeNodePtr getNodeList() const { return nodeList; }
    void setDirtyFlag() { dirtyFlag = true; }
    bool isDirty() const { return dirtyFlag; }

    // Records the crossing from cn to its seqNext (nothing when recorded).
    void insert(ChordNodePtr cn);
    // Removes the crossing from cn to its seqNext.
    void erase(ChordNodePtr cn);
    // True when cn is the node of one of this edge's pairs on end's side.
    bool find(const ChordEnd& end, ChordNodePtr cn) const;
    // For the earlier node cn of a pair: the node of the pair at end.
    ChordNodePtr getEndNode(const ChordEnd& end, ChordNodePtr cn) const;
    // That node's last column at a 3' end, its first column at a 5' end.
    int getEndNodeColumn(const ChordEnd& end, ChordNodePtr cn) const;

    void addToList(ChordEdgeNodePtr en);
    void removeFromList(ChordEdgeNodePtr en);

    // Iteration, one at a time per edge: the nodes on end's side, the earlier
    // nodes of the pairs, or the pairs.
    ChordNodePtr getFirst(const ChordEnd& end);
    ChordNodePtr getNext(const ChordEnd& end);
    ChordNodePtr getFirst();
    ChordNodePtr getNext();
    std::pair<ChordNodePtr, ChordNodePtr> getFirstPair();
    std::pair<ChordNodePtr, ChordNodePtr> getNextPair();

    void recomputeEndCols();
    int getEndCol(int i) const { return endCols[i]; }
    int getEndColCount(int i) const { return endColCounts[i]; }
    // The outermost column reached at end, over all nodes (cn null) or over
    // the nodes within six columns beyond cn's own end.
    int getEndColumn(const ChordEnd& end, ChordNodePtr cn, int nextCol);
    void printEndPositions(const ChordEnd& end, FILE* file);

private:
    bool _stepIter();
    // The column of a node at an end: last column at a 3' end, first at 5'.
    static int _endColumn(int endNumber, ChordNodePtr cn) {
        return endNumber != 0 ? cn->getChordOffset() + cn->getChordLength() - 1 : cn->getChordOffset();
    }

    ChordEnd ends[2];
    ChordEdgePtr thisEdge;
    ChordEdgePtr nextEdges[2];
    ChordEdgeNodePtr nodeList;
    int numNodes;
    int endCols[2];
    int endColCounts[2];
    bool dirtyFlag;
    bool iterActive;
    ChordEdgeNodePtr iterNode;
};
