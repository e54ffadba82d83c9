// Loading the chord graph from its state file, whole or chord by chord:
// versions 3 and 2 (wide fields), version 1 (one-byte fields) and the
// unversioned layout. Nodes are collected, sorted by sequence and position
// and linked into their chains; assembly projects get their edges back.
// An empty file, what a project with nothing saved has, loads nothing. A
// file that cannot be read, is cut short or whose header does not match its
// size is refused: a graph is loaded whole or not at all.
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "BinaryIO.h"
#include "ChordMatrix.h"
#include "SeqCache.h"

namespace {

const char* const CANNOT_READ = "Error:  Cannot read project state files.\n";
const char* const BAD_VERSION = "Error:  Invalid version of project state files.\n";
const char* const BAD_FORMAT = "Error:  Invalid format of project state files.\n";

FILE* openState(const std::string& path) {
    FILE* fp = fopen(path.c_str(), "rb");
    if (!fp) die("%s", CANNOT_READ);
    return fp;
}

bool readSome(FILE* fp, void* buf, size_t n) { return n == 0 || fread(buf, 1, n, fp) == n; }

void readOrFail(FILE* fp, void* buf, size_t n) {
    if (!readSome(fp, buf, n)) fatal("%s", BAD_FORMAT);
}

// Opens a state file and reads its first `n` bytes. An empty file is what
// a project with nothing saved has: null, nothing to load. A file shorter
// than `n` bytes is cut and fatal; so is one that cannot be read (a
// directory, say), which is not an empty file.
FILE* openStateHead(const std::string& path, unsigned char* head, size_t n) {
    FILE* fp = openState(path);
    const size_t got = fread(head, 1, n, fp);
    if (got == n) return fp;
    const bool readError = ferror(fp) != 0;
    fclose(fp);
    if (got != 0 || readError) fatal("%s", BAD_FORMAT);
    return nullptr;
}

// Opens a state file with the versioned layout and reads its 8-byte head.
// Null when the file is empty, or has the unversioned layout, which
// `matrix` then reads whole; a short head is fatal.
FILE* openVersioned(ChordMatrix& matrix, const std::string& path, unsigned char* head) {
    FILE* fp = openStateHead(path, head, 8);
    if (!fp) return nullptr;
    if (getuint32(head) != ChordMatrix::STATE_MAGIC) {
        fclose(fp);
        matrix.read_v0_format(path);
        return nullptr;
    }
    return fp;
}

uint64_t fileSize(FILE* fp) {
    struct stat st;
    if (fstat(fileno(fp), &st) != 0) fatal("%s", BAD_FORMAT);
    return (uint64_t)st.st_size;
}

struct Header {
    unsigned version = 0;
    unsigned numChords = 0;
    unsigned numWritten = 0;
    uint64_t trailerOffset = 0;
};

// The version of a file that starts with the magic; 0 and above 3 are fatal.
unsigned checkVersion(const unsigned char* head) {
    const unsigned version = getuint32(head + 4);
    if (version == 0 || version > 3) fatal("%s", BAD_VERSION);
    return version;
}

// A whole versioned header, checked against the file: the trailer must sit
// after the header and end the file. A header never patched by a finished
// write, or a file cut anywhere, fails this.
Header checkedHeader(FILE* fp, const unsigned char* head) {
    Header h;
    h.version = getuint32(head + 4);
    h.numChords = getuint32(head + 8);
    h.numWritten = getuint32(head + 12);
    h.trailerOffset = getuint64(head + 16);
    const uint64_t size = fileSize(fp);
    if (h.trailerOffset < (uint64_t)ChordMatrix::STATE_HEADER_SIZE || h.numWritten > h.numChords ||
        h.numChords > 0x7FFFFFFFu || h.trailerOffset > size || size - h.trailerOffset != 8 * (uint64_t)h.numChords)
        fatal("%s", BAD_FORMAT);
    return h;
}

// The rest of a versioned header after its 8-byte head; a cut one is fatal.
Header readVersionedHeader(FILE* fp, const unsigned char* head8) {
    unsigned char head[ChordMatrix::STATE_HEADER_SIZE];
    memcpy(head, head8, 8);
    readOrFail(fp, head + 8, sizeof head - 8);
    return checkedHeader(fp, head);
}

struct ReadBuffers {
    stringbuffer cols{128};
    std::vector<int> spaceCols;
    std::vector<unsigned char> bytes;
    std::vector<int> diffVals;
    std::vector<std::pair<int, char> > diffs;
};

ReadBuffers& readBuffers() {
    static ReadBuffers buffers;
    if (buffers.diffs.capacity() < 1000) buffers.diffs.reserve(1000);
    return buffers;
}

// False at a clean end of file; a record cut short is fatal.
bool readRecordOrEnd(FILE* fp, void* buf, size_t n) {
    const size_t got = fread(buf, 1, n, fp);
    if (got == 0 && feof(fp)) return false;
    if (got != n) fatal("%s", BAD_FORMAT);
    return true;
}

// A chord with the columns and space columns held in `buf`.
Chord* newLoadedChord(bool assembly, int chordId, int chordLen, const ReadBuffers& buf) {
    Chord* chord = new Chord(assembly);
    chord->setId(chordId);
    chord->setLength(chordLen);
    chord->setColumns(buf.cols, buf.spaceCols);
    return chord;
}

// A node with its place in the chord and the sequence; no differences yet.
ChordNodePtr newLoadedNode(int chordId, int chordOffset, int nodeLength, int seqId, int seqStart, int seqEnd) {
    ChordNodePtr cn = ChordNode::newNode();
    cn->setChordId(chordId);
    cn->setChordOffset(chordOffset);
    cn->setChordLength(nodeLength);
    cn->setSeqId(seqId);
    cn->setSeqRange(seqStart, seqEnd);
    return cn;
}

char impliedChar(const Chord* chord, int col) { return chord->spaces_test(col) ? chord->getColChar(col) : '-'; }

// Differences given as offsets only: each takes the character its column
// implies. Offsets outside the node or the chord, or out of order, mean a
// damaged file.
void setImpliedDiffs(ChordNodePtr cn, const Chord* chord, const std::vector<int>& offsets, ReadBuffers& buf) {
    buf.diffs.clear();
    int last = -1;
    for (int o : offsets) {
        const int col = cn->getChordOffset() + o;
        if (o >= cn->getChordLength() || o <= last || col >= chord->getLength()) fatal("%s", BAD_FORMAT);
        last = o;
        buf.diffs.push_back(std::make_pair(o, impliedChar(chord, col)));
    }
    cn->setDiffs(buf.diffs);
}

// A node's bases (its columns less its gaps) must match its sequence
// range; a damaged record that breaks this would send later walks over
// the node past the read.
void checkNodeBases(const Chord* chord, ChordNodePtr cn) {
    int gaps = 0;
    for (ChordCNSpaceIter it(chord, cn); !it.atEnd(); ++it) gaps++;
    if (cn->getChordLength() - gaps != cn->getSeqLength()) fatal("%s", BAD_FORMAT);
}

void checkRange(int seqStart, int seqEnd, int limit) {
    const bool ok = (seqStart <= seqEnd && seqEnd - seqStart <= limit) || (seqStart > seqEnd && seqStart - seqEnd <= limit);
    if (ok) return;
    if (limit == MAX_CHORD_LEN)
        safeAssert("(seqStart <= seqEnd && seqEnd - seqStart <= MAX_CHORD_LEN) || (seqStart > seqEnd && seqStart - seqEnd <= MAX_CHORD_LEN)",
                   __FILE__, __LINE__, __PRETTY_FUNCTION__);
    else
        safeAssert("(seqStart <= seqEnd && seqEnd - seqStart <= 256) || (seqStart > seqEnd && seqStart - seqEnd <= 256)",
                   __FILE__, __LINE__, __PRETTY_FUNCTION__);
}

}  // namespace

