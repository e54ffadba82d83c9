// Saving the chord graph: every chord's columns and space columns and every
// node with its sequence range and differences, big-endian, with a trailer
// of per-chord record offsets. Version 3 is current; version 1 has one-byte
// fields and keeps only difference offsets. The file is written beside its
// path and renamed into place when complete.
#include <string>
#include <vector>

#include "BinaryIO.h"
#include "ChordMatrix.h"
#include "ReplaceFile.h"

namespace {

const char* const WRITE_FAILED = "Error:  Cannot write project state files.\n";

void writeBlock(FILE* fp, const char* bytes, int n) {
    if (n == 0) return;
    const size_t numbytes = fwrite(bytes, 1, (size_t)n, fp);
    SAFE_ASSERT(numbytes > 0);
}

// One field of the version in use: a byte in version 1, else `wide` bytes.
void writeField(FILE* fp, int version, int wide, unsigned value) {
    if (version == 1)
        writeuint1(fp, (unsigned char)value);
    else if (wide == 2)
        writeuint2(fp, (unsigned short)value);
    else
        writeuint4(fp, value);
}

// The character a difference at column col must have for the older layouts,
// which keep only its offset.
char impliedChar(const Chord* chord, int col) { return chord->spaces_test(col) ? chord->getColChar(col) : '-'; }

}  // namespace

void ChordMatrix::write(const std::string& path) { _writeState(path, STATE_VERSION); }

void ChordMatrix::write_v1_format(const std::string& path) {
    _checkV1Writable();
    _writeState(path, 1);
}

void ChordMatrix::write_v0_format(std::string) { SAFE_ASSERT(false); }

// Version 1 cannot hold wide fields, long node ranges or substitutions; a
// graph that needs them is refused rather than written with data lost.
void ChordMatrix::_checkV1Writable() const {
    const int n = chordCache->getNumChords();
    for (int id = 0; id < n; id++) {
        const Chord* chord = chordCache->getChord(id);
        if (!chord || chord->getLength() == 0) continue;
        bool ok = chord->getLength() <= 255;
        for (ChordNodePtr cn = chord->getNodeList(); ok && cn != nullptr; cn = cn->getChordNext()) {
            ok = cn->getChordOffset() <= 255 && cn->getChordLength() <= 255 && cn->getSeqLength() <= 256 &&
                 cn->getNumDiffs() <= 255;
            for (int k = 0; ok && k < cn->getNumDiffs(); k++) {
                const unsigned v = cn->getDiffVal(k);
                const int col = cn->getChordOffset() + ChordNode::diffOffset(v);
                ok = ChordNode::diffOffset(v) <= 255 && col < chord->getLength() &&
                     ChordNode::diffChar(v) == impliedChar(chord, col);
            }
        }
        if (!ok) die("Error:  Chord %d cannot be saved in version 1 of the project state files.\n", id);
    }
}

void ChordMatrix::_writeState(const std::string& path, int version) {
    StreamReplacement temp;
    FILE* fp = openReplacement(path, temp);
    if (!fp) die("Error:  Unable to open file %s in mode '%s'.\n", path.c_str(), "w");

    writeuint4(fp, STATE_MAGIC);
    const char versionBytes[4] = {0, 0, 0, (char)version};
    writeBlock(fp, versionBytes, 4);
    const int numChords = chordCache->getNumChords();
    writeuint4(fp, (unsigned)numChords);
    writeuint4(fp, 0);
    writeuint8(fp, 0);

    std::vector<uint64_t> offsets;
    offsets.reserve((size_t)numChords);
    unsigned numWritten = 0;
    stringbuffer cols(128);
    std::vector<int> spaceCols;
    for (int i = 0; i < chordCache->getNumChords(); i++) {
        const Chord* chord = chordCache->getChord(i);
        if (!chord || chord->getLength() == 0) {
            offsets.push_back(0);
            continue;
        }
        numWritten++;
        offsets.push_back((uint64_t)ftello(fp));
        const int len = chord->getLength();
        cols.clear();
        chord->getColChars(cols, 0, len);
        spaceCols.clear();
        if (chord->getNumSpaces() != 0)
            for (int c = 0; c < MAX_CHORD_LEN && c < len; c++)
                if (chord->spaces_test(c)) spaceCols.push_back(c);

        writeuint4(fp, (unsigned)chord->getId());
        writeField(fp, version, 2, (unsigned)len);
        writeField(fp, version, 2, (unsigned)spaceCols.size());
        writeBlock(fp, cols.getText(), len);
        for (int c : spaceCols) writeField(fp, version, 2, (unsigned)c);

        unsigned numNodes = 0;
        for (ChordNodePtr cn = chord->getNodeList(); cn != nullptr; cn = cn->getChordNext()) numNodes++;
        writeuint4(fp, numNodes);
        for (ChordNodePtr cn = chord->getNodeList(); cn != nullptr; cn = cn->getChordNext()) {
            writeuint4(fp, (unsigned)cn->getSeqId());
            writeField(fp, version, 2, (unsigned)cn->getChordOffset());
            writeField(fp, version, 2, (unsigned)cn->getChordLength());
            writeuint4(fp, (unsigned)cn->getSeqStart());
            writeuint4(fp, (unsigned)cn->getSeqEnd());
            writeField(fp, version, 2, (unsigned)cn->getNumDiffs());
            for (int k = 0; k < cn->getNumDiffs(); k++) {
                const unsigned v = cn->getDiffVal(k);
                writeField(fp, version, 2, version == 1 ? (unsigned)ChordNode::diffOffset(v) : v);
            }
        }
    }

    const uint64_t trailerOffset = (uint64_t)ftello(fp);
    fseeko(fp, 12, SEEK_SET);
    writeuint4(fp, numWritten);
    writeuint8(fp, trailerOffset);
    fseeko(fp, (off_t)trailerOffset, SEEK_SET);
    const int offsetListSize = (int)offsets.size();
    SAFE_ASSERT(offsetListSize == numChords);
    for (uint64_t off : offsets) writeuint8(fp, off);
    if (!commitReplacement(fp, temp, path)) die("%s", WRITE_FAILED);
}
