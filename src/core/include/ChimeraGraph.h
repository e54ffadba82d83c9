// The most plausible layout of a query's partial alignments as a shortest
// path: every alignment is a vertex placed by its query start between a
// start and an end vertex, every compatible pair in query order is joined by
// an edge weighted by penalty terms (new segment, query gap or overlap,
// identity, change of subject or strand, subject order and gap), and the
// lightest path from start to end names the alignments to keep. The term
// weights live in the project's weighting file.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

class DiffAlign;

class ChimeraGraphEdge {
public:
    ChimeraGraphEdge() { clear(); }
    void clear() {
        id = -1;
        vertex1 = -1;
        vertex2 = -1;
        weight = 0;
    }
    int getVertex1() const { return vertex1; }

    int id;  // position in the graph's edge list
    int vertex1;
    int vertex2;
    float weight;
};

class ChimeraGraphVertex {
public:
    ChimeraGraphVertex()
        : index(-1), alignId(-1), align(nullptr), subjId(-1), queryStart(-1), queryEnd(-1), subjStart(-1),
          subjEnd(-1), predEdge(-1) {}

    int index;
    int alignId;
    DiffAlign* align;  // not owned; null for the start and end vertices
    int subjId;
    int queryStart, queryEnd;  // ascending on either strand
    int subjStart, subjEnd;
    int predEdge;  // edge of the best path into this vertex, -1 until set
    std::vector<int> inEdges;
    std::vector<int> outEdges;
};

bool sortVertexByQueryStartFn(const ChimeraGraphVertex& a, const ChimeraGraphVertex& b);

class ChimeraGraph {
public:
    // The weighting file's keys in file order, and the weights used when the
    // file cannot be read.
    static const int NUM_WEIGHTS = 8;
    static const char* const WEIGHT_KEYS[NUM_WEIGHTS];
    static const float DEFAULT_WEIGHTS[NUM_WEIGHTS];

    ChimeraGraph();
    // Writes the weighting file back when it was read.
    ~ChimeraGraph();
    ChimeraGraph(const ChimeraGraph&) = delete;
    ChimeraGraph& operator=(const ChimeraGraph&) = delete;

    void init(std::string weightingPath, bool exonModel, bool cdnaReference);
    bool isInitialized() const { return initialized; }

    // Vertices for one query. Null alignments are skipped. groups maps every
    // alignment id to its group number 1..groupCount.
    void buildGraph(std::vector<DiffAlign*>* aligns, int queryLen, std::map<int, int>* groups, int groupCount);
    // The alignment ids on the lightest start-to-end path, in query order;
    // false (and an empty list) when the end cannot be reached.
    bool findBestPath(std::vector<int>& path);
    void makeEdges();
    void clear();

    // Missing file: defaults. Keys absent from a readable file keep their
    // current values.
    void readWeightingConfigFile();
    // Eight "key\tvalue" lines, values with two decimals; an unwritable path
    // is passed over.
    void writeWeightingConfigFile();

    const std::vector<ChimeraGraphVertex>& getVertices() const { return vertices; }
    const std::vector<ChimeraGraphEdge*>& getEdges() const { return edges; }
    bool weightsLoaded() const { return weightsRead; }

    float segmentPenaltyWeight;
    float queryIntersectOrSkipWeight;
    float alignIdentWeight;
    float subjChangeWeight;
    float strandChangeWeight;
    float subjOrderWeight;
    float subjIntersectWeight;  // kept in the file; no edge term uses it
    float subjSkippedWeight;

private:
    float* _weight(int k);
    ChimeraGraphEdge* _newEdge();
    float _edgeWeight(int i, int j, bool& allowed);

    std::vector<DiffAlign*>* alignList;
    std::vector<ChimeraGraphVertex> vertices;
    std::vector<ChimeraGraphEdge*> edges;
    std::deque<ChimeraGraphEdge> edgePool;  // every edge ever made; deque keeps addresses
    size_t poolUsed;
    std::vector<ChimeraGraphEdge*> freeEdges;
    int queryLength;
    std::map<int, int>* groupMap;
    int groupCount;
    bool initialized;
    bool exonModel;
    bool cdnaReference;  // kept; no rule consults it
    std::string weightingPath;
    bool weightsRead;
};
