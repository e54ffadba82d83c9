// Reads a four-line-record FASTQ input sequentially (returning each record's
// offset and size) or one record of known offset and size. Qualities are
// character codes minus 33 (standard) or 64 (Illumina), clamped to 0..64.
// One thread per reader.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "LineSource.h"
#include "SeqAnnot.h"
#include "stringbuffer.h"

class InputFile;
class Sequence;

class FastqReader {
public:
    FastqReader(InputFile* inputFile, uint64_t offset, uint64_t qualOffset);
    ~FastqReader();
    FastqReader(const FastqReader&) = delete;
    FastqReader& operator=(const FastqReader&) = delete;

    // Nothing left: the file is not open or every record has been read.
    bool isEof();

    // Reads the next record; returns its start offset and size in bytes
    // ((0, 0) without readBody). strict is ignored.
    std::pair<uint64_t, uint64_t> readNextAndTell(Sequence* seq, stringbuffer* bases,
                                                  std::vector<std::pair<int, int> >* upperRuns, bool readBody,
                                                  bool strict, const unsigned char* text = nullptr);
    // One record of numBytes bytes at offset; preRead holds them when given.
    void readSequence(Sequence* seq, uint64_t offset, uint64_t numBytes, bool readBases, bool readQuals,
                      const unsigned char* preRead = nullptr);

    bool parseDescriptionLine(Sequence*, bool) { return false; }
    void resetAnnot();
    void chkVal(const stringbuffer& name, const stringbuffer& value);
    void printAnnot();

    std::string getFileName() const { return fileName; }
    FILE* getFP() const { return fp; }
    void setFileReadMode(bool random);
    void doFileReadAdvise(uint64_t offset, uint64_t numBytes, bool willNeed);

    int recordsRead;
    int descPrimed;
    uint64_t fileOffset;
    stringbuffer descLine;
    stringbuffer prevDescLine;
    const char* curAccno;
    std::string fileName;
    SeqAnnot annot;
    FILE* fp;
    unsigned char* scores;
    int scoresCapacity;
    bool illuminaScores;

private:
    void _addScores(const char* text, const char* end, int& count);
    void _setAccno(Sequence* seq, const char* line, int length);

    LineSource in;
    stringbuffer seqBuf;
    std::vector<unsigned char> readBuf;  // positioned reads; grows to the record
    int scoreTable[256];                 // character to score
};
