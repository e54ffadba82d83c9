// Chimera graph: vertices from a query's alignments, weighted edges between
// compatible pairs, and the lightest start-to-end path.
#include "ChimeraGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "DiffAlign.h"
#include "Failure.h"
#include "FlexHeap.h"

namespace {
// Edges are allocated this many at a time and recycled between queries.
const int EDGE_BLOCK = 200;
}  // namespace

// Orders vertices by query start alone; std::sort is not stable, so vertices that share a start
// come out in no set order.
bool sortVertexByQueryStartFn(const ChimeraGraphVertex& a, const ChimeraGraphVertex& b) {
    return a.queryStart < b.queryStart;
}

// Every weight starts at zero; readWeightingConfigFile sets them on the first buildGraph call.
ChimeraGraph::ChimeraGraph()
    : segmentPenaltyWeight(0),
      queryIntersectOrSkipWeight(0),
      alignIdentWeight(0),
      subjChangeWeight(0),
      strandChangeWeight(0),
      subjOrderWeight(0),
      subjIntersectWeight(0),
      subjSkippedWeight(0),
      alignList(nullptr),
      poolUsed(0),
      queryLength(0),
      groupMap(nullptr),
      groupCount(0),
      initialized(false),
      exonModel(false),
      cdnaReference(false),
      weightsRead(false) {
    // Room for one block of recycled edges, so clear can hand back the first block without the
    // list growing.
    freeEdges.reserve(EDGE_BLOCK);
}

ChimeraGraph::~ChimeraGraph() {
    // Only a graph that read the weights writes them back, so one that never built a graph leaves
    // the file as it was.
    if (weightsRead) writeWeightingConfigFile();
}

// Only stores settings; the weighting file is read later, by buildGraph.
void ChimeraGraph::init(std::string path, bool exon, bool cdna) {
    weightingPath = path;
    exonModel = exon;
    cdnaReference = cdna;
    initialized = true;
}

void ChimeraGraph::clear() {
    vertices.clear();
    // Edges are handed to freeEdges for _newEdge to reuse, not freed; their storage stays in
    // edgePool.
    for (ChimeraGraphEdge* e : edges) {
        if (!e) continue;
        e->clear();
        freeEdges.push_back(e);
    }
    edges.clear();
}

void ChimeraGraph::buildGraph(std::vector<DiffAlign*>* aligns, int queryLen, std::map<int, int>* groups,
                              int numGroups) {
    // Read on the first query, not at init, so a graph that never resolves a
    // query never touches the file.
    if (!weightsRead) {
        readWeightingConfigFile();
        weightsRead = true;
    }
    clear();
    queryLength = queryLen;
    groupMap = groups;
    groupCount = numGroups;
    // Kept as pointers: the alignments and group map must stay alive until findBestPath has run,
    // since edge weighing reads both.
    alignList = aligns;

    ChimeraGraphVertex start;
    start.queryStart = start.queryEnd = 0;
    vertices.push_back(start);
    if (aligns) {
        for (DiffAlign* a : *aligns) {
            if (!a) continue;
            ChimeraGraphVertex v;
            v.alignId = a->alignId;
            v.align = a;
            v.subjId = a->subjId;
            // An alignment's query start may lie above its end; the vertex always keeps the lower
            // coordinate as queryStart.
            v.queryStart = std::min(a->queryStart, a->queryEnd);
            v.queryEnd = std::max(a->queryStart, a->queryEnd);
            v.subjStart = a->subjStart;
            v.subjEnd = a->subjEnd;
            vertices.push_back(v);
        }
    }
    ChimeraGraphVertex end;
    // The end sits one past the query, so the skip into it counts the uncovered tail: with
    // queryLen 100 and a last piece ending at 90, the skip is 101 - 90 - 1 = 10.
    end.queryStart = end.queryEnd = queryLen + 1;
    vertices.push_back(end);

    std::sort(vertices.begin(), vertices.end(), sortVertexByQueryStartFn);
    // From here _edgeWeight and findBestPath take index 0 as the start and the last index as the
    // end.
    for (size_t i = 0; i < vertices.size(); i++) vertices[i].index = (int)i;
}

