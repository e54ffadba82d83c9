// The cluster output files of seqkin: the representatives FASTA, the
// members table, the size histogram, and the run description of the report
// layout. Unopenable files are reported as warnings and the run goes on.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>

class ClusterContext;
class SeqCache;
class SeqGroups;

class ClusterFile {
public:
    // Exact and artifact groups: one record per group, named by its number
    // and holding the shared text; largest groups first.
    static void generateOutput(ClusterContext* context, SeqCache* seqCache, SeqGroups& groups);

    // Appends the run description of the report layout.
    static void generateHeader(ClusterContext* context, std::ostringstream& out);

    // The representatives stream: the -o file, or standard output for "-"
    // or when the file cannot be opened.
    static FILE* openRepresentatives(ClusterContext* context);
    // The members stream with its heading line, or null when not asked for
    // or not openable.
    static FILE* openMembers(ClusterContext* context);
    // Writes text in lines of 60 characters.
    static void writeSequenceLines(FILE* out, const char* text, int len);
    // Closes a stream (standard output too); a failed write ends the run, so
    // lost output is never reported as success.
    static void closeStream(FILE* fp, const std::string& path);
};
