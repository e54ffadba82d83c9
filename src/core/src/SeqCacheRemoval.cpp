// Dropping whole read files from the read store: their reads go, the rest
// are renumbered densely in their old order, and the pair registry follows
// the new numbering.
#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ChordMatrix.h"
#include "Failure.h"
#include "InputFile.h"
#include "PairedEndInfo.h"
#include "SeqCache.h"
#include "SeqFile.h"

// Every index is checked, and reference files are refused, before any state changes, so a false
// return leaves the store and seqIdMap as they were. On success seqIdMap maps each old read id to
// (new id, true) for kept reads and to (old id, false) for dropped ones.
bool SeqCache::removeFlowsets(std::vector<int>& fileIndexes, ChordMatrix* matrix,
                              std::map<int, std::pair<int, bool>>& seqIdMap) {
    // Duplicates in fileIndexes collapse in the set, so naming a file twice removes it once.
    const std::set<int> removed(fileIndexes.begin(), fileIndexes.end());
    for (int idx : removed) {
        if (idx < 0 || idx >= (int)sfmList.size()) {
            warn("Error:  Cannot remove input file %d:  the read store has no such file.\n", idx);
            return false;
        }
    }
    // Reference records would be left naming a deleted file.
    for (size_t id = 0; id < scmList.size(); id++) {
        const SeqCacheMetadata& m = scmList[id];
        if (m.hasFlag(SeqCacheMetadata::REFSEQ) && removed.count(m.getFileIdx())) {
            warn("Error:  Cannot remove input file %s:  it holds reference sequences.\n",
                 sfmList[(size_t)m.getFileIdx()]->path.c_str());
            return false;
        }
    }

    // Example: with files 0, 1, 2 and file 1 removed, fileIndexMap is {0: (0, true), 1: (1,
    // false), 2: (1, true)}. Reads are renumbered the same way: if file 1 held reads 3 and 4,
    // reads 5 and 6 of file 2 become 3 and 4.
    std::map<int, std::pair<int, bool>> fileIndexMap;
    for (int i = 0, next = 0; i < (int)sfmList.size(); i++)
        fileIndexMap[i] = removed.count(i) ? std::make_pair(i, false) : std::make_pair(next++, true);
    seqIdMap.clear();
    for (int id = 0, next = 0; id < (int)scmList.size(); id++)
        seqIdMap[id] = removed.count(scmList[(size_t)id].getFileIdx()) ? std::make_pair(id, false)
                                                                        : std::make_pair(next++, true);

    // Cached reads carry their old ids.
    for (int id = 0; id < (int)theCache.size(); id++) deleteCacheNode(id);

    std::deque<SeqCacheMetadata> newList;
    std::deque<uint8_t> newStatus;
    std::vector<std::string> names;
    const int knownNames = (int)accnoSet.pageIds.size();
    int newSeqId = 0;
    int marked = 0;
    for (int seqId = 0; seqId < (int)scmList.size(); seqId++) {
        SeqCacheMetadata m = scmList[(size_t)seqId];
        const int fileIndex = m.getFileIdx();
        const char* name = seqId < knownNames ? accnoSet.get(seqId) : nullptr;
        // Reference records are kept with their status reset to 0; the check above guarantees
        // their file is not being removed.
        if (m.hasFlag(SeqCacheMetadata::REFSEQ)) {
            newStatus.push_back(0);
        } else if (seqIdMap[seqId].second) {
            SAFE_ASSERT(fileIndexMap[fileIndex].second);
            SAFE_ASSERT(seqIdMap[seqId].first == newSeqId);
            m.setFileIdx((uint32_t)fileIndexMap[fileIndex].first);
            newStatus.push_back(readStatus[(size_t)seqId]);
            if (m.hasFlag(SeqCacheMetadata::MARKED)) marked++;
        } else {
            continue;
        }
        newList.push_back(m);
        // Names are taken by old id before accnoSet is cleared, then put back under the new id;
        // reads with an empty name get no entry.
        names.push_back(name ? name : "");
        newSeqId++;
    }
    scmList.swap(newList);
    readStatus.swap(newStatus);
    accnoSet.clear();
    for (int id = 0; id < (int)names.size(); id++)
        if (!names[(size_t)id].empty()) accnoSet.put(id, names[(size_t)id].c_str(), (int)names[(size_t)id].size());
    numMarkedReads = marked;

    std::vector<SeqFile*> newFiles;
    std::vector<std::string> libraryNames;
    int removedReads = 0;
    for (int i = 0; i < (int)sfmList.size(); i++) {
        SeqFile* f = sfmList[(size_t)i];
        if (removed.count(i)) {
            removedReads += f->numReads();
            delete f;
            continue;
        }
        // removedReads sums the reads of the removed files met so far, so each kept file's first
        // id drops by the reads removed before it. In the example above file 2 moves from 5 to 3.
        f->firstSeqId = std::max(0, f->firstSeqId - removedReads);
        if (f->fileType == InputFile::SFF_INPUT && f->inputFile && f->inputFile->pairedEnd)
            libraryNames.push_back(f->inputFile->library.empty() ? f->inputFile->displayName
                                                                 : f->inputFile->library);
        newFiles.push_back(f);
    }
    sfmList.swap(newFiles);
    // The pair registry and the matrix are updated only after scmList and sfmList use the new
    // numbering, and both get the same old-to-new map.
    pairInfo->removeSequences(seqIdMap, libraryNames);
    if (matrix) matrix->removeSequences(seqIdMap);
    return true;
}
