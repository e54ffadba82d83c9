// Saving the read store: the input file list (text) and the read list
// (big-endian binary). Each file is written beside its final path and
// renamed into place once complete, so a crash never leaves a cut state.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "BinaryIO.h"
#include "Context.h"
#include "Failure.h"
#include "InputFile.h"
#include "ReplaceFile.h"
#include "SeqCache.h"
#include "SeqFile.h"
#include "Util.h"

namespace {

const char* const WRITE_FAILED = "Error:  Cannot write project state files.\n";

// A temporary file beside `path`; dies when it cannot be made.
FILE* openTemp(const std::string& path, StreamReplacement& temp) {
    FILE* fp = openReplacement(path, temp);
    if (!fp) die("%s", WRITE_FAILED);
    return fp;
}

// Renames the complete temporary file over `path`; dies on any failure.
void commitTemp(FILE* fp, const StreamReplacement& temp, const std::string& path) {
    if (!commitReplacement(fp, temp, path)) die("%s", WRITE_FAILED);
}

}  // namespace

// Each list is written on its own, so one can be saved without the other.
void SeqCache::write(bool writeFileList, bool writeReadList) {
    if (writeFileList) _writeFileList(context->sfmPath);
    if (writeReadList) _writeReadList(context->scmPath);
}

void SeqCache::_writeFileList(const std::string& path) {
    StreamReplacement temp;
    FILE* fp = openTemp(path, temp);
    // The stamp line comes first, as readMetadata expects.
    fprintf(fp, "%d\n", refSetStamp);
    for (SeqFile* f : sfmList) {
        bool sff = f->fileType == InputFile::SFF_INPUT;
        bool qual = f->inputFile && f->inputFile->hasQual();
        // Each line carries all 21 fields after the name, the longest layout parseFileLine
        // accepts, in the order _loadFileLine maps them. 64-bit totals go out as decimal text for
        // parseTotal. SFF files are saved by base name because the reader joins them to sffDir.
        fprintf(fp, "%s\t%d\t%d\t%d\t%d\t%d\t%s\t%d\t%s\t%d\t%s\t%d\t%s\t%d\t%d\t%s\t%d\t%d\t%d\t%d\t%s\t%s\n",
                sff ? f->baseName.c_str() : f->path.c_str(), sff ? 1 : 0, qual ? 1 : 0, f->numFlows, f->flowgramBytes,
                f->numSeqs, uint64tos(f->numBases).c_str(), f->numKeptSeqs, uint64tos(f->numKeptBases).c_str(),
                f->numShortSeqs, uint64tos(f->numShortBases).c_str(), f->spareCounts[0],
                uint64tos(f->spareTotals[0]).c_str(), f->spareCounts[1], f->spareCounts[2],
                uint64tos(f->spareTotals[1]).c_str(), f->maxSeqLength, f->numPairedSeqs, f->spareCounts[3],
                f->spareCounts[4], uint64tos(f->endOffset).c_str(), uint64tos(f->qualEndOffset).c_str());
    }
    commitTemp(fp, temp, path);
}

void SeqCache::_writeReadList(const std::string& path) {
    StreamReplacement temp;
    FILE* fp = openTemp(path, temp);
    const int numSeqs = getNumSequences();
    // The header is always written, so the reader never takes the version-0 path for files made
    // here.
    writeuint4(fp, STATE_MAGIC);
    writeuint4(fp, STATE_VERSION);
    writeuint4(fp, (unsigned)numSeqs);
    // Ids past the last page known to accnoSet are written with no name.
    const int knownNames = (int)accnoSet.pageIds.size();
    for (int i = 0; i < numSeqs; i++) {
        const SeqCacheMetadata& m = scmList[(size_t)i];
        const int fileIdx = m.getFileIdx();
        SAFE_ASSERT(fileIdx < (int)sfmList.size());
        SeqFile* f = sfmList[(size_t)fileIdx];
        const bool qual = _hasQualEntries(f);
        // Each fixed record is 35 bytes, in the order _readReadList expects for version 2. The
        // quality slots are zero for files without quality entries.
        writeuint2(fp, (unsigned short)fileIdx);
        writeuint8(fp, f->getFileByteOffset(i));
        writeuint8(fp, qual ? f->getQualFileByteOffset(i) : 0);
        writeuint4(fp, (unsigned)f->getFileByteSize(i));
        writeuint4(fp, qual ? (unsigned)f->getQualByteSize(i) : 0);
        writeuint4(fp, m.length);
        writeuint2(fp, (unsigned short)m.getStart());
        writeuint1(fp, (unsigned char)m.getFlags());
        writeuint1(fp, readStatus[(size_t)i]);
        const char* name = i < knownNames ? getAccno(i) : nullptr;
        // Names are cut to MAX_ACCNO_LENGTH, the longest the reader accepts.
        size_t n = name ? std::min(strlen(name), (size_t)MAX_ACCNO_LENGTH) : 0;
        writeuint1(fp, (unsigned char)n);
        // An empty name is just its length byte.
        if (n > 0 && fwrite(name, 1, n, fp) != n) {
            fclose(fp);
            unlink(temp.tempPath.c_str());
            die("%s", WRITE_FAILED);
        }
    }
    commitTemp(fp, temp, path);
}
