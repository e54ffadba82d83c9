/*
 * Loads targeted regions into each reference's targeted list, either from a file or from one
 * "accno:start-end" option string. File lines may be region strings or tab-separated rows, and
 * each region found goes through one placing step that either stores it or records its unknown
 * accession. Unknown accessions, or finding no region at all, end in die; otherwise the lists are
 * set up and a count of regions and bases is logged.
 */
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>

#include "AnnotationLines.h"
#include "SequenceAnnotator.h"
#include "stringbuffer.h"

namespace {

// Steps back from text[i] over decimal digits, never testing text[0]. The
// result is the index reached; digits tells whether any was passed.
int skipDigitsBack(const char* text, int i, bool& digits) {
    digits = false;
    while (i > 0 && isdigit((unsigned char)text[i])) {
        --i;
        digits = true;
    }
    return i;
}

// The parsed form of one target-file data line.
struct TargetLine {
    // FAULTY is the default, so a line matching neither tabbed form is reported.
    enum Kind { FAULTY, SKIPPED, REGION } kind = FAULTY;
    std::string accno;
    unsigned start = 0;
    unsigned end = 0;
};

// The tab-separated forms: four columns, or a feature line from source
// "NGS" of which only primary target regions count.
TargetLine parseTabbedTarget(const char* line) {
    TargetLine t;
    std::vector<std::string> fields;
    split(line, '\t', fields);
    if (fields.size() == 4 && annotlines::parseUnsigned(fields[1].c_str(), t.start) &&
        annotlines::parseUnsigned(fields[2].c_str(), t.end)) {
        // Four columns: accession, start, end, and a fourth column that is ignored.
        t.kind = TargetLine::REGION;
        t.accno = fields[0];
    } else if ((fields.size() == 8 || fields.size() == 9) && fields[1] == "NGS" &&
               annotlines::parseUnsigned(fields[3].c_str(), t.start) &&
               annotlines::parseUnsigned(fields[4].c_str(), t.end)) {
        // Other feature types still parse but are skipped without a report.
        t.kind = fields[2] == "primary_target_region" ? TargetLine::REGION : TargetLine::SKIPPED;
        t.accno = fields[0];
    }
    return t;
}

}  // namespace

// Parses from the right, so the accession may itself hold colons or dashes. For "chr1:100-200" the
// dash is at index 8 and the colon at 4, giving accno "chr1", start 100 and end 200. An empty
// accession or number fails, as does text of 1000 characters or more; an unknown accession still
// succeeds, leaving findSeqId's result for the caller to test against INTNULL.
bool SequenceAnnotator::parseRegionString(const char* text, int& seqId, unsigned& start, unsigned& end,
                                          std::string& accno) {
    const size_t len = strlen(text);
    if (len >= 1000 || len == 0) return false;
    const std::string copy(text, len);
    const char* s = copy.c_str();
    bool digits;
    const int dash = skipDigitsBack(s, (int)len - 1, digits);
    if (dash == 0 || !digits || s[dash] != '-') return false;
    const int colon = skipDigitsBack(s, dash - 1, digits);
    if (colon == 0 || !digits || s[colon] != ':') return false;
    end = (unsigned)strtoul(s + dash + 1, nullptr, 10);
    start = (unsigned)strtoul(s + colon + 1, nullptr, 10);
    accno.assign(s, (size_t)colon);
    seqId = findSeqId(accno, false);
    return true;
}

// Returns false when some file lines were faulty, though the good lines are still loaded.
bool SequenceAnnotator::readTargetedRegionsOption(const std::string& option) {
    int regions = 0;
    uint64_t bases = 0;
    std::set<std::string> unmatched;
    annotlines::FaultyLines faulty(
        "Warning:  Unknown line format in targeted regions file:  %s, line #%d.  Skipping...\n",
        "Warning:  Targeted regions file contains many lines with unknown formatting.\n");

    // Reversed ends are swapped, and bases count inclusively, so 100-200 adds 101.
    auto place = [&](const std::string& accno, int seqId, unsigned start, unsigned end) {
        if (seqId == INTNULL) {
            unmatched.insert(accno);
            return;
        }
        if (end < start) std::swap(start, end);
        getAnnotatedSequence(seqId)->targetedRegions->push_back(
            new AnnotatedRegion(seqId, start, end, 0, 0, AnnotatedRegion::TARGET_REGION, "", "", "", "", "", ""));
        ++regions;
        bases += (uint64_t)end - start + 1;
    };

    // A name that opens as a file is read as one; otherwise the option itself must be a region
    // string.
    if (openFile(option)) {
        stringbuffer buffer(128);
        int lineNo = 0;
        while (buffer.getline(file)) {
            ++lineNo;
            const char* line = buffer.getText();
            while (*line && isspace((unsigned char)*line)) ++line;
            // The newline is cut in the same buffer that line points into, so the parsers never
            // see it.
            if (buffer.getLen() > 0 && buffer[buffer.getLen() - 1] == '\n') buffer[buffer.getLen() - 1] = '\0';
            if (!*line || *line == '#') continue;

            // Accessions hold no tabs, so a line with a tab is never a region
            // string, whatever its last field looks like.
            int seqId;
            unsigned start, end;
            std::string accno;
            if (!strchr(line, '\t') && parseRegionString(line, seqId, start, end, accno)) {
                place(accno, seqId, start, end);
                continue;
            }
            // Tabbed coordinates are placed as read, with no shift of the start.
            const TargetLine t = parseTabbedTarget(line);
            if (t.kind == TargetLine::REGION)
                place(t.accno, findSeqId(t.accno, false), t.start, t.end);
            else if (t.kind == TargetLine::FAULTY)
                faulty.report(option, lineNo);
        }
        closeFile();
    } else {
        int seqId;
        unsigned start, end;
        std::string accno;
        if (!parseRegionString(option.c_str(), seqId, start, end, accno)) {
            die("Error:  Option does not match existing file or 'accno:#-#' string:  %s\n", option.c_str());
            return false;
        }
        place(accno, seqId, start, end);
    }

    // The set lists each unknown accession once, in sorted order, in a single message.
    if (!unmatched.empty()) {
        std::string message;
        for (const std::string& accno : unmatched)
            message += "Error:  Unknown reference accno in region file/string:  " + accno + "\n";
        die("%s", message.c_str());
        return false;
    }
    if (regions == 0) {
        die("Error:  No targeted regions found in file/string:  %s\n", option.c_str());
        return false;
    }

    setupLists(&AnnotatedSeq::targetedRegions);
    logSummary(regions == 1 ? "  -> %d targeted region, %llu total bases.\n"
                            : "  -> %d targeted regions, %llu total bases.\n",
               regions, (unsigned long long)bases);
    return faulty.count() == 0;
}
