// Reads a FASTA input with its optional quality companion, sequentially
// (returning each record's byte offset so that it can be fetched again) or
// one record at a remembered offset. Records go into a Sequence with the
// name=value annotations of the description line. One thread per reader.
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

class FastaReader {
public:
    // Records of 1 to this many bytes are re-read with one positioned read.
    static constexpr uint64_t MAX_PREAD_BYTES = 99999;

    FastaReader(InputFile* inputFile, uint64_t fastaOffset, uint64_t qualOffset);
    ~FastaReader();
    FastaReader(const FastaReader&) = delete;
    FastaReader& operator=(const FastaReader&) = delete;

    // Nothing left: the file is not open or every record has been read.
    bool isEof();
    bool isQualEof();

    // Reads the next record; returns the offset of its description line
    // (0 when reading from text). bases, upperRuns and text are optional.
    uint64_t readNextAndTell(Sequence* seq, stringbuffer* bases, std::vector<std::pair<int, int> >* upperRuns,
                             bool readBody, bool strict, const unsigned char* text = nullptr);
    void readNext(Sequence* seq, bool readBody, bool strict) {
        readNextAndTell(seq, nullptr, nullptr, readBody, strict, nullptr);
    }
    uint64_t readNextQualAndTell(Sequence* seq, bool check, const unsigned char* text = nullptr);

    uint64_t readSeqAndTell(uint64_t offset, uint64_t numBytes, Sequence* seq, stringbuffer* bases, bool readBody,
                            bool strict, const unsigned char* text = nullptr);
    std::pair<uint64_t, uint64_t> readSeqAndTell(uint64_t offset, uint64_t numBytes, uint64_t qualOffset,
                                                 uint64_t qualNumBytes, Sequence* seq, stringbuffer* bases,
                                                 bool readBody, bool strict);
    uint64_t readQualAndTell(uint64_t offset, uint64_t numBytes, Sequence* seq, bool check,
                             const unsigned char* text = nullptr);

    // One record of known size; preRead holds its bytes when given.
    void readSequence(Sequence* seq, uint64_t offset, uint64_t numBytes, bool readBases,
                      const unsigned char* preRead = nullptr);
    void readScores(Sequence* seq, uint64_t offset, uint64_t numBytes, const unsigned char* preRead = nullptr);

    // Parses the annotations of descLine; false when it holds none.
    bool parseDescriptionLine(Sequence* seq, bool strict);
    void resetAnnot();
    void chkVal(const stringbuffer& name, const stringbuffer& value);
    void printAnnot();

    std::string getFileName() const { return fileName; }
    std::string getQualFileName() const { return qualFileName; }
    FILE* getFP() const { return fp; }
    FILE* getQualFP() const { return qualFp; }
    void setFileReadMode(bool random);
    void doFileReadAdvise(uint64_t offset, uint64_t numBytes, uint64_t qualOffset, uint64_t qualNumBytes,
                          bool willNeed);

    int recordsRead;
    int descPrimed;
    uint64_t fileOffset;
    stringbuffer descLine;
    stringbuffer prevDescLine;
    stringbuffer prevQualDescLine;
    const char* curAccno;
    std::string fileName;
    SeqAnnot annot;
    FILE* fp;
    int qualRecordsRead;
    int qualDescPrimed;
    uint64_t qualOffset;
    stringbuffer qualDescLine;
    std::string qualFileName;
    FILE* qualFp;
    bool hasQualFile;
    int trimWarnCount;
    unsigned char* scores;
    int scoresCapacity;
    bool parseAnnotations;

private:
    // Finds the first ">" line of a file or text; dies with `message`.
    void _prime(LineSource& in, stringbuffer& desc, uint64_t& offset, int& primed, const char* message,
                const std::string& path);
    // Reads lines up to the next ">" line, handing each to `body`; the ">"
    // line becomes `next`, and `nextOffset` the next record's start.
    template <typename Body>
    void _readBody(LineSource& in, stringbuffer& next, uint64_t& nextOffset, Body body);
    // Parses score text; stops at the end or at a newline followed by ">".
    void _parseScores(const char* text, const char* end, int& count);
    // Bytes of one record: preRead, or a positioned read into readBuf.
    const unsigned char* _fetch(FILE* file, uint64_t offset, uint64_t numBytes, const unsigned char* preRead);
    void _storeBases(Sequence* seq, const stringbuffer& text);

    LineSource in;
    LineSource qualIn;
    stringbuffer seqBuf;      // bases of the current record
    stringbuffer nextDesc;    // look-ahead while a body is read
    stringbuffer accnoBuf;    // accession for messages
    stringbuffer name;
    stringbuffer value;
    std::vector<unsigned char> readBuf;  // positioned reads
};
