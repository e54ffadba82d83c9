// The chord graph as text for a person: one sequence's chain on one line, a
// chord with its space columns, edges, flows and nodes, a chord with its
// multiple alignment, every chord into a file, and the two-level
// neighbourhood of a chord as a tab-separated picture. A null stream makes
// each printer do nothing.
#pragma once

#include <cstdio>
#include <string>

class Chord;
class ChordMatrix;

// One neighbourhood line of printEdges: the neighbour across an edge of the
// printed chord (near) and the chord across an edge at the neighbour's
// opposite end (far; farChord INTNULL when there is none).
struct EdgeInfo {
    int nearCount;
    int nearChord;
    int unused1;
    int nearEnd;
    int nearLength;
    int farCount;
    int farChord;
    int unused2;
    int farEnd;
    int farLength;
};

void printSeqOneLine(const char* prefix, ChordMatrix* matrix, int seqId, FILE* out, bool withDiffs);
void printChord(ChordMatrix* matrix, Chord* chord, FILE* out, bool withSpaces, bool noNodes, bool withEdges);
// The string argument is accepted and not used.
void printChordSummary(ChordMatrix* matrix, Chord* chord, FILE* out, bool compact, std::string);
// startCol and endCol -1, -1: all columns.
void printChordAndAlign(ChordMatrix* matrix, Chord* chord, FILE* out, bool withSpaces, bool loadSeqs, int startCol,
                        int endCol);
// Ends the process when the file cannot be written.
void printAllChords(ChordMatrix* matrix, std::string path);
void printEdges(ChordMatrix* matrix, Chord* chord, FILE* out);
