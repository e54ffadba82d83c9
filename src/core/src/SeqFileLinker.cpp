// The paired-end linker search: one overlapper query of a read against the
// three built-in linkers, and the split of a read into its two mate tags.
#include <algorithm>
#include <string>
#include <vector>

#include "Context.h"
#include "DiffAlign.h"
#include "Failure.h"
#include "Overlapper.h"
#include "SeedTable.h"
#include "SeqCache.h"
#include "SeqFile.h"
#include "SeqUtil.h"

namespace {

// Linker 0 is its own reverse complement and linkers 1 and 2 are each
// other's, so a forward search finds every linker on both strands.
const char* const LINKERS[3] = {
    "GTTGGAACCGAAAGGGTTTGAATTCAAACCCTTTCGGTTCCAAC",
    "TCGTATAACTTCGTATAATGTATGCTATACGAAGTTATTACG",
    "CGTAATAACTTCGTATAGCATACATTATACGAAGTTATACGA",
};

// Reads this short or shorter are not searched.
const int MIN_SEARCH_LENGTH = 64;

// An alignment's ranges in the terms of the screens.
struct LinkerHit {
    int qLo, qHi, sLo, sHi, linkerLen, span, d;
    LinkerHit(const DiffAlign* a, const std::vector<std::string>& linkers) {
        qLo = std::min(a->queryStart, a->queryEnd);
        qHi = std::max(a->queryStart, a->queryEnd);
        sLo = std::min(a->subjStart, a->subjEnd);
        sHi = std::max(a->subjStart, a->subjEnd);
        linkerLen = (int)linkers.at(a->subjId).size();
        span = sHi - sLo + 1;
        d = a->origdiff;
    }
};

// Screen 1: a stray piece of a linker inside the read, or with the strict
// check a poor whole linker, makes the read unusable.
bool rejectFirstHit(const LinkerHit& h, int subjId, int len, bool strict) {
    const bool inner = h.qLo >= 15 && h.qHi <= len - 15 && ((h.sLo == 1) != (h.sHi == h.linkerLen));
    if (!inner) return strict && h.sLo == 1 && h.sHi == h.linkerLen && h.d > 5;
    if (subjId == 0) {
        if ((h.span > 32 && h.d <= 4) || (h.span > 25 && h.d <= 3) ||
            (h.span > 19 && (h.sLo == 20 ? h.d <= 3 : h.d <= 1)) || (h.span > 15 && h.d <= 0))
            return true;
    } else {
        if ((h.span > 34 && h.d <= 4) || (h.span > 27 && h.d <= 1) || (h.span > 19 && h.d <= 0)) return true;
    }
    return strict && (h.span > 24 || (h.span > 19 && h.d <= 3) || (h.span > 15 && h.d <= 2));
}

}  // namespace

std::pair<int, int> SeqFile::findLinker(const char* read, int len) {
    // Built on the first call and kept for the life of the process; the
    // search runs on one thread at a time.
    static std::vector<std::string>* linkerList = nullptr;
    static SeqCache* seqCache = nullptr;
    static SeedTable* table = nullptr;
    static Overlapper* ovlp = nullptr;
    static stringbuffer* linkerquery = nullptr;
    static std::vector<std::vector<DiffAlign*> >* vvDAList = nullptr;

    if (!ovlp) {
        linkerList = new std::vector<std::string>(LINKERS, LINKERS + 3);
        const std::vector<std::string>& pairedEndLinkers = *linkerList;
        SAFE_ASSERT(pairedEndLinkers[0] == SeqUtil::reverseComplement(pairedEndLinkers[0]));
        SAFE_ASSERT(pairedEndLinkers[1] == SeqUtil::reverseComplement(pairedEndLinkers[2]));
        seqCache = new SeqCache(context, false);
        for (int i = 0; i < 3; i++)
            seqCache->setRefBases(i, (int)pairedEndLinkers[i].size(), pairedEndLinkers[i].c_str(), false);
        table = new SeedTable(3, 44, context, 3, false, 0);
        stringbuffer bases;
        for (int i = 0; i < 3; i++) {
            seqCache->getRefBases(i, bases);
            table->addSeeds(i, bases, 1, 0, false, nullptr);
        }
        table->buildTree();
        linkerquery = new stringbuffer(128);
        vvDAList = new std::vector<std::vector<DiffAlign*> >();
        ovlp = new Overlapper(table);
        ovlp->subjectCache = seqCache;
        ovlp->useSeqBasesFlag = true;
        ovlp->forwardOnly = true;
    }
    const std::vector<std::string>& pairedEndLinkers = *linkerList;
    std::vector<std::vector<DiffAlign*> >& vvDA = *vvDAList;
    const std::pair<int, int> none(-1, -1), rejected(-2, -2);

    if (len <= MIN_SEARCH_LENGTH) return none;
    linkerquery->clear();
    linkerquery->append(read, len);
    vvDA.clear();
    const bool found = ovlp->findOverlaps(nullptr, seqCache, 0, *linkerquery, vvDA, nullptr);
    if (!found || vvDA.empty()) return none;

    const bool strict = context && context->strictLinkerCheck;
    const DiffAlign* first = vvDA[0].at(0);
    if (rejectFirstHit(LinkerHit(first, pairedEndLinkers), first->subjId, len, strict)) return rejected;

    // Screen 2: two hits of about half a linker or more whose places differ.
    if (vvDA.size() >= 2) {
        bool haveRef = false;
        int refLo = 0, refHi = 0, refD = 0;
        for (const std::vector<DiffAlign*>& list : vvDA) {
            const LinkerHit h(list.at(0), pairedEndLinkers);
            if (2 * (h.sHi - h.sLo) + 4 < h.linkerLen) continue;
            if (!haveRef) {
                haveRef = true;
                refLo = h.qLo;
                refHi = h.qHi;
                refD = h.d;
            } else if (h.d <= refD + 1 && (h.qLo < refLo - 4 || h.qHi > refHi + 4)) {
                return rejected;
            }
        }
    }

    // Screen 3: the whole linker, forwards, with the fewest differences.
    const DiffAlign* best = nullptr;
    int ties = 0;
    for (size_t x = 0; x < vvDA.size(); x++) {
        SAFE_ASSERT(vvDA[x].size() == 1);
        const DiffAlign* a = vvDA[x][0];
        const int linkerLen = (int)pairedEndLinkers.at(a->subjId).size();
        if (!(a->subjStart == 1 && a->subjEnd == linkerLen && a->queryStart < a->queryEnd && a->origdiff <= 5))
            continue;
        if (!best || a->diff < best->diff) {
            best = a;
            ties = 1;
        } else if (a->diff == best->diff) {
            ties++;
        }
    }
    if (!best) return none;
    if (ties >= 2) return rejected;
    return std::make_pair(best->queryStart - 1, best->queryEnd);
}

std::pair<int, int> SeqFile::parsePairTags(const char* read, int len, stringbuffer& leftTag, stringbuffer& rightTag) {
    const std::pair<int, int> linker = findLinker(read, len);
    if (linker.first < 0) return linker;
    // Tags shorter than 5 bases are of no use as mates.
    leftTag.clear();
    if (linker.first >= 5) leftTag.append(read, linker.first);
    rightTag.clear();
    if (len - linker.second >= 5) rightTag.append(read + linker.second, len - linker.second);
    return std::make_pair(0, linker.second);
}
