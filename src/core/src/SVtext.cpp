/*
 * Formats report text into stringbuffers and reads accessions and report settings from the
 * sequence store.
 */
#include "SVtext.h"

#include <cstdarg>

#include "Context.h"
#include "Format.h"
#include "SeqCache.h"
#include "stringbuffer.h"

void svAppendf(stringbuffer& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The formatted text is built as a std::string and then appended by length.
    std::string text = vformatText(format, args);
    va_end(args);
    out.append(text.data(), (int)text.size());
}

std::string svAccno(SeqCache* readStore, int seqId) {
    const char* name = readStore->getAccno(seqId);
    // A null accession becomes an empty string.
    return name ? name : "";
}

bool svExtendedColumns(const SeqCache* readStore) {
    return readStore != nullptr && readStore->context != nullptr && readStore->context->extendedReportColumns;
}
