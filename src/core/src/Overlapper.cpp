// Overlapper: construction, mode and thresholds, and the query entries.
#include "Overlapper.h"

#include <cstring>

#include "ChimeraGraph.h"
#include "ChimeraMgr.h"
#include "ChordMatrix.h"
#include "Context.h"
#include "DiffUtil.h"
#include "Failure.h"
#include "Logger.h"
#include "SeqCache.h"
#include "SeqUtil.h"
#include "StitchAligner.h"
#include "Timer.h"

namespace {
// Thresholds of a seed table without a Context.
const ContextOptions defaultOptions;
}  // namespace

// windowCountCutoff starts at -2, which disables the window-count test in newFindShortOverlaps.
// The current hit and window lists start on the forward strand.
Overlapper::Overlapper(SeedTable* table)
    : logger(table->getLogger()),
      subjectCache(nullptr),
      useSeqBasesFlag(false),
      forwardOnly(false),
      timer(nullptr),
      thresholdsSet(false),
      isMapping(table->isMapping()),
      isVectorTrim(false),
      isLargeGenome(false),
      isCdna(false),
      useExonModel(false),
      isCdnaReference(false),
      seedLength(0),
      seedStep(0),
      minSeedCount(0),
      minMatchLength(0),
      minLengthIsPercent(false),
      minMatchIdentity(0),
      matchIdentScore(0),
      matchDiffScore(0),
      matchUniqueThresh(0),
      seedHitLimit(0),
      hitPositionLimit(0),
      limitScale(1.0f),
      queryId(-1),
      fwdHitPool(nullptr),
      fwdHitPoolSize(0),
      revHitPool(nullptr),
      revHitPoolSize(0),
      useFwdWindows(false),
      useRevWindows(false),
      bestSelfScore(0),
      bestAlign(nullptr),
      hitLimitReached(false),
      windowCountCutoff(-2),
      subjectScratch(2000),
      foundCount(0),
      diffUtil(new DiffUtil()),
      chimeraGraph(nullptr),
      curHits(&fwdHits),
      curWindows(&fwdWindows) {
    // findOverlaps asserts that exactly this one table is in the list.
    seedTableList.push_back(table);
    // Only mapping tables get the chimera graph, stitch aligner and chimera manager.
    if (table->isMapping()) {
        chimeraGraph = new ChimeraGraph();
        stitchAligner = new StitchAligner(0, 0.0);
        chimeraMgr = new ChimeraMgr(0, 0.0);
    }
}

Overlapper::~Overlapper() {
    // The graph writes its weighting file back as it goes.
    delete chimeraGraph;
    delete chimeraMgr;
    delete stitchAligner;
    delete diffUtil;
    delete[] fwdHitPool;
    delete[] revHitPool;
}

