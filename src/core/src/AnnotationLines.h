// Helpers shared by the annotation table readers: line cleaning, number
// fields and the faulty-line warnings.
#pragma once

#include <ios>
#include <string>

namespace annotlines {

// Moves *cursor past leading white space and strips trailing line feeds;
// false for a comment ("#" in the very first column) or a blank line.
bool trimSpaces(char** cursor);

// "%u" of sscanf: true when the text starts with a number.
bool parseUnsigned(const char* text, unsigned& value);

// The text an open failure was raised with, without the error-code suffix
// the standard library adds to what().
std::string failureMessage(const std::ios_base::failure& failure);

// Counts a table's faulty lines: a warning naming the file and line for
// each of the first ten, one summary warning at the eleventh, then silence.
class FaultyLines {
public:
    // `lineWarning` takes the path and the line number.
    FaultyLines(const char* lineWarning, const char* manyWarning)
        : lineWarning(lineWarning), manyWarning(manyWarning) {}
    void report(const std::string& path, int lineNo);
    int count() const { return faults; }

private:
    const char* lineWarning;
    const char* manyWarning;
    int faults = 0;
};

}  // namespace annotlines
