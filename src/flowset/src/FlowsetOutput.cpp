/*
 * Builds the flowset outputs from the collection of kept reads. For -s and -si, MIDGroups sorts
 * the reads once by MID name, and distinctMIDNames lists the names the MID layer knows for the
 * registered inputs. writeSplitOutputs walks those names, optionally dropping the weaker MID
 * family, and either prints counts or hands each group to generateSeqs as a new collection.
 * Without splitting, writeSingleOutput passes either the MID-matched reads or a random pick to one
 * generateSeqs call. outputPaths predicts the file names from the same name list and
 * splitOutputName.
 */
#include "FlowsetOutput.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "RTUtil.h"
#include "SFFGenerateSeqs.h"
#include "SffToolsProxy.h"
#include "sc.h"
#include "seq.h"

namespace {

// enabled starts true and is cleared only by disableSmallerFamily.
struct MIDName {
    std::string name;
    bool enabled;
};

// Reads grouped by MID name in one pass over the main collection, each
// group in collection order, so every output is a walk over its own group.
class MIDGroups {
public:
    MIDGroups(void* collection, const FlowsetOptions& options) {
        // Caches the group of each (handle, MID index) pair, so getMIDName runs once per distinct
        // pair rather than once per read.
        std::map<std::pair<int, int>, int> groupOf;  // (handle, MID index) -> group
        // Created first, so a -umid name that is also a MID name shares that MID's group.
        int unassigned = options.unassignedGiven ? group(options.unassignedName) : -1;
        int n = scGetNumSeq(collection);
        for (int i = 0; i < n; i++) {
            void* seq = scGetSeq(collection, i);
            std::pair<int, int> key(seqGetMIDHandle(seq), seqGetMIDIdx(seq));
            auto found = groupOf.find(key);
            if (found == groupOf.end()) {
                const char* name = getMIDName(key.first, key.second, 1);
                // Pairs with the same name under different handles land in one group; a pair
                // without a name goes to the -umid group, or to -1 when none was given, and such
                // reads join no group.
                found = groupOf.emplace(key, name ? group(name) : unassigned).first;
            }
            if (found->second >= 0) members_[found->second].push_back(i);
        }
    }

    // Reads whose MID name is `name`, in collection order.
    const std::vector<int>& members(const std::string& name) {
        // An unknown name gets a new empty group, so any name can be asked for; a returned
        // reference holds only until a call adds a group, because that may move members_.
        return members_[group(name)];
    }

private:
    int group(const std::string& name) {
        auto found = index_.find(name);
        if (found != index_.end()) return found->second;
        index_.emplace(name, (int)members_.size());
        members_.emplace_back();
        return (int)members_.size() - 1;
    }

    std::unordered_map<std::string, int> index_;
    std::vector<std::vector<int>> members_;
};

std::vector<MIDName> distinctMIDNames(int numHandles) {
    // One slot per MID of every handle is room for every distinct name.
    int slots = 1;
    for (int h = 0; h < numHandles; h++) slots += getMIDHandleCnt(h);
    std::vector<char> buffer((size_t)slots * MID_NAME_SLOT_SIZE);
    // Each distinct name fills one fixed-size slot of the buffer, and the returned count says how
    // many slots were filled.
    int count = handle2UniqueName(numHandles, nullptr, buffer.data());
    std::vector<MIDName> names;
    for (int k = 0; k < count; k++) names.push_back({buffer.data() + (size_t)k * MID_NAME_SLOT_SIZE, true});
    return names;
}

// With the defaulted scheme both MID families are tried; the family that
// found fewer reads is taken for noise and gets no output.
void disableSmallerFamily(std::vector<MIDName>& names, MIDGroups& groups) {
    // Names starting with "MID" form one family and every other name the other; e.g. 120 reads
    // under MID names against 4000 under the rest disables every MID name.
    long long midFamily = 0, otherFamily = 0;
    for (const MIDName& n : names)
        (n.name.compare(0, 3, "MID") == 0 ? midFamily : otherFamily) += (long long)groups.members(n.name).size();
    // On a tie both families keep their outputs.
    if (midFamily == otherFamily) return;
    bool dropMID = midFamily < otherFamily;
    for (MIDName& n : names)
        if ((n.name.compare(0, 3, "MID") == 0) == dropMID) n.enabled = false;
}

// Keeps the order of `members`, which is collection order.
void* subCollection(void* collection, const std::vector<int>& members) {
    void* sub = scNew();
    for (int i : members) scAddSeq(sub, scGetSeq(collection, i));
    return sub;
}

}  // namespace

