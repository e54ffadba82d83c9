// Text-level pieces shared by the FASTA/quality and FASTQ readers: the base
// conversion tables, runs of upper-case bases, whole positioned reads and
// the annotation record's reset, check and print.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "SeqAnnot.h"
#include "stringbuffer.h"

namespace SeqText {

// '*' in convertChar marks a character that is dropped.
const char DROP = '*';
// A/C/G/T in either case to upper case, other letters to N, the rest DROP.
extern char convertChar[256];
// 1 upper-case letter, 0 lower-case letter, 2 anything else.
extern int char2mask[256];
void initMask();

// Appends the converted bases of text to out. With runs, reports the runs of
// upper-case letters as 1-based inclusive (first, last) positions in out;
// inRun carries an open run from one call to the next (closeRuns ends it).
void convertBases(const char* text, int n, stringbuffer& out, std::vector<std::pair<int, int> >* runs,
                  bool& inRun);
void closeRuns(const stringbuffer& out, std::vector<std::pair<int, int> >* runs, bool& inRun);

// Reads n bytes at offset, repeating short reads; false when a read brings
// nothing before all have arrived.
bool preadFully(int fd, unsigned char* buf, uint64_t n, uint64_t offset);

// The accession of a description line: after its first character up to the
// first white space.
int accessionLength(const char* line, int length);

// Annotation record with nothing given (trims and scfpoints -2, dir 0xFF);
// extraText keeps its value.
void resetAnnot(SeqAnnot& annot);
// Warns when an annotation's value is empty.
void chkVal(const stringbuffer& name, const stringbuffer& value, const char* accno, const std::string& path);
void printAnnot(const SeqAnnot& annot, const char* accno);

// Leading decimal digits of text; 0 when there are none.
int leadingNumber(const char* text);

}  // namespace SeqText
