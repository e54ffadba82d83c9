// The static code tables every seqkin run builds first: the chord column
// codes, then the base codes.
#pragma once

void initCodeTables();