void ChordMatrix::read(const std::string& path) { read(path, ChordOffsets()); }

void ChordMatrix::read(const std::string& path, const ChordOffsets& offsets) {
    unsigned char head[8];
    FILE* fp = openVersioned(*this, path, head);
    if (!fp) return;
    if (checkVersion(head) == 1) {
        fclose(fp);
        read_v1_format(path, offsets);
        return;
    }
    _readVersioned(fp, head, offsets);
}

void ChordMatrix::read_v1_format(const std::string& path, const ChordOffsets& offsets) {
    unsigned char head[8];
    FILE* fp = openVersioned(*this, path, head);
    if (!fp) return;
    checkVersion(head);
    // Read with the one-byte layout whatever the header says.
    head[7] = 1;
    head[4] = head[5] = head[6] = 0;
    _readVersioned(fp, head, offsets);
}

void ChordMatrix::_readVersioned(FILE* fp, const unsigned char* head8, const ChordOffsets& offsets) {
    const Header h = readVersionedHeader(fp, head8);
    const int version = (int)h.version;
    const bool narrow = version == 1;
    const int numChords = (int)h.numChords;
    const int numSeq = seqCache->getNumSequences();
    const bool selective = !offsets.empty();
    const size_t numOffsets = offsets.size();
    if (!selective || chordCache->getNumChords() == 0) chordCache->reset(numChords);

    ReadBuffers& buf = readBuffers();
    std::vector<ChordNodePtr> loaded;
    loaded.reserve(100000);
    const size_t chordHeadSize = narrow ? 6 : 8;
    const size_t nodeHeadSize = narrow ? 15 : 18;
    const size_t fieldSize = narrow ? 1 : 2;
    const size_t records = selective ? numOffsets : h.numWritten;
    unsigned char rec[18];

    for (size_t i = 0; i < records; i++) {
        std::pair<int, uint64_t> offsetInfo = selective ? offsets[i] : std::make_pair(0, (uint64_t)0);
        if (selective) {
            if (offsetInfo.second == 0) continue;
            if (offsetInfo.second < (uint64_t)STATE_HEADER_SIZE || offsetInfo.second >= h.trailerOffset ||
                fseeko(fp, (off_t)offsetInfo.second, SEEK_SET) != 0)
                fatal("%s", BAD_FORMAT);
        }
        readOrFail(fp, rec, chordHeadSize);
        const unsigned chordId = getuint32(rec);
        const int chordLen = (int)(narrow ? getuint8(rec + 4) : getuint16(rec + 4));
        const int numSpaceCols = (int)(narrow ? getuint8(rec + 5) : getuint16(rec + 6));
        if (!(numOffsets == 0 || (int)chordId == offsetInfo.first))
            safeAssert("numOffsets == 0 || chordId == offsetInfo.first", __FILE__, __LINE__, __PRETTY_FUNCTION__);
        if (narrow) {
            if (!(chordLen < 256)) safeAssert("chordLen >= 0 && chordLen < 256", __FILE__, __LINE__, __PRETTY_FUNCTION__);
        } else if (!(chordLen < MAX_CHORD_LEN)) {
            safeAssert("chordLen >= 0 && chordLen < MAX_CHORD_LEN", __FILE__, __LINE__, __PRETTY_FUNCTION__);
        }
        if (!(chordId < (unsigned)numChords)) safeAssert("chordId < numChords", __FILE__, __LINE__, __PRETTY_FUNCTION__);

        buf.bytes.resize((size_t)chordLen + fieldSize * (size_t)numSpaceCols);
        readOrFail(fp, buf.bytes.data(), buf.bytes.size());
        buf.cols.clear();
        if (chordLen > 0) buf.cols.append((const char*)buf.bytes.data(), chordLen);
        buf.spaceCols.clear();
        for (int k = 0; k < numSpaceCols; k++) {
            const unsigned char* p = buf.bytes.data() + chordLen + fieldSize * (size_t)k;
            const int col = (int)(narrow ? getuint8(p) : getuint16(p));
            if (col >= chordLen) fatal("%s", BAD_FORMAT);
            buf.spaceCols.push_back(col);
        }
        Chord* chord = newLoadedChord(isAssemblyProject(), (int)chordId, chordLen, buf);
        chordCache->update(chord);

        readOrFail(fp, rec, 4);
        const unsigned numNodes = getuint32(rec);
        for (unsigned n = 0; n < numNodes; n++) {
            readOrFail(fp, rec, nodeHeadSize);
            const unsigned seqId = getuint32(rec);
            const int chordOffset = (int)(narrow ? getuint8(rec + 4) : getuint16(rec + 4));
            const int nodeLength = (int)(narrow ? getuint8(rec + 5) : getuint16(rec + 6));
            const int seqStart = (int)getuint32(rec + (narrow ? 6 : 8));
            const int seqEnd = (int)getuint32(rec + (narrow ? 10 : 12));
            const int numDiffs = (int)(narrow ? getuint8(rec + 14) : getuint16(rec + 16));
            if (!(seqId < (unsigned)numSeq)) safeAssert("seqId < numSeq", __FILE__, __LINE__, __PRETTY_FUNCTION__);
            checkRange(seqStart, seqEnd, narrow ? 256 : MAX_CHORD_LEN);
            buf.bytes.resize(fieldSize * (size_t)numDiffs);
            readOrFail(fp, buf.bytes.data(), buf.bytes.size());
            if (chordOffset + nodeLength > chordLen || seqStart < 1 || seqEnd < 0) fatal("%s", BAD_FORMAT);

            ChordNodePtr cn = newLoadedNode((int)chordId, chordOffset, nodeLength, (int)seqId, seqStart, seqEnd);
            buf.diffVals.clear();
            for (int k = 0; k < numDiffs; k++) {
                const unsigned char* p = buf.bytes.data() + fieldSize * (size_t)k;
                buf.diffVals.push_back((int)(narrow ? getuint8(p) : getuint16(p)));
            }
            if (version == 3) {
                int last = -1;
                for (int v : buf.diffVals) {
                    const int o = ChordNode::diffOffset((unsigned)v);
                    if (o >= nodeLength || o <= last || (v >> 13) > 6) fatal("%s", BAD_FORMAT);
                    last = o;
                }
                cn->setDiffVals(buf.diffVals);
            } else {
                setImpliedDiffs(cn, chord, buf.diffVals, buf);
            }
            checkNodeBases(chord, cn);
            loaded.push_back(cn);
        }
    }
    // A whole load reads every record up to the trailer.
    if (!selective && (uint64_t)ftello(fp) != h.trailerOffset) fatal("%s", BAD_FORMAT);
    fclose(fp);
    _linkLoaded(loaded, selective);
}

