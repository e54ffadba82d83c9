// Bulk loading of reads that an output stage will walk in a known order:
// the output list (named reads loaded in one pass in read id order) and the
// sequential lists (raw records read back from the serial I/O file).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Context.h"
#include "Failure.h"
#include "InputFile.h"
#include "PreadPageReader.h"
#include "SeqCache.h"
#include "SeqFile.h"
#include "Sequence.h"

namespace {

const size_t SIO_BUFFER = 100000;
// A reference's record in the serial I/O file.
const uint64_t SIO_REF_RECORD = 100;

}  // namespace

// With unlimitedCache nothing changes, not even the two flags; otherwise every cached node goes
// onto the free list with its Sequence kept for reuse, and its slot is nulled so
// addToOutputSeqList can fill it again.
void SeqCache::resetOutputSeqList(bool on) {
    if (unlimitedCache) return;
    for (CACHE_STRUCT*& slot : theCache) {
        if (!slot) continue;
        slot->prev = nullptr;
        slot->next = freeNodes;
        freeNodes = slot;
        slot = nullptr;
    }
    // No node is cached any more, so the LRU chain starts empty and the node count restarts at
    // zero.
    lruHead = nullptr;
    numCacheNodes = 0;
    // addToOutputSeqList and the file path of readOutputSeqList both assert that these two flags
    // are set, so this call must come first.
    useOutputSeqList = resettingOutputSeqList = on;
}

// Builds the list one read at a time: the slot array grows with nulls, and each listed read takes
// a node from the free list or a new one with its own Sequence.
void SeqCache::addToOutputSeqList(int seqId) {
    if (unlimitedCache) return;
    SAFE_ASSERT(useOutputSeqList && resettingOutputSeqList);
    while ((int)theCache.size() <= seqId) theCache.push_back(nullptr);
    // A read listed twice keeps its first node, so numCacheNodes counts each read once.
    if (theCache[(size_t)seqId]) return;
    CACHE_STRUCT* node = freeNodes;
    if (node) {
        freeNodes = node->next;
    } else {
        node = new CACHE_STRUCT;
        node->seq = new Sequence();
    }
    node->prev = node->next = nullptr;
    node->refCount = 0;
    theCache[(size_t)seqId] = node;
    numCacheNodes++;
}

// Re-reads one listed read as getSequence does, from its file or from the
// record bytes in pagebuf.
void SeqCache::_decodeListedRead(int seqId, bool wantBases, bool wantQuals, bool wantFlows, unsigned char* pagebuf,
                                 bool lastFlag, bool storeStart) {
    // The read must already hold a node from addToOutputSeqList; its Sequence is cleared and
    // refilled in place.
    Sequence* seq = theCache[(size_t)seqId]->seq;
    SeqCacheMetadata& m = scmList.at((size_t)seqId);
    SeqFile* file = sfmList.at((size_t)getSeqFileIdx(seqId));
    seq->clear();
    uint16_t start = (uint16_t)m.getStart();
    // The start is learned only in an assembly project and only when none is stored yet (0).
    const bool learnStart = context->projectKind == Context::ASSEMBLY_PROJECT && start == 0;
    file->readSequence(seq, seqId, (int)m.length, start, m.hasFlag(SeqCacheMetadata::LEFT_HALF),
                       m.hasFlag(SeqCacheMetadata::RIGHT_HALF), wantBases, wantQuals, wantFlows, learnStart, true,
                       pagebuf, lastFlag);
    // When storeStart is set and readSequence hands back a different start, the new start is
    // written to the metadata.
    if (storeStart && start != (uint16_t)m.getStart()) m.setStart(start);
    seq->id = seqId;
    // Clip points need bases, so they are set only when bases were asked for.
    if (wantBases) setClipPoints(seq, seqId);
}

