// Free functions around the project context: FASTA and FASTQ sniffers, the
// project-directory check, small path helpers and project names.
#pragma once

#include <string>

#include "FileIdentity.h"
#include "InputFile.h"

class Context;
class SeqCache;
class SeqFile;

// Kinds returned by checkPath.
enum { PATH_UNREADABLE = -1, PATH_OTHER = 0, PATH_FILE = 1, PATH_SYMLINK = 2, PATH_DIRECTORY = 3 };
// Accession forms reported by checkFastqFile.
enum {
    FASTQ_NAMES_OTHER = 0,
    FASTQ_NAMES_SRA_QEL = 1,     // SRA names followed by the sequencer's own read names
    FASTQ_NAMES_SRA_COLOUR = 2,  // SRA reads in colour-space notation
    FASTQ_NAMES_SRA = 3,
    FASTQ_NAMES_ILLUMINA = 4
};

// True when the first lines of the file hold FASTA reads. `found`: the
// file a look-up of path found, the only one read (InputLookup.h).
bool checkFastaFile(const char* path, const FileIdentity& found = FileIdentity());
// True when the first lines hold FASTQ reads; then illuminaScaling tells
// whether qualities are offset by 64, and accnoForm (left alone where the
// evidence is weak) the accession form. Both untouched on false.
bool checkFastqFile(const char* path, bool& illuminaScaling, int& accnoForm,
                    const FileIdentity& found = FileIdentity());
// The input file's accession type for an accession form of checkFastqFile
// (colour-space names have none of their own: general).
InputFile::FastqAccnoType fastqAccnoTypeOf(int accnoForm);

// What is at the path, symbolic links not followed.
int checkPath(const std::string& path);
// Removes every trailing "/".
void trimLastSlash(std::string& path);
// The directory part and the last component as PathNames.h splits them,
// each without trailing "/" (so "" for the root); always true.
bool splitPath(const std::string& path, std::string& dir, std::string& name);
// Copy of the text with a backslash before every occurrence of c.
std::string escapeChar(const std::string& text, char c);

// A new Context (owned by the caller) over a complete project directory,
// loaded; null when the directory is not one.
Context* checkProjectDirectory(const std::string& dir, bool flag);
// checkProjectDirectory of ".", then of "..".
Context* checkCurrentDirectory(bool flag);

// Re-reads a sample of the reads of `file` (one of the store's files) from
// the file at `path` and compares names (and, for references, lengths) with
// the store: every read of the first and last thousand, then about one in
// 10,000. Reports the first mismatch and returns false on it. One thread.
bool compareSeqFileMetaData(SeqCache* store, SeqFile* file, const std::string& path);

// "P_YYYY_MM_DD_hh_mm_ss_<suffix>" from the local time.
std::string generateProjectName(const std::string& suffix);
