// The trim status file and the trimmed-read FASTA and quality files that
// ingest writes read by read while a project indexes new read files.
#include <cstdio>
#include <string>
#include <utility>

#include "Context.h"
#include "Failure.h"
#include "SeqCache.h"

namespace {

const char* const TRIM_STATUS_NAME = "/QelTrimStatus.txt";
const char* const TRIMMED_FASTA_NAME = "/QelTrimmedReads.fna";
const char* const TRIMMED_QUAL_NAME = "/QelTrimmedReads.qual";
const int VALUES_PER_LINE = 60;
// Reads stored without qualities are written with this value per base.
const int DEFAULT_QUALITY = 20;

// createNew truncates the file; otherwise writes append to it.
FILE* openOrDie(const std::string& path, bool createNew) {
    FILE* fp = fopen(path.c_str(), createNew ? "w" : "a");
    if (!fp) die("Error:  Unable to open file:  %s\n", path.c_str());
    return fp;
}

// Nulling the pointer makes a second close do nothing and sends later writes into their early
// returns.
void closeIfOpen(FILE*& fp) {
    if (fp) fclose(fp);
    fp = nullptr;
}

}  // namespace

void SeqCache::openTrimFile(bool createNew) {
    // With trim status off, all three handles are null, which makes both writers return at once.
    if (!context->writeTrimStatus) {
        trimStatusFile = trimmedFastaFile = trimmedQualFile = nullptr;
        return;
    }
    trimStatusFile = openOrDie(context->outputDir + TRIM_STATUS_NAME, createNew);
    // The header goes only into a new file, so appending keeps a single header.
    if (createNew) {
        if (seqIdColumn) fputs("SeqId\t", trimStatusFile);
        fputs("Accno\tTrimpoints Used\tUsed Trimmed Length\tOrig Trimpoints\tOrig Trimmed Length\tRaw Length\n",
              trimStatusFile);
    }
    if (context->writeTrimmedReads) {
        trimmedFastaFile = openOrDie(context->outputDir + TRIMMED_FASTA_NAME, createNew);
        trimmedQualFile = openOrDie(context->outputDir + TRIMMED_QUAL_NAME, createNew);
    }
}

void SeqCache::writeReadToTrimFile(const char* accno, int rawLength, std::pair<int, int> incoming,
                                   std::pair<int, int> used) {
    if (!trimStatusFile) return;
    // A reversed used pair is put in order unless its end is 0. Example: (200, 50) becomes (50,
    // 200), printed as 50-200 with length 151.
    if (used.second != 0 && used.second < used.first) std::swap(used.first, used.second);
    // The SeqId column shows getNumSequences() - 1, the highest id now in the store.
    if (seqIdColumn) fprintf(trimStatusFile, "%d\t", getNumSequences() - 1);
    fprintf(trimStatusFile, "%s\t%d-%d\t%d\t%d-%d\t%d\t%d\n", accno, used.first, used.second,
            used.second - used.first + 1, incoming.first, incoming.second, incoming.second - incoming.first + 1,
            rawLength);
}

void SeqCache::writeTrimmedRead(const char* accno, const char* bases, const unsigned char* quals,
                                const char* library, const char* templateName, const char* direction, int length) {
    if (!context->writeTrimmedReads || !trimmedFastaFile || !trimmedQualFile) return;
    // Headers carry library, template and direction only when all three are non-empty.
    bool annotated = *library && *templateName && *direction;
    for (FILE* fp : {trimmedFastaFile, trimmedQualFile}) {
        fprintf(fp, ">%s length=%d", accno, length);
        if (annotated)
            fprintf(fp, " library=%s template=%s dir=%s\n", library, templateName, direction);
        else
            fputc('\n', fp);
    }
    // onLine counts the values on the current line. Bases are written unseparated and qualities
    // space-separated, and both files break after 60 values and after the last one. Example:
    // length 130 gives lines of 60, 60 and 10.
    int onLine = 0;
    for (int i = 0; i < length; i++) {
        fputc(bases[i], trimmedFastaFile);
        if (onLine > 0) fputc(' ', trimmedQualFile);
        fprintf(trimmedQualFile, "%d", quals ? (int)quals[i] : DEFAULT_QUALITY);
        if (++onLine == VALUES_PER_LINE || i == length - 1) {
            fputc('\n', trimmedFastaFile);
            fputc('\n', trimmedQualFile);
            onLine = 0;
        }
    }
}

void SeqCache::closeTrimFile() {
    closeIfOpen(trimStatusFile);
    // The trimmed-read files are closed only under writeTrimmedReads, the same flag under which
    // openTrimFile opens them.
    if (context->writeTrimmedReads) {
        closeIfOpen(trimmedFastaFile);
        closeIfOpen(trimmedQualFile);
    }
}
