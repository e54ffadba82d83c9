// SeqTrim::doPrimerWarning: finds sequences that many reads of one input
// file start or end with, by a radix partition of the reads' ends.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Logger.h"
#include "SeqCache.h"
#include "SeqTrim.h"
#include "SeqUtil.h"

namespace {

// Shorter reads say too little about a primer.
const int MIN_CANDIDATE_LENGTH = 20;
// A group is reported only this many levels below the nearest reported
// group on its branch.
const int MIN_REPORT_STEP = 8;

// One open group: candidates from .. to share `prefix` and are split next
// by their letter at `depth`.
struct RadixLevel {
    int depth;
    int from, to;
    int lastReport;
    std::string prefix;
};

class EndPartition {
public:
    EndPartition(SeqCache* store, std::vector<int>& candidates) : store(store), candidates(candidates) {}

    // Appends (group size, prefix) for every group of the pass that no
    // letter continues in 70 % of its reads.
    void run(bool fromEnd, int minCount, int bigCount, std::vector<std::pair<int, std::string> >& findings) {
        std::vector<RadixLevel> stack;
        stack.reserve(100);
        stack.push_back(RadixLevel{1, 0, (int)candidates.size() - 1, 0, std::string()});
        while (!stack.empty()) {
            const RadixLevel level = std::move(stack.back());
            stack.pop_back();
            const int size = level.to - level.from + 1;
            const size_t height = stack.size();
            int best = 0;
            int c = level.from;
            for (char letter : {'T', 'G', 'C', 'A'}) {
                int g = c;
                for (int i = c; i <= level.to; i++) {
                    if (_letter(candidates[i], level.depth, fromEnd) != letter) continue;
                    if (i != g) std::swap(candidates[i], candidates[g]);
                    g++;
                }
                const int s = g - c;
                if (s >= minCount && (s >= bigCount || s >= (8 * size) / 10) && 10 * s >= size) {
                    best = std::max(best, s);
                    stack.push_back(RadixLevel{level.depth + 1, c, g - 1, level.lastReport, level.prefix + letter});
                }
                c = g;
            }
            if (10 * best < 7 * size && level.depth - level.lastReport > MIN_REPORT_STEP) {
                findings.emplace_back(size, level.prefix);
                for (size_t k = height; k < stack.size(); k++) stack[k].lastReport = level.depth;
            }
        }
    }

private:
    // The read's base at depth (1-based) from its start or its end; 'X'
    // beyond its stored bases.
    char _letter(int seqId, int depth, bool fromEnd) const {
        const int len = (int)store->scmList.at(seqId).length;
        if (len < depth) return 'X';
        return store->getSeqBasesChar(seqId, fromEnd ? len - depth + 1 : depth);
    }

    SeqCache* store;
    std::vector<int>& candidates;
};

}  // namespace

void SeqTrim::doPrimerWarning(SeqCache* store, int firstId, int endId) {
    // The findings are only ever printed.
    if (!logger) return;
    const int n = endId - firstId;
    std::vector<int> candidates;
    for (int id = firstId; id < endId; id++)
        if ((int)store->scmList.at(id).length >= MIN_CANDIDATE_LENGTH) candidates.push_back(id);
    EndPartition partition(store, candidates);
    std::vector<std::pair<int, std::string> > findings;

    partition.run(false, std::max(100, n / 50), std::max(1000, n / 20), findings);
    for (const auto& f : findings)
        logger->print("        Warning: Suspected 5' primer %s, %d exact matches found.\n", f.second.c_str(), f.first);

    // The 3' prefixes were read backwards from the reads' ends: complemented
    // in place they show the reverse complement of the common tail.
    findings.clear();
    partition.run(true, std::max(100, n / 50), std::max(500, n / 50), findings);
    for (const auto& f : findings)
        logger->print("        Warning: Suspected 3' primer %s, %d exact matches found.\n",
                      SeqUtil::complement(f.second).c_str(), f.first);
}
