// One pairwise alignment of a query with a subject: ids, 1-based inclusive
// ranges on both (start above end when read downward), strand, difference
// counts and the rows.
//
// The rows come in two forms: the orig pair as the aligner produced it, and
// the Align form, in which every substitution column is split into two
// one-sided gap columns. They are kept either in stringbuffers (new storage,
// which aligners write) or in std::strings (old storage, made on demand for
// readers that want strings); at most one storage flag is set.
#pragma once

#include <cstdio>
#include <string>

#include "stringbuffer.h"

class DiffAlign {
public:
    DiffAlign();

    // Back to the constructed state; the buffers keep their storage.
    void clear();
    // Copies every count, range and flag of other and its orig pair; the
    // result is in new storage with an empty Align form.
    void assign(DiffAlign& other);

    // Recounts ident, ins, del, sub, diff and origdiff from the rows and
    // zeroes errors. A gap in the query row counts as ins here.
    void computeStats();
    // Builds the Align form from the orig pair.
    void makeAlignFromOrig();
    void doConversionToOldStorage();
    void doConversionToNewStorage();
    // For writers that fill the strings (old) or the buffers (new) directly.
    void initOldStorage();
    void initNewStorage();

    const std::string& getQalign();
    const std::string& getSalign();
    const std::string& getOrigQalign();
    const std::string& getOrigSalign();
    // The orig pair (getAlign) or the Align form (getIndelAlign) as buffers.
    void getAlign(stringbuffer& qrow, stringbuffer& srow) const;
    void getIndelAlign(stringbuffer& qrow, stringbuffer& srow);
    int getAlignLength() const;

    int getQueryId() const { return queryId; }
    int getQueryStart() const { return queryStart; }
    int getQueryEnd() const { return queryEnd; }
    int getSubjStart() const { return subjStart; }
    int getSubjEnd() const { return subjEnd; }

    // Moves the gaps of the orig pair to the right end of runs of equal bases.
    void shiftGaps();
    // Turns the alignment to the other strand of both sequences.
    void flip();
    // this aligns Q to S1 and other aligns Q to S2; afterwards this aligns
    // S2 (query) to S1 (subject), joined through Q.
    void querySwitch(DiffAlign& other);
    // Checks the rows against the sequences (the subject text starts at
    // subject position subjOffset); a failed check is an internal error.
    void verify(const std::string& queryseq, int querylen, const stringbuffer* subjseq, int subjlen,
                int subjOffset);
    void print(FILE* f);

    // Appends the n columns of the rows oq/os to outQ/outS with every
    // substitution split into two one-sided gap columns. The query base goes
    // first when it repeats the query base of the previous column (the orig
    // one, or with prevFromOutput the one just written) or when the subject
    // base repeats the next subject base; else the subject base goes first.
    static void splitSubstitutions(const char* oq, const char* os, int n, stringbuffer& outQ, stringbuffer& outS,
                                   bool prevFromOutput);

    int strand;  // 1: the query is aligned reverse-complemented
    int ident;
    int ins;
    int del;
    int sub;
    int diff;      // weighted: gap 1, substitution 2 (see DiffUtil::diff)
    int origdiff;  // differing columns, each once
    int errors;
    int score;
    int queryId;
    int subjId;
    int queryStart, queryEnd;
    int subjStart, subjEnd;
    int alignId;  // -1 when none
    bool isBestPath;
    bool isOverlap;
    bool isRepeatException;
    bool isStitched;
    bool isLeftTrimmed, isRightTrimmed;
    bool newStorageFlag;
    bool oldStorageFlag;
    std::string qalign, salign;
    std::string origQalign, origSalign;
    stringbuffer origQalignBuf, origSalignBuf;
    stringbuffer qalignBuf, salignBuf;

private:
    void _resetFields();
    // Moves the record to old storage (when it is not there) and returns row.
    const std::string& _oldStorageRow(const std::string& row);
};