// Compared without case, so "run.SFF" with MID2 gives "run.MID2.SFF"; a name shorter than four
// characters always takes the appended form.
std::string splitOutputName(const std::string& output, const std::string& midName) {
    size_t n = output.size();
    if (n >= 4 && strcasecmp(output.c_str() + n - 4, ".sff") == 0)
        return output.substr(0, n - 4) + "." + midName + output.substr(n - 4);
    return output + "." + midName + ".sff";
}

std::vector<std::string> outputPaths(const FlowsetOptions& o, int numHandles) {
    std::vector<std::string> paths;
    if (o.splitMode == SPLIT_COUNT) return paths;
    if (o.splitMode == SPLIT_NONE) return {o.output};
    // Lists every distinct name, including those writeSplitOutputs later skips as the smaller
    // family or for having no reads.
    for (const MIDName& n : distinctMIDNames(numHandles)) paths.push_back(splitOutputName(o.output, n.name));
    // A -umid name that is also a MID name is that MID's group and file.
    std::string unassigned = splitOutputName(o.output, o.unassignedName);
    // Compared as paths, so a -umid name equal to a MID name adds no second entry.
    if (o.unassignedGiven && std::find(paths.begin(), paths.end(), unassigned) == paths.end())
        paths.push_back(unassigned);
    return paths;
}

void writeSplitOutputs(const FlowsetOptions& o, void* collection, void* runList, int numHandles) {
    if (o.splitMode == SPLIT_FILES) {
        printf("Generating the split SFF file(s)...\n");
        fflush(stdout);
    }
    std::vector<MIDName> names = distinctMIDNames(numHandles);
    MIDGroups groups(collection, o);
    // Done before the -umid name is appended, so the unassigned output is never disabled.
    if (o.schemeDefaulted) disableSmallerFamily(names, groups);
    if (o.unassignedGiven) names.push_back({o.unassignedName, true});

    for (const MIDName& n : names) {
        if (!n.enabled) continue;
        const std::vector<int>& members = groups.members(n.name);
        if (o.splitMode == SPLIT_COUNT) {
            printf("  %s:  %d reads\n", n.name.c_str(), (int)members.size());
            continue;
        }
        // The line stays open and is flushed below, so the name appears before anything
        // generateSeqs prints.
        printf("  %s:", n.name.c_str());
        // An empty group writes no file.
        if (members.empty()) {
            printf("  0 reads found.\n");
            continue;
        }
        fflush(stdout);
        const std::string path = splitOutputName(o.output, n.name);
        generateSeqs(subCollection(collection, members), runList, o.manifest ? 1 : 0, path.c_str(),
                     o.volume ? 1 : 0, o.targetFlows);
    }
    fflush(stdout);
}

void writeSingleOutput(const FlowsetOptions& o, void* collection, void* runList) {
    printf("Generating the SFF file...\n");
    fflush(stdout);
    void* out = scNew();
    int n = scGetNumSeq(collection);
    // Without -pick or -pickr, only reads that matched a MID, or that came from inputs without
    // one, are kept.
    if (o.pickBases == 0 && o.pickReads == 0) {
        // Reads of inputs without MIDs carry (0, 0); unmatched reads (-1, -1).
        for (int i = 0; i < n; i++) {
            void* seq = scGetSeq(collection, i);
            if (seqGetMIDHandle(seq) >= 0 && seqGetMIDIdx(seq) >= 0) scAddSeq(out, seq);
        }
    } else {
        std::vector<int> order(n);
        for (int i = 0; i < n; i++) order[i] = i;
        // The pick draws from every read, matched or not, in shuffled order; shuffle is called
        // only when there are reads.
        if (n > 0) shuffle(n, order.data());
        long long reads = 0, bases = 0;
        for (int i = 0; i < n; i++) {
            // A limit of 0 counts as reached, and a read is taken while any limit is still short,
            // so the totals can pass a limit: with -pickb 1000 and 400-base reads, three reads
            // give 1200 bases.
            bool readsReached = o.pickReads == 0 || reads >= o.pickReads;
            bool basesReached = o.pickBases == 0 || bases >= o.pickBases;
            if (readsReached && basesReached) break;
            void* seq = scGetSeq(collection, order[i]);
            scAddSeq(out, seq);
            reads++;
            // Clip positions are inclusive, so clips 5 to 104 count as 100 bases.
            bases += seqGetClipRight(seq) - seqGetClipLeft(seq) + 1;
        }
        printf("   Total of %lld bases generated.\n", bases);
        fflush(stdout);
    }
    generateSeqs(out, runList, o.manifest ? 1 : 0, o.output.c_str(), o.volume ? 1 : 0, o.targetFlows);
}