// Recycled edges come first; otherwise the next unused pool slot is taken, the pool growing by
// EDGE_BLOCK when full.
ChimeraGraphEdge* ChimeraGraph::_newEdge() {
    ChimeraGraphEdge* e;
    if (!freeEdges.empty()) {
        e = freeEdges.back();
        freeEdges.pop_back();
    } else {
        if (poolUsed == edgePool.size()) edgePool.resize(edgePool.size() + EDGE_BLOCK);
        e = &edgePool[poolUsed++];
    }
    e->clear();
    return e;
}

// Weight of the edge i -> j; allowed false when the pair gets no edge.
float ChimeraGraph::_edgeWeight(int i, int j, bool& allowed) {
    const ChimeraGraphVertex& vi = vertices[i];
    const ChimeraGraphVertex& vj = vertices[j];
    const int last = (int)vertices.size() - 1;
    const bool iStart = (i == 0);
    const bool jEnd = (j == last);

    // Every edge pays this once, so a path with more pieces costs more through
    // segmentPenaltyWeight.
    const float segment = 5;
    float queryOverlap = 0, querySkip = 0, identity = 0, subjChange = 0, strandChange = 0, subjOrder = 0,
          subjSkip = 0;
    const int leni = vi.queryEnd - vi.queryStart + 1;
    const int lenj = vj.queryEnd - vj.queryStart + 1;

    // Counts only bases strictly between the two: vi ending at 50 and vj starting at 60 skip 9.
    if (vj.queryStart > vi.queryEnd) querySkip = (float)(vj.queryStart - vi.queryEnd - 1);

    // A pair whose groups lie two or more apart may only skip a short piece
    // of query: the groups between them would otherwise be passed over.
    const int gi = iStart || !groupMap ? 0 : (*groupMap)[vi.alignId];
    // The start is group 0 and the end groupCount + 1, so with any group at all the direct
    // start-to-end edge, whose skip is the whole query length, exists only for queries of at most
    // 40 bases. An alignId missing from the map reads as group 0 and is added to it by operator[].
    const int gj = jEnd ? groupCount + 1 : !groupMap ? 0 : (*groupMap)[vj.alignId];
    if (gj - gi >= 2 && (int)querySkip > 40) {
        allowed = false;
        return 0;
    }

    // Percent of the source's query span that is not identical: ident 90 over 100 bases gives 10.
    // The start has no alignment and pays none.
    if (!iStart) identity = 100.0f - 100.0f * (float)vi.align->ident / (float)leni;

    if (!iStart && !jEnd) {
        // Refused: pairs whose both ends lie within 4 bases, or where one covers the other up to 5
        // bases of slack. vi 10-100 and vj 20-103 fall in the second case, as 100 >= 103 - 5.
        if ((std::abs(vj.queryStart - vi.queryStart) <= 4 && std::abs(vi.queryEnd - vj.queryEnd) <= 4) ||
            (vi.queryStart <= vj.queryStart && vi.queryEnd >= vj.queryEnd - 5) ||
            (vj.queryStart <= vi.queryStart + 5 && vj.queryEnd >= vi.queryEnd - 5)) {
            allowed = false;
            return 0;
        }
        if (vj.queryStart <= vi.queryEnd) {
            const float overlap = (float)(vi.queryEnd - vj.queryStart + 1);
            // Overlap over union, times ten: vi 1-100 and vj 91-150 share 10 bases of 150, giving
            // about 0.67.
            queryOverlap = overlap / ((float)(leni + lenj) - overlap) * 10.0f;
        }
        const bool sameSubj = (vi.subjId == vj.subjId);
        if (!sameSubj) subjChange = 15;
        const int si = vi.align->strand, sj = vj.align->strand;
        // With nothing else changed, a forward pair stepping back on the subject pays subjOrder;
        // once subject or strand changed, a reverse-strand source whose subject start lies below
        // the target's pays it instead.
        if (exonModel) {
            if (si != sj && sameSubj) strandChange = 10;
            if (subjChange == 0 && strandChange == 0) {
                if (si == 0 && vi.subjStart > vj.subjStart) subjOrder = 10;
            } else if (si == 1 && vi.subjStart < vj.subjStart) {
                subjOrder = 10;
            }
        }
        bool subjIntersect = false;
        if (sameSubj) {
            if (vj.subjStart > vi.subjEnd || vj.subjEnd < vi.subjStart) {
                const int gap = std::max(vi.subjStart, vj.subjStart) - std::min(vi.subjEnd, vj.subjEnd) - 1;
                // Logarithmic: a gap of 1000 subject bases adds 3. Adjacent pieces give gap 0 and
                // add nothing, which also keeps log10 away from zero.
                if (gap > 0) subjSkip = std::log10((float)gap);
            } else {
                subjIntersect = true;
            }
        }
        // An overlap that is the same on both sequences costs nothing.
        if (queryOverlap > 0 && subjIntersect && si == sj) queryOverlap = 0;
    }

    allowed = true;
    // Sum of each term times its weight; overlap and skip share one weight.
    float w = segment * segmentPenaltyWeight;
    w += queryOverlap * queryIntersectOrSkipWeight;
    w += querySkip * queryIntersectOrSkipWeight;
    w += identity * alignIdentWeight;
    w += subjChange * subjChangeWeight;
    w += strandChange * strandChangeWeight;
    w += subjOrder * subjOrderWeight;
    w += subjSkip * subjSkippedWeight;
    return w;
}

