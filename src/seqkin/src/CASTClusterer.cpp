#include "CASTClusterer.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

#include "ClassRecords.h"
#include "ClusterContext.h"
#include "Logger.h"

JoinIndex::JoinIndex(const CompleteJoins<float>& list) : joins(list) {
    for (size_t p = 0; p < list.size(); ++p) {
        for (const unsigned int read : {list[p].first, list[p].second}) {
            if (index.size() <= read) index.resize((size_t)read + 1);
            index[read].push_back((unsigned int)p);
        }
    }
}

void CASTClusterer::cluster(const CompleteJoins<float>& joins, float t, std::vector<std::set<unsigned int> >& sets) {
    static const IdenticalWindows alone;
    cluster(joins, alone, t, sets);
}

void CASTClusterer::cluster(const CompleteJoins<float>& joins, const IdenticalWindows& classes, float t,
                            std::vector<std::set<unsigned int> >& sets) {
    Logger* log = context->logger;
    // Units are classes, named by their first reads; affinities are those of
    // one read of the unit, so a unit weighs as many reads as it holds.
    auto size = [&classes](unsigned int unit) { return classes.classSize((int)unit); };
    log->print("Computing initial affinities.\n");
    std::unordered_map<unsigned int, float> initial(100);
    for (const CompleteJoin<float>& j : joins) {
        if (withinClass(j)) {
            initial[j.first] += j.similarity * (float)(size(j.first) - 1);
            continue;
        }
        initial[j.first] += j.similarity * (float)size(j.second);
        initial[j.second] += j.similarity * (float)size(j.first);
    }
    log->print("Indexing joins.\n");
    const JoinIndex index(joins);

    // Largest initial affinity first; equal ones by read id, so one input
    // gives one clustering.
    std::vector<std::pair<unsigned int, float> > seeds(initial.begin(), initial.end());
    std::sort(seeds.begin(), seeds.end(), [](const std::pair<unsigned int, float>& a, const std::pair<unsigned int, float>& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    size_t totalReads = 0, readsBefore = 0;
    for (const auto& seed : seeds) totalReads += size(seed.first);

    log->print("Creating clusters...\n");
    std::set<unsigned int> used, members;
    size_t memberReads = 0;
    // Ordered by read id: among equal affinities the lowest id is the candidate.
    std::map<unsigned int, float> affinity;
    auto otherRead = [](const CompleteJoin<float>& j, unsigned int read) { return j.first == read ? j.second : j.first; };
    // Adds the unit's similarity, weighted by its reads, to every unit
    // outside used that a record joins it to (sign -1: takes it away).
    auto spread = [&](unsigned int unit, float sign) {
        const float weight = sign * (float)size(unit);
        for (size_t k = 0; k < index.numjoins(unit); ++k) {
            const CompleteJoin<float>& j = index.joinnum(unit, k);
            if (withinClass(j)) continue;
            const unsigned int o = otherRead(j, unit);
            if (!used.count(o)) affinity[o] += j.similarity * weight;
        }
    };
    for (size_t i = 0; i < seeds.size(); ++i) {
        if (i % 10000 == 0) log->print("\r   -> %zu of %zu reads", readsBefore, totalReads);
        const unsigned int seed = seeds[i].first;
        readsBefore += size(seed);
        if (used.count(seed)) continue;
        used.insert(seed);
        members = {seed};
        memberReads = size(seed);
        affinity.clear();

        unsigned int best = 0;
        float bestAffinity = -1.0f;
        for (size_t k = 0; k < index.numjoins(seed); ++k) {
            const CompleteJoin<float>& j = index.joinnum(seed, k);
            if (withinClass(j)) continue;
            const unsigned int o = otherRead(j, seed);
            if (used.count(o)) continue;
            const float a = j.similarity * (float)size(seed);
            affinity[o] = a;
            if (a > bestAffinity) {
                best = o;
                bestAffinity = a;
            }
        }

        for (;;) {
            if (bestAffinity != -1.0f) {
                if (bestAffinity < (float)memberReads * t) break;
                members.insert(best);
                memberReads += size(best);
                spread(best, 1.0f);
                bestAffinity = -1.0f;
                for (const auto& entry : affinity) {
                    if (used.count(entry.first) || members.count(entry.first)) continue;
                    if (entry.second > bestAffinity) {
                        best = entry.first;
                        bestAffinity = entry.second;
                    }
                }
                continue;
            }
            if (members.size() == 1) break;
            // The weakest member below 2.0 leaves when its summed similarity
            // to the other members (its class-mates at 1 each) is below t
            // per other member, the measure a candidate meets to join; the
            // seed never leaves its cluster.
            bool found = false;
            unsigned int weakest = 0;
            float weakestAffinity = 2.0f;
            for (const unsigned int m : members) {
                if (m == seed) continue;
                const auto it = affinity.find(m);
                const float a = (it == affinity.end() ? 0.0f : it->second) + (float)(size(m) - 1);
                if (a < weakestAffinity) {
                    weakest = m;
                    weakestAffinity = a;
                    found = true;
                }
            }
            if (!found || !((float)(memberReads - 1) * t > weakestAffinity)) break;
            members.erase(weakest);
            memberReads -= size(weakest);
            spread(weakest, -1.0f);
        }
        std::set<unsigned int> reads;
        for (const unsigned int unit : members)
            for (int r = (int)unit; r != -1; r = classes.nextCopy(r)) reads.insert((unsigned int)r);
        sets.push_back(std::move(reads));
        used.insert(members.begin(), members.end());
    }
    log->print("\r   -> %zu of %zu\n", totalReads, totalReads);
}