// Fills every listed read's Sequence, either from the stored bases and scores or by reading its
// file; references get only their name.
void SeqCache::readOutputSeqList(bool wantBases, bool wantQuals, bool wantFlows, bool fromFiles) {
    if (!fromFiles) {
        stringbuffer text;
        std::vector<unsigned char> classes;
        for (int seqId = 0; seqId < (int)theCache.size(); seqId++) {
            if (!theCache[(size_t)seqId]) continue;
            Sequence* seq = theCache[(size_t)seqId]->seq;
            seq->clear();
            const char* name = getAccno(seqId);
            seq->accno.clear();
            if (name) seq->accno.append(name, (int)strlen(name));
            if (isRefSeq(seqId)) continue;
            getSeqBases(seqId, text);
            getSeqBasesScores(seqId, classes, 1, text.getLen());
            seq->setSequence(text.getLen(), text.getText());
            seq->setQualityScores((int)classes.size(), classes.data());
            seq->id = seqId;
            // An empty read still gets length 1, so trimStart 0 and trimEnd 0 stay a valid range:
            // 0 bases gives n = 1 and trimEnd = 0.
            const int n = std::max(text.getLen(), 1);
            seq->trimStart = 0;
            seq->trimEnd = n - 1;
            seq->length = n;
        }
        resettingOutputSeqList = false;
        return;
    }
    // Unlike the stored-bases path, this return leaves resettingOutputSeqList set.
    if (unlimitedCache) return;
    SAFE_ASSERT(useOutputSeqList && resettingOutputSeqList);
    setFileReadMode(true);
    // Without paged reads, each read is fetched on its own, with a file read advice before and
    // after it.
    if (!context->pagedOutputRead) {
        for (int seqId = 0; seqId < (int)theCache.size(); seqId++) {
            if (!theCache[(size_t)seqId]) continue;
            const bool ref = isRefSeq(seqId);
            doFileReadAdvise(seqId, true);
            // References are decoded without bases, qualities or flows.
            _decodeListedRead(seqId, wantBases && !ref, wantQuals && !ref, wantFlows && !ref, nullptr, false, true);
            doFileReadAdvise(seqId, false);
        }
    } else {
        // Paged reads queue up to getAioMax records at a time by descriptor, offset and size, then
        // decode each one from the bytes the reader returns, in arrival order; for example, with a
        // batch of 64 and 150 slots, the windows are 0–63, 64–127 and 128–149.
        std::unique_ptr<PreadPageReader> reader(new PreadPageReader());
        const int batch = PageReader::getAioMax();
        for (int first = 0; first < (int)theCache.size(); first += batch) {
            reader->clear();
            const int last = std::min((int)theCache.size(), first + batch);
            for (int seqId = first; seqId < last; seqId++) {
                if (!theCache[(size_t)seqId]) continue;
                SeqFile* file = sfmList.at((size_t)getSeqFileIdx(seqId));
                reader->add(fileno(file->getFileFP()), seqId, file->getFileByteOffset(seqId),
                            (uint32_t)file->getFileByteSize(seqId));
            }
            reader->start();
            while (reader->requestCount > 0 && !reader->done) {
                std::pair<int, unsigned char*> got = reader->next();
                // Returned entries with a negative id carry no record and are skipped.
                if (got.first < 0) continue;
                const int id = got.first;
                SAFE_ASSERT(isSeqInCache(id));
                const bool ref = isRefSeq(id);
                _decodeListedRead(id, wantBases && !ref, wantQuals && !ref, wantFlows && !ref, got.second, false,
                                  true);
            }
        }
    }
    resettingOutputSeqList = false;
}

// At most one list is added per call, so list may be at most the current count; a larger value
// leaves at() out of range, and it throws.
void SeqCache::addToSequentialOutputList(int list, int seqId) {
    if (list >= (int)sequentialOutputLists.size()) sequentialOutputLists.emplace_back();
    sequentialOutputLists.at((size_t)list).push_back(seqId);
}

