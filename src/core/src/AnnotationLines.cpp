/*
 * Implements the annotation readers' shared helpers: trimming a raw line in place, reading an
 * unsigned field, removing the error-code suffix from an I/O failure's text, and counting faulty
 * lines so that only the first ten get their own warning.
 */
#include "AnnotationLines.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "Failure.h"

namespace annotlines {

bool trimSpaces(char** cursor) {
    char* s = *cursor;
    // Only a '#' in the very first character marks a comment; one after leading spaces does not.
    if (*s == '#') return false;
    while (*s && isspace((unsigned char)*s)) ++s;
    if (!*s) return false;
    size_t n = strlen(s);
    while (n > 0 && s[n - 1] == '\n') s[--n] = '\0';
    *cursor = s;
    return true;
}

bool parseUnsigned(const char* text, unsigned& value) { return sscanf(text, "%u", &value) == 1; }

std::string failureMessage(const std::ios_base::failure& failure) {
    std::string text = failure.what();
    const std::string suffix = ": " + failure.code().message();
    if (text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
        text.erase(text.size() - suffix.size());
    return text;
}

void FaultyLines::report(const std::string& path, int lineNo) {
    if (faults < 10)
        warn(lineWarning, path.c_str(), lineNo);
    else if (faults == 10)
        warn("%s", manyWarning);
    ++faults;
}

}  // namespace annotlines