void ChimeraGraph::makeEdges() {
    const int n = (int)vertices.size();
    // At most one edge per ordered pair of vertices.
    edges.reserve((size_t)n * (size_t)n);
    // Edges only go from a lower to a higher index, so the graph has no cycles. Each edge id is
    // its position in edges, which outEdges and inEdges store.
    for (int i = 0; i + 1 < n; i++) {
        for (int j = i + 1; j < n; j++) {
            bool allowed = false;
            const float w = _edgeWeight(i, j, allowed);
            if (!allowed) continue;
            ChimeraGraphEdge* e = _newEdge();
            e->id = (int)edges.size();
            e->vertex1 = i;
            e->vertex2 = j;
            e->weight = w;
            edges.push_back(e);
            vertices[i].outEdges.push_back(e->id);
            vertices[j].inEdges.push_back(e->id);
        }
    }
}

// Cheapest route from vertex 0 to the last vertex, by relaxation driven from a priority heap;
// fills path with the alignIds along it, in query order, and returns false when the end is never
// reached.
bool ChimeraGraph::findBestPath(std::vector<int>& path) {
    path.clear();
    makeEdges();

    FlexHeap<int, float> heap(100);
    std::map<int, float> best;
    heap.insert(0, 0.0f);
    while (!heap.isEmpty()) {
        int currNodeIdx;
        float w;
        heap.deleteMin(currNodeIdx, w);
        for (int edgeId : vertices[currNodeIdx].outEdges) {
            ChimeraGraphEdge* edge = edges[edgeId];
            SAFE_ASSERT(edge->getVertex1() == currNodeIdx);
            const float candidate = w + edge->weight;
            const int v = edge->vertex2;
            auto known = best.find(v);
            if (!heap.hasItem(v)) {
                // A vertex not in the heap, including one already taken out, is queued again only
                // when no cost is known or the candidate is strictly lower, so its out-edges are
                // relaxed anew.
                if (known != best.end() && !(known->second > candidate)) continue;
                heap.insert(v, candidate);
            } else {
                // Ties keep the earlier predecessor.
                if (!(heap.getPriority(v) > candidate)) continue;
                if (known != best.end() && !(known->second > candidate)) continue;
                heap.changePriority(v, candidate);
            }
            vertices[v].predEdge = edgeId;
            best[v] = candidate;
        }
    }

    std::vector<int> passed;
    const int endVertex = (int)vertices.size() - 1;
    int at = endVertex;
    // Walks predecessor edges back from the end; a predEdge of -1 means no route, and the result
    // is false with path left empty.
    while (at != 0) {
        const int e = vertices[at].predEdge;
        if (e == -1) return false;
        // The end vertex has no alignment and reaching the start ends the loop, so only alignment
        // vertices are kept.
        if (at != endVertex) passed.push_back(at);
        at = edges[e]->vertex1;
    }
    // Collected end first, so read in reverse to get query order.
    for (auto it = passed.rbegin(); it != passed.rend(); ++it) path.push_back(vertices[*it].alignId);
    return true;
}