void Overlapper::setThresholds(SeedTable* table) {
    // Thresholds come from the first table seen, and later calls do nothing. limitScale must
    // therefore be set before the first query.
    if (thresholdsSet) return;
    const Context* ctx = table->getContext();
    // Without a Context, the file-level default options are used.
    const ContextOptions& opt = ctx ? *(const ContextOptions*)ctx : defaultOptions;
    const bool mappingProject = ctx && ctx->projectKind == Context::MAPPING_PROJECT;
    const int mode = table->getMode();

    // Any nonzero mode means vector trimming, whose thresholds are overridden below.
    isVectorTrim = mode != 0;
    isLargeGenome = mode == 0 && table->isLargeGenome();
    isCdna = opt.cDNAMode;
    // The exon model needs cDNA mode in a mapping project with a reference mode that is not
    // REFERENCE_AUTO.
    useExonModel = isCdna && mappingProject && opt.referenceMode != ContextOptions::REFERENCE_AUTO;
    isCdnaReference = opt.referenceMode == ContextOptions::REFERENCE_CDNA;

    if (chimeraMgr) {
        chimeraMgr->context = const_cast<Context*>(ctx);
        if (useExonModel && !isCdnaReference && ctx) {
            chimeraMgr->annotator = ctx->annotator;
            chimeraMgr->exonMode = true;
        }
    }
    // The graph is initialised once; without a Context it gets an empty weighting path.
    if (chimeraGraph && !chimeraGraph->isInitialized())
        chimeraGraph->init(ctx ? ctx->chimericWeightingPath : std::string(), useExonModel, isCdnaReference);

    seedLength = opt.overlapSeedLength;
    seedStep = opt.overlapSeedStep;
    minSeedCount = opt.overlapMinSeedCount;
    minMatchLength = opt.overlapMinMatchLength;
    minLengthIsPercent = opt.overlapMinMatchLengthIsPercent;
    minMatchIdentity = opt.overlapMinMatchIdentity;
    matchIdentScore = opt.overlapMatchIdentScore;
    matchDiffScore = opt.overlapMatchDiffScore;
    matchUniqueThresh = opt.overlapMatchUniqueThresh;
    // Limits are scaled and truncated; for example, 100 with a scale of 1.5 gives 150.
    seedHitLimit = (int)((float)opt.overlapSeedHitLimit * limitScale);
    hitPositionLimit = (int)((float)opt.overlapHitPositionLimit * limitScale);

    if (mode == 0 && isMapping && stitchAligner && chimeraMgr) {
        // In percent mode the minimum length is not a base count, so a fixed 40 bases is used.
        stitchAligner->minKeptLength = chimeraMgr->minKeptLength = minLengthIsPercent ? 40 : minMatchLength;
        stitchAligner->minKeptIdentity = chimeraMgr->minKeptIdentity = minMatchIdentity;
    }
    // isMapping is forced on so trimming follows the mapping paths.
    if (mode != 0) {
        // The trimming databases have thresholds of their own.
        isMapping = true;
        seedLength = table->getSeedLength();
        seedStep = table->getSeedStep();
        minSeedCount = 1;
        matchIdentScore = 2;
        matchDiffScore = -3;
        matchUniqueThresh = 12;
        seedHitLimit = 70;
        hitPositionLimit = 1000000;
        minLengthIsPercent = false;
        isCdna = false;
        // Mode 1 needs 30 bases at 95%, mode 3 needs 12 at 80%, and any other nonzero mode needs
        // 14 at 90%.
        if (mode == 1) {
            minMatchLength = 30;
            minMatchIdentity = 95.0;
        } else if (mode == 3) {
            minMatchLength = 12;
            minMatchIdentity = 80.0;
        } else {
            minMatchLength = 14;
            minMatchIdentity = 90.0;
        }
    }
    thresholdsSet = true;
}

void Overlapper::_timerStart(const char* name) {
    if (timer) timer->start(name);
}

void Overlapper::_timerStop(const char* name) {
    if (timer) timer->stop(name);
}

void Overlapper::_printQueryLine(const char* name, int hits, int windows, int found, int reported) {
    // Formatting costs even without a sink; most overlappers have none.
    if (!logger || logger->getSinks().empty()) return;
    logger->print(">Query seq %d [%s] (%d hits, %d windows, %d found, %d reported):\n", queryId, name, hits, windows,
                  found, reported);
}

void Overlapper::_resetQuery(int id, const stringbuffer& query, Timer* queryTimer) {
    timer = queryTimer;
    queryId = id;
    tmpOvlps.clear();
    // Results, hits, windows and regions from the previous query are all discarded here.
    tmpOvlps.reserve(500);
    // Every record of the previous query is handed out again; the pool keeps
    // a working set and returns the rest to the shared free list.
    diffAlignBuffer.reset();
    bestAlign = nullptr;
    fwdHits.clear();
    revHits.clear();
    fwdWindows.clear();
    revWindows.clear();
    useFwdWindows = useRevWindows = false;
    forwardQuery.clear();
    forwardQuery.append(query.getText(), query.getLen());
    // Both strands are kept so windows on either strand can be aligned against query text in their
    // own orientation.
    reverseQuery.clear();
    reverseQuery.append(query.getText(), query.getLen());
    SeqUtil::revcomplement(reverseQuery);
    regions.clear();
}

