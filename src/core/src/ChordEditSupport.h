// Pieces shared by the chord edits: cutting a chord's columns and nodes in
// two, and replacing a chord's tag list. They touch only the chords and
// nodes given (no edges, chains or chord ids), so a merge can try them on
// private copies before it changes the graph.
#pragma once

#include <vector>

#include "Chord.h"

namespace chordedit {

// The first node that spans column offset and cannot be split there (its
// characters do not match its sequence range); null when every node can.
ChordNodePtr findUnsplittableNode(Chord* chord, int offset);

// Moves the columns and nodes of chord from offset on (mode 0) or before it
// (mode 1) into other, an empty chord with an id, then rebuilds and trims
// both. Every node spanning offset must split cleanly.
void cutChord(Chord* chord, Chord* other, int offset, int splitMode);

// The chord's space columns (those below its length and MAX_CHORD_LEN).
void listSpaces(const Chord* chord, std::vector<int>& out);

// Makes list, in its order, the chord's tag list.
void setTagList(Chord* chord, const std::vector<TagChordNode*>& list);
// The chord's tag list, in order.
void getTagList(const Chord* chord, std::vector<TagChordNode*>& out);

// Unlinks every node from chord without counting it out; returns them in
// list order.
void detachNodes(Chord* chord, std::vector<ChordNodePtr>& out);

}  // namespace chordedit
