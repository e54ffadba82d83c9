#include "CASTClusterer.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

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
    Logger* log = context->logger;
    log->print("Computing initial affinities.\n");
    std::unordered_map<unsigned int, float> initial(100);
    for (const CompleteJoin<float>& j : joins) {
        initial[j.first] += j.similarity;
        initial[j.second] += j.similarity;
    }
    log->print("Indexing joins.\n");
    const JoinIndex index(joins);

    // Largest initial affinity first; equal ones by read id, so one input
    // gives one clustering.
    std::vector<std::pair<unsigned int, float> > seeds(initial.begin(), initial.end());
    std::sort(seeds.begin(), seeds.end(), [](const std::pair<unsigned int, float>& a, const std::pair<unsigned int, float>& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });

    log->print("Creating clusters...\n");
    std::set<unsigned int> used, members;
    // Ordered by read id: among equal affinities the lowest id is the candidate.
    std::map<unsigned int, float> affinity;
    auto otherRead = [](const CompleteJoin<float>& j, unsigned int read) { return j.first == read ? j.second : j.first; };
    for (size_t i = 0; i < seeds.size(); ++i) {
        if (i % 10000 == 0) log->print("\r   -> %zu of %zu reads", i, seeds.size());
        const unsigned int seed = seeds[i].first;
        if (used.count(seed)) continue;
        used.insert(seed);
        members = {seed};
        affinity.clear();

        unsigned int best = 0;
        float bestAffinity = -1.0f;
        for (size_t k = 0; k < index.numjoins(seed); ++k) {
            const CompleteJoin<float>& j = index.joinnum(seed, k);
            const unsigned int o = otherRead(j, seed);
            if (used.count(o)) continue;
            affinity[o] = j.similarity;
            if (j.similarity > bestAffinity) {
                best = o;
                bestAffinity = j.similarity;
            }
        }

        for (;;) {
            if (bestAffinity != -1.0f) {
                if (bestAffinity < (float)members.size() * t) break;
                members.insert(best);
                for (size_t k = 0; k < index.numjoins(best); ++k) {
                    const CompleteJoin<float>& j = index.joinnum(best, k);
                    const unsigned int o = otherRead(j, best);
                    if (!used.count(o)) affinity[o] += j.similarity;
                }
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
            // to the other members is below t per other member, the measure
            // a candidate meets to join; the seed never leaves its cluster.
            bool found = false;
            unsigned int weakest = 0;
            float weakestAffinity = 2.0f;
            for (const unsigned int m : members) {
                if (m == seed) continue;
                const auto it = affinity.find(m);
                const float a = it == affinity.end() ? 0.0f : it->second;
                if (a < weakestAffinity) {
                    weakest = m;
                    weakestAffinity = a;
                    found = true;
                }
            }
            if (!found || !((float)(members.size() - 1) * t > weakestAffinity)) break;
            members.erase(weakest);
            for (size_t k = 0; k < index.numjoins(weakest); ++k) {
                const CompleteJoin<float>& j = index.joinnum(weakest, k);
                const unsigned int o = otherRead(j, weakest);
                if (!used.count(o)) affinity[o] -= j.similarity;
            }
        }
        sets.push_back(members);
        used.insert(members.begin(), members.end());
    }
    log->print("\r   -> %zu of %zu\n", seeds.size(), seeds.size());
}