// The bytes one record takes in the serial I/O file: a fixed size for references, the file's
// record bytes for reads, plus the quality-file bytes for FASTA reads.
uint64_t SeqCache::_sioRecordLength(int seqId) {
    if (isRefSeq(seqId)) return SIO_REF_RECORD;
    SeqFile* file = sfmList.at((size_t)getSeqFileIdx(seqId));
    uint64_t n = file->getFileByteSize(seqId);
    if (file->fileType == InputFile::FASTA_FILE) n += file->getQualByteSize(seqId);
    return n;
}

// Records are read back to back in the order of ids, so ids must follow the order the records were
// written; a short read ends the run.
void SeqCache::_readSioRecords(FILE* fp, const std::vector<int>& ids, bool storeStart, bool zeroAfter) {
    std::vector<unsigned char> buf(SIO_BUFFER);
    for (int seqId : ids) {
        const uint64_t length = _sioRecordLength(seqId);
        // The buffer grows when a record plus a margin of 100 bytes would not fit: with 100000
        // bytes, a record of 99950 needs 100050, so the buffer becomes 199950 zeroed bytes.
        if (length + 100 >= buf.size()) buf.assign((size_t)length + SIO_BUFFER, 0);
        if (fread(buf.data(), 1, (size_t)length, fp) != (size_t)length)
            die("Error:  Unable to read from SIO temporary file.\n");
        Sequence* seq = isSeqInCache(seqId) ? theCache[(size_t)seqId]->seq : nullptr;
        SAFE_ASSERT(seq != __null);
        // Every listed record is decoded with bases, qualities and flows, from the buffer and with
        // lastFlag set.
        _decodeListedRead(seqId, true, true, true, buf.data(), true, storeStart);
        // Clearing the used bytes keeps a shorter next record from seeing the tail of this one.
        if (zeroAfter) std::fill(buf.begin(), buf.begin() + (long)length, 0);
    }
}

// The serial I/O file is opened once and stays open across calls, so successive lists are read on
// from where the last one stopped.
void SeqCache::readOutputSeqListSequential(int list) {
    if (!sioFile) {
        const std::string& path = context->serialIOFilePath;
        sioFile = fopen(path.c_str(), "rb");
        if (!sioFile) die("Error: could not open %s\n", path.c_str());
        struct stat st;
        // When fstat fails, the size is taken as 0.
        sioFileSize = fstat(fileno(sioFile), &st) == 0 ? (uint64_t)st.st_size : 0;
    }
    // Once the whole file has been consumed, the next list starts again at the first record.
    if ((uint64_t)ftello(sioFile) == sioFileSize) rewind(sioFile);
    _readSioRecords(sioFile, sequentialOutputLists.at((size_t)list), true, true);
    resettingOutputSeqList = false;
}

// Opens the given file fresh on each call and reads ids from its start; starts are not stored and
// the buffer is not zeroed, and the list number is ignored.
void SeqCache::readOutputSeqListSequential(int list, const std::string& path, const std::vector<int>& ids) {
    (void)list;
    FILE* fp = fopen(path.c_str(), "rb");
    if (!fp) fatal("Error:  Unable to read SIO temporary file:  %s\n", path.c_str());
    _readSioRecords(fp, ids, false, false);
    fclose(fp);
    resettingOutputSeqList = false;
}

// Writes each sequential list to seqIdList in the output directory as an "Iteration k" line
// followed by one tab-indented id per line; when the file cannot be opened, nothing is written.
void SeqCache::printSequentialIdList() {
    FILE* fp = fopen((context->outputDir + "/seqIdList").c_str(), "w");
    if (!fp) return;
    for (size_t k = 0; k < sequentialOutputLists.size(); k++) {
        fprintf(fp, "Iteration %d\n", (int)k);
        for (int seqId : sequentialOutputLists[k]) fprintf(fp, "\t%d\n", seqId);
    }
    fclose(fp);
}
