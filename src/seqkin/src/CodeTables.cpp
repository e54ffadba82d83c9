/*
 * Runs Chord's static initialisation, then SeqUtil's.
 */
#include "CodeTables.h"

#include "Chord.h"
#include "SeqUtil.h"

void initCodeTables() {
    Chord::doStaticInit();
    SeqUtil::doStaticInit();
}