void ChordMatrix::read_v0_format(std::string path) {
    unsigned char rec[22];
    FILE* fp = openStateHead(path, rec, 8);
    if (!fp) return;
    const int numChords = (int)getuint32(rec);
    const unsigned numRecords = getuint32(rec + 4);
    if (numChords < 0 || numRecords > (unsigned)numChords) fatal("%s", BAD_FORMAT);
    chordCache->reset(numChords);
    ReadBuffers& buf = readBuffers();

    for (unsigned i = 0; i < numRecords; i++) {
        readOrFail(fp, rec, 6);
        const unsigned chordId = getuint32(rec);
        const int chordLen = (int)getuint8(rec + 4);
        const int numSpaceCols = (int)getuint8(rec + 5);
        if (!(chordId < (unsigned)numChords)) safeAssert("chordId < numChords", __FILE__, __LINE__, __PRETTY_FUNCTION__);
        buf.bytes.resize((size_t)chordLen + (size_t)numSpaceCols);
        readOrFail(fp, buf.bytes.data(), buf.bytes.size());
        buf.cols.clear();
        if (chordLen > 0) buf.cols.append((const char*)buf.bytes.data(), chordLen);
        buf.spaceCols.clear();
        for (int k = 0; k < numSpaceCols; k++) {
            const int col = buf.bytes[(size_t)chordLen + (size_t)k];
            if (col >= chordLen) fatal("%s", BAD_FORMAT);
            buf.spaceCols.push_back(col);
        }
        Chord* chord = newLoadedChord(isAssemblyProject(), (int)chordId, chordLen, buf);
        chordCache->update(chord);
    }

    const bool edges = keepsEdges();
    bool terminated = false;
    while (!terminated && readRecordOrEnd(fp, rec, 8)) {
        const int seqId = (int)getuint32(rec);
        const unsigned numNodes = getuint32(rec + 4);
        if (seqId == INTNULL) {
            terminated = true;
            break;
        }
        if (!(seqId >= 0 && seqId < seqCache->getNumSequences()))
            safeAssert("seqId < seqCache->getNumSequences()", __FILE__, __LINE__, __PRETTY_FUNCTION__);
        const bool isRef = seqCache->isRefSeq(seqId);
        int nextPos = 1;
        bool waiting = false;
        ChordNodePtr prev;
        for (unsigned n = 0; n < numNodes; n++) {
            readOrFail(fp, rec, 15);
            const unsigned chordId = getuint32(rec);
            const int chordOffset = (int)getuint8(rec + 4);
            const int nodeLength = (int)getuint8(rec + 5);
            const int seqStart = (int)getuint32(rec + 6);
            const int seqEnd = (int)getuint32(rec + 10);
            const int numDiffs = (int)getuint8(rec + 14);
            if (!(chordId < (unsigned)numChords)) safeAssert("chordId < numChords", __FILE__, __LINE__, __PRETTY_FUNCTION__);
            checkRange(seqStart, seqEnd, 256);
            buf.bytes.resize((size_t)numDiffs);
            readOrFail(fp, buf.bytes.data(), buf.bytes.size());
            Chord* chord = chordCache->getChord((int)chordId);
            if (!chord || chordOffset + nodeLength > chord->getLength() || seqStart < 1 || seqEnd < 0)
                fatal("%s", BAD_FORMAT);

            ChordNodePtr cn = newLoadedNode((int)chordId, chordOffset, nodeLength, seqId, seqStart, seqEnd);
            buf.diffVals.assign(buf.bytes.begin(), buf.bytes.end());
            setImpliedDiffs(cn, chord, buf.diffVals, buf);
            checkNodeBases(chord, cn);
            cn->setSeqNext(ChordNodePtr());
            // A sequence's nodes come in one record, in position order.
            if ((prev == nullptr && seqList.at(seqId) != nullptr) ||
                (prev != nullptr && prev->getSeqAbsEnd() >= cn->getSeqAbsStart()))
                fatal("%s", BAD_FORMAT);
            if (isRef) _indexRefNode(seqId, cn, nextPos, waiting);
            if (prev == nullptr)
                seqList.at(seqId) = cn;
            else
                prev->setSeqNext(cn);
            chord->updateList(cn);
            if (edges) addToEdges(cn, true);
            prev = cn;
        }
        if (isRef && !(refListIndex[seqId].size() > 0))
            safeAssert("refListIndex[seqId].size() > 0", __FILE__, __LINE__, __PRETTY_FUNCTION__);
    }
    if (terminated) {
        // Tag records follow; their content is not used.
        while (readRecordOrEnd(fp, rec, 22)) {
            const size_t a = getuint16(rec + 18), b = getuint16(rec + 20);
            buf.bytes.resize(a * 2 + b * 12);
            readOrFail(fp, buf.bytes.data(), buf.bytes.size());
        }
    }
    fclose(fp);
}

