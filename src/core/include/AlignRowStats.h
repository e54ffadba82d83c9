// Statistics of a joined or trimmed alignment, counted over its rows.
#pragma once

#include "DiffAlign.h"

// Sets ident, del and diff from the indel-form rows and sub (also errors)
// and origdiff from the orig rows. The score is left to the caller.
void countRowStats(DiffAlign& aln);
