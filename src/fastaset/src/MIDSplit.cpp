/*
 * Groups reads by the MID name attached to each read, then writes one FASTA/quality pair per group
 * (-s) or prints per-group counts (-si). Names come from the MID layer's unique names for the
 * registered inputs, with the -umid name added for reads without a MID. Both the output pairs
 * checked before writing and the files splitByMID writes get their names through makeMIDFilename.
 */
#include "MIDSplit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "FastaNames.h"
#include "SffToolsProxy.h"
#include "generateSeqs.h"
#include "sc.h"
#include "seq.h"

namespace {

const int NAME_SLOT = 100;  // handle2UniqueName writes one name per 100 bytes

struct Group {
    std::string name;
    bool kept = true;
    std::vector<void*> reads;
    long long midReads = 0;  // reads that matched this MID (not the -umid reads)
};

// Sizes the buffer as one slot for every MID of every handle plus one spare. Each name is read up
// to its zero or 99 characters, so a slot with no terminator still yields a bounded string.
std::vector<std::string> uniqueMIDNames(int handleCount) {
    int slots = 0;
    for (int h = 0; h < handleCount; h++) slots += getMIDHandleCnt(h);
    std::vector<char> buf((size_t)(slots + 1) * NAME_SLOT, '\0');
    // Holds at least one element so that data() is valid even with no handles.
    std::vector<int> handles(handleCount > 0 ? handleCount : 1);
    for (int h = 0; h < handleCount; h++) handles[h] = h;
    int n = handle2UniqueName(handleCount, handles.data(), buf.data());
    std::vector<std::string> names;
    for (int k = 0; k < n; k++) {
        const char* slot = &buf[(size_t)k * NAME_SLOT];
        names.emplace_back(slot, strnlen(slot, NAME_SLOT - 1));
    }
    return names;
}

// A read's MID name, or null when it has none.
const char* midNameOf(void* s) {
    int handle = seqGetMIDHandle(s), idx = seqGetMIDIdx(s);
    // A negative handle or index means the read matched no MID.
    if (handle < 0 || idx < 0) return nullptr;
    return getMIDName(handle, idx, 1);
}

// The FASTA and quality files of the MID names and the -umid name.
std::vector<FastaPair> pairsOf(const FastasetOptions& opt, const char* fastaPath, std::vector<std::string> names) {
    // A -umid name that is also a MID name writes that MID's files.
    if (opt.hasUmid && std::find(names.begin(), names.end(), opt.umid) == names.end()) names.push_back(opt.umid);
    std::vector<FastaPair> pairs;
    std::string fastaName;
    for (const std::string& name : names) {
        makeMIDFilename(fastaPath, name.c_str(), fastaName);
        pairs.push_back(fastaPairOf(fastaName));
    }
    return pairs;
}

}  // namespace

std::vector<FastaPair> splitOutputPairs(const FastasetOptions& opt, const char* fastaPath, int handleCount) {
    return pairsOf(opt, fastaPath, uniqueMIDNames(handleCount));
}

std::vector<FastaPair> schemeOutputPairs(const FastasetOptions& opt, const char* fastaPath,
                                         const char* firstInput) {
    std::vector<std::string> names;
    // The scheme and the first input are joined in the scheme@input form of an input argument and
    // handed to argumentMIDNames.
    argumentMIDNames((opt.scheme + "@" + firstInput).c_str(), names);
    return pairsOf(opt, fastaPath, names);
}

void splitByMID(void* sc, const FastasetOptions& opt, const char* fastaPath, int handleCount) {
    if (opt.split == SPLIT_FILES) {
        printf("Generating the split fasta file(s)...\n");
        fflush(stdout);
    }
    std::vector<Group> groups;
    for (const std::string& name : uniqueMIDNames(handleCount)) groups.push_back({name, true, {}, 0});
    size_t midGroups = groups.size();
    if (opt.hasUmid) groups.push_back({opt.umid, true, {}, 0});

    std::unordered_map<std::string, std::vector<size_t>> byName;
    // A name can map to more than one group when -umid repeats a MID name. A read with that name
    // is then added to each of those groups, and counts as a MID read in every one of them when it
    // carries a MID.
    for (size_t g = 0; g < groups.size(); g++) byName[groups[g].name].push_back(g);

    int total = scGetNumSeq(sc);
    std::string name;
    for (int i = 0; i < total; i++) {
        void* s = scGetSeq(sc, i);
        const char* mid = midNameOf(s);
        // Reads with no MID are dropped unless -umid gives them a group; reads whose MID name
        // matches no group are dropped too.
        if (!mid && !opt.hasUmid) continue;
        name = mid ? mid : opt.umid;
        auto it = byName.find(name);
        if (it == byName.end()) continue;
        for (size_t g : it->second) {
            groups[g].reads.push_back(s);
            if (mid) groups[g].midReads++;
        }
    }

    // With the default scheme, keep only the family of MID names (those
    // starting with "MID" or the others) that holds more reads.
    if (opt.defaultScheme) {
        // For example, MID groups holding 120 matched reads against 80 in the others drop the
        // others. A tie keeps both families, and the -umid group, which sits beyond midGroups, is
        // never dropped.
        long long midReads = 0, otherReads = 0;
        for (size_t g = 0; g < midGroups; g++) {
            bool isMID = groups[g].name.compare(0, 3, "MID") == 0;
            (isMID ? midReads : otherReads) += groups[g].midReads;
        }
        for (size_t g = 0; g < midGroups; g++) {
            bool isMID = groups[g].name.compare(0, 3, "MID") == 0;
            if ((isMID && midReads < otherReads) || (!isMID && otherReads < midReads))
                groups[g].kept = false;
        }
    }

    for (const Group& group : groups) {
        if (!group.kept) continue;
        if (opt.split == SPLIT_INFO) {
            printf("  %s:  %d reads\n", group.name.c_str(), (int)group.reads.size());
            continue;
        }
        printf("  %s:", group.name.c_str());
        if (group.reads.empty()) {
            printf("  0 reads found.\n");
            fflush(stdout);
            continue;
        }
        // Each kept, non-empty group gets its own collection of its reads, written under the file
        // name pairsOf gives that group.
        void* part = scNew();
        for (void* s : group.reads) scAddSeq(part, s);
        std::string fastaName;
        makeMIDFilename(fastaPath, group.name.c_str(), fastaName);
        const FastaPair files = fastaPairOf(fastaName);
        generateSeqs(part, files.fasta.c_str(), files.qual.c_str(), opt.trimmedOutput);
    }
    fflush(stdout);
}
