// What a variant caller hands the alignment's report printers: one variant
// (VarStats) and, for a structural variant, the cluster behind it (SVstats).
#pragma once

#include "stringbuffer.h"

class SVfalsePairCluster;
class SVpointCluster;

struct VarStats {
    int contigNum = -2;    // -2: none
    int consPosBase = -2;  // consensus position of the display's first column less the bases before it; -2: columns from 1
    int markStartCol = -2;  // -2: no marker line
    int markEndCol = -2;
    // The variant's columns. A read is counted and shown only when it starts
    // at least 5 columns before spanStartCol and ends at least 5 after spanEndCol.
    int spanStartCol = 0;
    int spanEndCol = 0;
    int countFromCol = 0;  // assembly: consensus bases are numbered from here
    stringbuffer nameText;  // reference or contig name
    int startPos = 0;
    int endPos = 0;
    stringbuffer firstText;
    stringbuffer secondText;
    int fwdCount = 0;  // reads carrying the variant, by strand
    int revCount = 0;
    stringbuffer annotText1, annotText2, annotText3, annotText4, annotText5, annotText6;
    stringbuffer regionText;  // printed when the annotator has target regions
};

struct SVstats {
    bool pairFirst = false;  // the other-reads group comes first
    SVfalsePairCluster* pairCluster = nullptr;
    SVpointCluster* pointCluster = nullptr;
    bool isPair = false;  // describes pairCluster, else pointCluster
};