// Appends a reference's node to its index when it starts the next
// 800-position piece; the nodes in between are passed over.
void ChordMatrix::_indexRefNode(int seqId, ChordNodePtr cn, int& nextPos, bool& waiting) {
    if (!waiting) {
        if (!(cn->getSeqStart() <= nextPos))
            safeAssert("cn->getSeqStart() <= nextPos", __FILE__, __LINE__, __PRETTY_FUNCTION__);
        refListIndex[seqId].push_back(cn);
        nextPos += REF_PIECE_LEN;
        waiting = cn->getSeqEnd() < nextPos;
    } else if (cn->getSeqEnd() >= nextPos) {
        waiting = false;
    }
}

void ChordMatrix::_linkLoaded(std::vector<ChordNodePtr>& loaded, bool selective) {
    std::stable_sort(loaded.begin(), loaded.end(), ChordNodeSortFn);
    const bool edges = keepsEdges();
    const int numSeq = seqCache->getNumSequences();
    size_t cnCtr = 0;
    for (int seqId = 0; seqId < numSeq && cnCtr < loaded.size(); seqId++) {
        if (!(cnCtr == loaded.size() || loaded[cnCtr]->getSeqId() >= seqId))
            safeAssert("cnCtr == (int) cnList.size() || cnList[cnCtr]->getSeqId() >= seqId", __FILE__, __LINE__,
                       __PRETTY_FUNCTION__);
        if (loaded[cnCtr]->getSeqId() != seqId) continue;
        const bool isRef = seqCache->isRefSeq(seqId);
        int nextPos = 1;
        bool waiting = false;
        ChordNodePtr prev = selective ? ChordNodePtr() : seqList.at(seqId);
        for (; cnCtr < loaded.size() && loaded[cnCtr]->getSeqId() == seqId; cnCtr++) {
            ChordNodePtr d = loaded[cnCtr];
            Chord* chord = _chordOf(d);
            d->setSeqNext(ChordNodePtr());
            if (!selective) {
                // Nodes of one sequence never share a position.
                if (prev != nullptr && prev->getSeqAbsEnd() >= d->getSeqAbsStart()) fatal("%s", BAD_FORMAT);
                if (isRef) _indexRefNode(seqId, d, nextPos, waiting);
                if (prev == nullptr)
                    seqList.at(seqId) = d;
                else
                    prev->setSeqNext(d);
                if (edges) addToEdges(d, true);
                chord->updateList(d);
                prev = d;
                continue;
            }
            // Into the existing chain, in position order: the walk starts at
            // the node placed last, or at the chain head.
            ChordNodePtr f;
            ChordNodePtr e = prev != nullptr ? prev : seqList.at(seqId);
            while (e != nullptr && e->getSeqAbsEnd() < d->getSeqAbsStart()) {
                f = e;
                e = e->getSeqNext();
            }
            if (e != nullptr && e->getSeqAbsStart() <= d->getSeqAbsEnd() && d->getSeqAbsStart() <= e->getSeqAbsEnd())
                fatal("Error: ChordMatrix::read() : sequence region %d..%d already in chords.\n", d->getSeqAbsStart(),
                      d->getSeqAbsEnd());
            if (edges) {
                removeFromEdges(f);
                removeFromEdges(e);
            }
            d->setSeqNext(e);
            if (f == nullptr)
                seqList.at(seqId) = d;
            else
                f->setSeqNext(d);
            chord->updateList(d);
            if (edges) {
                addToEdges(f, true);
                addToEdges(d, true);
                addToEdges(e, true);
            }
            prev = d;
        }
        if (!selective && isRef) {
            std::vector<ChordNodePtr>& index = refListIndex[seqId];
            if (!(index.size() > 0 && index.at(0) != __null))
                safeAssert("refListIndex[seqId].size() > 0 && refListIndex[seqId].at(0) != __null", __FILE__, __LINE__,
                           __PRETTY_FUNCTION__);
        }
        if (selective && isRef) _rebuildRefIndex(seqId);
    }
}

