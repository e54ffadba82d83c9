/*
 * Groups reads by complete linkage from a list of scored read pairs (joins). cluster drops
 * repeated pairs, sorts the joins from most to least similar and pre-merges reads with identical
 * windows. It then feeds each join at or above realPercent / 100 to _processJoin, either from
 * memory or, in large mode, through a temporary file. unionFind tracks groups; joinCount holds,
 * per pair of groups, how many read pairs link them; neighbours lists each group's linked groups;
 * and groupSize holds member counts. Two groups merge in dojoin once their linked read pairs reach
 * mergePercent of all their cross pairs; mergePercent is 100 unless the context gives another
 * value.
 */
#include "CompleteClusterer.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BinaryIO.h"
#include "ClassRecords.h"
#include "ClusterContext.h"
#include "Failure.h"
#include "Logger.h"

namespace {

// A progress line is printed each time the counted read pairs pass another multiple of this step.
const size_t PROGRESS_STEP = 100000;

// Similarity descending, then read ids: one input, one order of joins.
bool joinsBefore(const CompleteJoin<float>& x, const CompleteJoin<float>& y) {
    if (x.similarity != y.similarity) return x.similarity > y.similarity;
    if (x.first != y.first) return x.first < y.first;
    return x.second < y.second;
}

// A pair matched in both orientations is kept once, with its larger similarity.
void dropRepeatedPairs(CompleteJoins<float>& joins) {
    // Orders by the unordered pair {low, high}, with the larger similarity first within a pair, so
    // unique below keeps the best. For example, (5,3,0.90) and (3,5,0.95) leave only (3,5,0.95).
    std::sort(joins.begin(), joins.end(), [](const CompleteJoin<float>& x, const CompleteJoin<float>& y) {
        const unsigned int xl = std::min(x.first, x.second), yl = std::min(y.first, y.second);
        const unsigned int xh = std::max(x.first, x.second), yh = std::max(y.first, y.second);
        if (xl != yl) return xl < yl;
        if (xh != yh) return xh < yh;
        return x.similarity > y.similarity;
    });
    auto samePair = [](const CompleteJoin<float>& x, const CompleteJoin<float>& y) {
        return std::min(x.first, x.second) == std::min(y.first, y.second) &&
               std::max(x.first, x.second) == std::max(y.first, y.second);
    };
    joins.erase(std::unique(joins.begin(), joins.end(), samePair), joins.end());
}

}  // namespace

CompleteClusterer::CompleteClusterer(ClusterContext* ctx, SeqCache* cache)
    : groupSize(100),
      neighbours(100),
      context(ctx),
      seqCache(cache),
      largeMode(ctx->largeMode),
      mergePercent(ctx->mergePercent != 0 ? ctx->mergePercent : 100) {}

// A group with no entry is a single read and counts as 1; a zeroed entry also reads as 1.
unsigned int CompleteClusterer::_sizeOf(unsigned int group) const {
    auto it = groupSize.find(group);
    return it == groupSize.end() || it->second == 0 ? 1 : it->second;
}

void CompleteClusterer::_count(const CompleteJoin<float>& join) {
    const uint64_t before = counted;
    counted += readPairsOf(*classes, join);
    // A line where the count passes 1, 100001, 200001, ...
    if (before == 0 || (counted - 1) / PROGRESS_STEP != (before - 1) / PROGRESS_STEP)
        context->logger->print("\r   -> %zu of %zu joins", (size_t)counted, (size_t)total);
}

void CompleteClusterer::cluster(CompleteJoins<float>& joins) {
    // A default-constructed IdenticalWindows is used when the caller gives none; it is static, so
    // classes keeps pointing at a live object after the call.
    static const IdenticalWindows alone;
    cluster(joins, alone);
}

void CompleteClusterer::cluster(CompleteJoins<float>& joins, const IdenticalWindows& readClasses) {
    classes = &readClasses;
    const float threshold = (float)context->realPercent / 100.0f;
    Logger* log = context->logger;
    log->print("Sorting joins.\n");
    dropRepeatedPairs(joins);
    std::sort(joins.begin(), joins.end(), joinsBefore);
    // total is summed over every join before any is consumed, so progress can show counted against
    // it.
    counted = total = 0;
    for (const CompleteJoin<float>& join : joins) total += readPairsOf(*classes, join);
    // This must come before either processing path.
    _formClasses();
    if (largeMode) {
        _clusterThroughFile(joins, threshold);
        return;
    }
    log->print("Processing joins...\n");
    // joins is sorted in descending order, so the first join below the threshold ends the loop;
    // every later join is below it too and stays in the list.
    while (!joins.empty()) {
        const CompleteJoin<float> join = joins.front();
        _count(join);
        if (join.similarity < threshold) break;
        joins.pop_front();
        _processJoin(join.first, join.second);
    }
    log->print("\r   -> %zu of %zu joins\n", (size_t)counted, (size_t)total);
}

