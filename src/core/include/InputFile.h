// One input a user named (an SFF file or region, a FASTA file with its
// optional quality companion, a FASTQ file) with the MIDs to look for in its
// reads.  The MID matcher filterSeq is implemented in MIDMatcher.cpp.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "FileIdentity.h"
#include "MIDInfo.h"

class stringbuffer;

class InputFile {
public:
    enum FileType { SFF_INPUT = 0, FASTA_FILE = 1, FASTQ_FILE = 2 };
    enum FastqScoreType { STANDARD_SCORES = 0, ILLUMINA_SCORES = 1 };
    enum FastqAccnoType { GENERAL_ACCNO = 0, SRA_QEL_ACCNO = 1, SRA_ACCNO = 2, ILLUMINA_ACCNO = 3 };

    // FASTA or FASTQ input; looks for a FASTA file's quality companion.
    InputFile(bool refSeq, const std::string& path, FileType type, FastqScoreType scoreType,
              FastqAccnoType accnoType, bool removeFlag);
    // SFF input, possibly one region of a run.
    InputFile(const std::string& projectFilePath, const std::string& path, std::string runName,
              std::string region, bool removeFlag);
    // Input of a given kind without a quality search.
    InputFile(const std::string& path, FileType type, bool refSeq);

    bool isFastaFile() const { return fileType == FASTA_FILE; }
    bool isFastqFile() const { return fileType == FASTQ_FILE; }
    bool isFlowset() const { return fileType == SFF_INPUT; }
    bool isRefSeq() const { return refSeq; }
    bool hasQual() const { return qualFlag; }
    const std::string& getQualPath() const;
    // Open the FASTA or FASTQ file (its quality companion) for binary
    // reading, as it was found (found, qualFound); null, with errno, when
    // it cannot be opened.
    FILE* open() const;
    FILE* openQual() const;

    MIDInfo getMID(int midIdx) const;
    char getSRAPairNumberFromFile();
    void setMIDList(const std::string& scheme, const std::vector<MIDInfo>& list);

    // Finds the MID the read starts with: returns the numbers of bases to cut
    // at the 5' and 3' ends, or (-2, -2) when no unique MID is found; sets
    // lastMatchedMIDIdx.  Not re-entrant (shared alignment scratch).
    std::pair<int, int> filterSeq(const stringbuffer& read);

    FileType fileType = SFF_INPUT;
    std::string path;
    // The file the look-up of path found (InputLookup.h), which every open
    // must find again; nothing when path was not looked up so.
    FileIdentity found;
    std::string projectFilePath;
    std::string displayName;
    bool refSeq = false;
    bool qualFlag = false;
    std::string qualPath;
    // The quality companion found beside path: every open must find it
    // again. It need not be a regular file; a reader may refuse it.
    FileIdentity qualFound;
    // errno of the quality companion's look-up or open where it is there
    // but cannot be read (not for want of a file: then there is none); 0
    // when it can be.
    int qualError = 0;
    FastqScoreType fastqScoreType = STANDARD_SCORES;
    FastqAccnoType fastqAccnoType = GENERAL_ACCNO;
    bool sraPairChecked = false;
    char sraPairNumber = ' ';
    std::string projectFileName;
    std::string runName;
    std::string region;
    bool pairedEnd = false;
    bool removeFlag = false;
    bool hasMIDs = false;
    bool multiplexChanged = false;
    std::string midScheme;
    std::vector<MIDInfo> midList;
    int lastMatchedMIDIdx = -2;
    std::string library;
    bool rescore = false;
    std::string rescoreConfigFile;

private:
    void _findQualFile();
};
