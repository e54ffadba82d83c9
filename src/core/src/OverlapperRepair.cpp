// The repair stages of the mapping and assembly modes: self-overlap cycles
// and chimera and split resolution. They build on the stitch aligner and
// the chimera manager, which this library does not hold yet; until then a
// query that needs them stops with a clear message instead of returning
// unrepaired alignments.
#include "Failure.h"
#include "Overlapper.h"

bool Overlapper::asmDoExtensions(std::vector<DiffAlign*>&, std::vector<DiffAlign*>&) {
    fatal("Error:  Assembly-mode overlap extension is not available.\n");
    return false;
}

void Overlapper::adjustChimerasNew(std::vector<std::vector<DiffAlign*> >&) {
    fatal("Error:  Chimera and split resolution is not available.\n");
}