void CompleteClusterer::_formClasses() {
    // Every class is one group before any record is taken: records of
    // other pairs, at 1.0 or above it, come too late to part it.
    for (int first = 0; first < classes->readCount(); ++first) {
        // Only the first read of a class with copies starts a group; copies and singleton reads
        // are skipped.
        if (classes->isCopy(first) || classes->nextCopy(first) == -1) continue;
        for (int c = classes->nextCopy(first); c != -1; c = classes->nextCopy(c))
            unionFind.unite((unsigned int)c, (unsigned int)first);
        groupSize[(unsigned int)first] = classes->classSize(first);
    }
}

void CompleteClusterer::_clusterThroughFile(CompleteJoins<float>& joins, float threshold) {
    Logger* log = context->logger;
    log->print("Writing joins to temp file.\n");
    // Beside the output, under a name no other file has; unlinked at once,
    // so the file is gone whichever way the run ends.
    std::string path = context->largeTempTemplate();
    // mkstemp writes the chosen name into path in place, so the later unlink calls and messages
    // use the real name.
    const int fd = mkstemp(&path[0]);
    FILE* fp = fd < 0 ? nullptr : fdopen(fd, "w+");
    if (fp == nullptr) {
        if (fd >= 0) {
            close(fd);
            unlink(path.c_str());
        }
        die("Can't open temp file %s\n", path.c_str());
        return;
    }
    unlink(path.c_str());

    // A failed write (a full file system, a file size limit) ends the run
    // with its message; the file is already gone.
    const char* const writeFailed = "Error writing joins temporary file.  Can't continue.  Try without -large.\n";
    // Each record is 8 bytes: the first read id, then the second, each written by setuint32.
    unsigned char record[8];
    size_t written = 0;
    // Only joins at or above the threshold are written; the rest stay in joins.
    while (!joins.empty() && !(joins.front().similarity < threshold)) {
        setuint32(record, joins.front().first);
        setuint32(record + 4, joins.front().second);
        if (fwrite(record, 1, sizeof record, fp) != sizeof record) die("%s", writeFailed);
        joins.pop_front();
        ++written;
    }
    if (fflush(fp) != 0 || ferror(fp)) die("%s", writeFailed);
    // Returns to the start of the same w+ stream so the records can be read back.
    rewind(fp);

    log->print("Processing joins...\n");
    for (size_t k = 0; k < written; ++k) {
        if (fread(record, 1, sizeof record, fp) != sizeof record)
            die("Error reading joins temporary file.  Try again without -large.\n");
        // Back without its similarity: only its classes count from here on.
        const CompleteJoin<float> join{getuint32(record), getuint32(record + 4), 1.0f};
        _count(join);
        _processJoin(join.first, join.second);
    }
    log->print("\r   -> %zu of %zu joins\n", (size_t)total, (size_t)total);
    fclose(fp);
}

void CompleteClusterer::_processJoin(unsigned int a, unsigned int b) {
    const unsigned int ga = unionFind.find(a), gb = unionFind.find(b);
    // Two reads already in one group add nothing.
    if (ga == gb) return;
    const double sa = _sizeOf(ga), sb = _sizeOf(gb);
    uint64_t& count = joinCount[_pairKey(ga, gb)];
    // The first link between two groups makes them neighbours, which dojoin uses to move counts
    // when it merges.
    if (count == 0) {
        neighbours[ga].insert(gb);
        neighbours[gb].insert(ga);
    }
    // The record joins every read of a's class to every read of b's.
    count += (uint64_t)classes->classSize((int)a) * classes->classSize((int)b);
    // For example, groups of 2 and 3 reads have 6 cross pairs. With mergePercent 100, all 6 must
    // be linked; with 80, five are enough, since 5 * 100 / 6 = 83.3.
    if ((double)count * 100.0 / (sa * sb) >= (double)mergePercent) dojoin(ga, gb);
}

void CompleteClusterer::dojoin(unsigned int a, unsigned int b) {
    if (a == b) {
        warn("Attempt to join two of the same group.\n");
        return;
    }
    unionFind.unite(a, b);
    // b takes the combined size and a's entry is zeroed.
    groupSize[b] = _sizeOf(b) + _sizeOf(a);
    groupSize[a] = 0;
    // a's neighbour set is swapped out so the loop can change neighbour sets freely. Each count
    // between a and a third group g moves onto b and g; for example, counts of 4 for a–g and 2 for
    // b–g become 6 for b–g.
    std::set<unsigned int> moved;
    moved.swap(neighbours[a]);
    for (const unsigned int g : moved) {
        if (g == b) continue;
        const auto from = joinCount.find(_pairKey(a, g));
        const uint64_t count = from->second;
        joinCount.erase(from);
        uint64_t& to = joinCount[_pairKey(b, g)];
        if (to == 0) {
            neighbours[g].insert(b);
            neighbours[b].insert(g);
        }
        to += count;
        neighbours[g].erase(a);
    }
    // The count between a and b and a's neighbour entry are dropped, so no map keeps a as a group.
    joinCount.erase(_pairKey(a, b));
    neighbours[b].erase(a);
    neighbours.erase(a);
}