// Entry k is the node that starts at 800 * k + 1, null where that piece is
// not loaded.
void ChordMatrix::_rebuildRefIndex(int seqId) {
    std::vector<ChordNodePtr>& index = refListIndex[seqId];
    index.clear();
    for (ChordNodePtr cn = seqList.at(seqId); cn != nullptr; cn = cn->getSeqNext()) {
        if (cn->getSeqStrand() != 0 || (cn->getSeqStart() - 1) % REF_PIECE_LEN != 0) continue;
        const size_t k = (size_t)((cn->getSeqStart() - 1) / REF_PIECE_LEN);
        if (index.size() <= k) index.resize(k + 1, ChordNodePtr());
        index[k] = cn;
    }
}

int ChordMatrix::readNumChords(const std::string& path) {
    FILE* fp = openState(path);
    unsigned char head[24];
    int result = INTNULL;
    if (readSome(fp, head, 8) && getuint32(head) == STATE_MAGIC) {
        checkVersion(head);
        if (readSome(fp, head + 8, 16)) result = (int)getuint32(head + 8);
    }
    fclose(fp);
    return result;
}

bool ChordMatrix::readChordOffsets(const std::string& path, ChordOffsets& offsets) {
    FILE* fp = openState(path);
    unsigned char head[STATE_HEADER_SIZE];
    // Without a whole versioned header there is no trailer to read: the
    // offsets stay as they are (a load of such a file refuses it).
    if (!readSome(fp, head, 8) || getuint32(head) != STATE_MAGIC) {
        fclose(fp);
        return false;
    }
    checkVersion(head);
    if (!readSome(fp, head + 8, sizeof head - 8)) {
        fclose(fp);
        return false;
    }
    const Header h = checkedHeader(fp, head);
    const int numChords = chordCache->getNumChords();
    unsigned char entry[8];
    for (std::pair<int, uint64_t>& p : offsets) {
        const int chordId = p.first;
        SAFE_ASSERT(chordId >= 0 && chordId < numChords);
        if (chordCache->getChord(chordId) != nullptr) continue;
        if ((unsigned)chordId >= h.numChords || fseeko(fp, (off_t)(h.trailerOffset + 8 * (uint64_t)chordId), SEEK_SET) != 0)
            fatal("%s", BAD_FORMAT);
        readOrFail(fp, entry, 8);
        p.second = getuint64(entry);
    }
    fclose(fp);
    return !offsets.empty();
}