bool Overlapper::findOverlaps(ChordMatrix* chordMatrix, SeqCache* seqCache, int id, const stringbuffer& sQuery,
                              std::vector<std::vector<DiffAlign*> >& overlapsOut, Timer* queryTimer) {
    // The query must be non-empty and overlapsOut must arrive empty.
    if (!(sQuery.getLen() > 0)) safeAssert("sQuery.size() > 0", __FILE__, __LINE__, __PRETTY_FUNCTION__);
    if (!(!overlapsOut.size())) safeAssert("!overlapsOut.size()", __FILE__, __LINE__, __PRETTY_FUNCTION__);
    const int foundBefore = foundCount;
    _resetQuery(id, sQuery, queryTimer);
    SAFE_ASSERT(seedTableList.size() == 1);
    SeedTable* table = seedTableList[0];

    // A table without seeds makes no hits or windows, so the extension below works on empty lists.
    if (table->getNumSeeds() > 0) {
        setThresholds(table);
        SAFE_ASSERT(chordMatrix != __null || (isVectorTrim && seqCache != __null));
        // Zero ranges mean the whole query is seeded on both strands.
        newMakeHits(0, 0, 0, 0, false);
        newMakeWindows();
        useFwdWindows = useRevWindows = true;
    }

    if (!useSeqBasesFlag) {
        // Regions are filled in order from cached sequence bases, the chord matrix, then cached
        // sequence objects. At least one source must exist.
        GetSeqRegions(regions);
        if (seqCache) seqCache->fillSeqRegionsFromSeqBases(regions);
        if (chordMatrix) chordMatrix->fillSeqRegions(regions);
        if (seqCache) seqCache->fillSeqRegionsFromSeqObj(regions);
        if (!seqCache && !chordMatrix) fatal("Error: Unable to fill sequences during init phase for trimming.\n");
    }

    const bool result = DoExtensions(regions, overlapsOut);
    // The name is looked up only for a log that is written.
    const bool logging = logger && !logger->getSinks().empty();
    const char* name = logging && chordMatrix ? chordMatrix->getSeqCache()->getAccno(queryId) : "";
    // The found count is this query's share, taken as the difference from the count before.
    _printQueryLine(name ? name : "", 0, 0, foundCount - foundBefore, (int)tmpOvlps.size());
    return result;
}

// This overload only makes hits and windows, logs their counts, and always returns true. The two
// unnamed ints are ignored.
bool Overlapper::findOverlaps(int id, const stringbuffer& sQuery, Timer* queryTimer, const char* accno, int, int,
                              int rangeStart, int rangeEnd, bool compress) {
    _resetQuery(id, sQuery, queryTimer);
    accession.clear();
    if (accno) accession.append(accno, (int)strlen(accno));
    // The manager keeps a pointer to accession's text, which the next call rewrites.
    if (chimeraMgr) chimeraMgr->accno = accession.c_str();
    SAFE_ASSERT(seedTableList.size() == 1);
    SeedTable* table = seedTableList[0];
    const int len = sQuery.getLen();
    int numHits = 0, numWindows = 0;
    if (table->getNumSeeds() > 0) {
        setThresholds(table);
        // A nonzero rangeStart limits seeding to that forward range and its mirror on the reverse
        // complement. For example, length 100 and range 10..30 give 71..91.
        if (rangeStart != 0)
            newMakeHits(rangeStart, rangeEnd, len - rangeEnd + 1, len - rangeStart + 1, compress);
        else
            newMakeHits(0, 0, 0, 0, compress);
        newMakeWindows();
        numHits = (int)(fwdHits.size() + revHits.size());
        numWindows = (int)(fwdWindows.size() + revWindows.size());
    }
    _printQueryLine(accession.c_str(), numHits, numWindows, 0, 0);
    return true;
}
