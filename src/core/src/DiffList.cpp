/*
 * Empties a diff list; clear keeps the vectors' reserved capacity.
 */
#include "DiffList.h"

DiffList::DiffList() : numDiffs(0), isEmpty(true), qbuf(128), sbuf(128) {
    diffs.reserve(8);
    regions.reserve(8);
}

void DiffList::clear() {
    numDiffs = 0;
    diffs.clear();
    isEmpty = true;
    regions.clear();
}
