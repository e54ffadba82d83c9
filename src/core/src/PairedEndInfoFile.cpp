// The paired-end library file: libraries in id order, each followed by the
// lines of its templates with their forward and reverse read ids.
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "Failure.h"
#include "PairedEndInfo.h"
#include "ReplaceFile.h"

namespace {

const char* const INVALID_FORMAT = "Error:  Invalid format of project state files.\n";
// Size of the line buffer: fgets reads at most LINE_ROOM - 1 characters at a time.
const int LINE_ROOM = 10000;

// Writes the ids separated by commas, and nothing for an empty list.
void writeIds(FILE* fp, const std::vector<int32_t>& ids) {
    for (size_t i = 0; i < ids.size(); i++) fprintf(fp, i ? ",%d" : "%d", ids[i]);
}

// Reads a run of "id,id,..." at p; returns where the list ends.
const char* readIds(const char* p, std::vector<int32_t>& ids, std::map<int32_t, std::pair<int32_t, int32_t>>& index,
                    int32_t templateId, int32_t side) {
    // Each id is also entered in index under (templateId, side), replacing any earlier entry. A
    // list that does not start with a digit stays empty, and an id past INT_MAX ends the run
    // through die.
    while (isdigit((unsigned char)*p)) {
        long long v = 0;
        while (isdigit((unsigned char)*p)) {
            v = v * 10 + (*p++ - '0');
            if (v > INT_MAX) die("%s", INVALID_FORMAT);
        }
        ids.push_back((int32_t)v);
        index[(int32_t)v] = std::make_pair(templateId, side);
        if (*p != ',') break;
        p++;
    }
    return p;
}

}  // namespace

// Written beside `path` and renamed into place once complete, so a crash
// never leaves a cut library file.
void PairedEndInfo::writeMetadata(std::string path) {
    StreamReplacement temp;
    FILE* fp = openReplacement(path, temp);
    if (!fp) die("Error:  Cannot write project state files.\n");
    // Example of the lines written: "lib\tIllPairedEnd\t1" and then "\ttmpl\t3,4\t5".
    // matePairLibId is written for every library, but only IllPairedEnd lines read it back.
    fputs("Version:\t1.1\n", fp);
    for (size_t lib = 0; lib < libraries.size(); lib++) {
        const PairedEndLibrary& l = libraries[lib];
        fprintf(fp, "%s\t%s\t%d\n", l.name.c_str(), typeWord(l.type), l.matePairLibId);
        for (const PairedEndTemplate& t : templates) {
            if (t.libraryId != (int32_t)lib) continue;
            fprintf(fp, "\t%s\t", t.name.c_str());
            writeIds(fp, t.forwardIds);
            fputc('\t', fp);
            writeIds(fp, t.reverseIds);
            fputc('\n', fp);
        }
    }
    if (!commitReplacement(fp, temp, path)) die("Error:  Cannot write project state files.\n");
}

// A missing file leaves everything as it is. Lines are added to what is already held: a line
// starting with a tab is a template of the latest library line, and any other line not starting
// with "Version:" is a new library.
void PairedEndInfo::readMetadata(std::string path) {
    FILE* fp = fopen(path.c_str(), "r");
    if (!fp) return;
    char line[LINE_ROOM];
    int32_t current = 0;
    while (fgets(line, sizeof line, fp)) {
        if (strncmp(line, "Version:", 8) == 0) continue;
        if (line[0] == '\t')
            _readTemplateLine(line, current);
        else
            current = _readLibraryLine(line);
    }
    fclose(fp);
}

// Without a tab, the whole line up to its newline is the name and the type is DEFAULT_LIB. An
// unknown type word fails the assertion. For IllPairedEnd, the number after the word is the
// mate-pair library id. Returns the new library's index.
int32_t PairedEndInfo::_readLibraryLine(const char* line) {
    PairedEndLibrary lib;
    const char* tab = strchr(line, '\t');
    if (!tab) {
        size_t n = strcspn(line, "\n");
        lib.name.assign(line, n);
        lib.type = DEFAULT_LIB;
    } else {
        lib.name.assign(line, (size_t)(tab - line));
        const char* word = tab + 1;
        if (strncmp(word, "Default", 7) == 0)
            lib.type = DEFAULT_LIB;
        else if (strncmp(word, "SFF", 3) == 0)
            lib.type = SFF_LIB;
        else if (strncmp(word, "IllPairedEnd", 12) == 0)
            lib.type = ILL_PAIRED_END_LIB;
        else if (strncmp(word, "IllMatePair", 11) == 0)
            lib.type = ILL_MATE_PAIR_LIB;
        else
            SAFE_ASSERT(false);
        if (lib.type == ILL_PAIRED_END_LIB) {
            int link = 0;
            int n = sscanf(tab, "\tIllPairedEnd\t%d", &link);
            SAFE_ASSERT(n == 1);
            lib.matePairLibId = link;
        }
    }
    libraries.push_back(lib);
    logLibraries.push_back(PairedEndLogLibrary());
    return (int32_t)libraries.size() - 1;
}

void PairedEndInfo::_readTemplateLine(const char* line, int32_t library) {
    // A template needs a library to belong to.
    if (library < 0 || library >= (int32_t)libraries.size()) die("%s", INVALID_FORMAT);
    const char* name = line + 1;
    const char* p = name;
    while (*p && !isspace((unsigned char)*p)) p++;
    if (*p != '\t') die("%s", INVALID_FORMAT);
    PairedEndTemplate t;
    t.name.assign(name, (size_t)(p - name));
    t.libraryId = library;
    // id is the index that push_back gives t below, so the readIndex entries made while parsing
    // already point to it.
    const int32_t id = (int32_t)templates.size();
    p = readIds(p + 1, t.forwardIds, readIndex, id, 0);
    if (*p != '\t') die("Error:  Invalid format of project state files.\n'%s'\n'%s'\n", p, line);
    p = readIds(p + 1, t.reverseIds, readIndex, id, 1);
    // The reverse list must end the line, so a last line without a newline is rejected.
    if (*p != '\n') die("%s", INVALID_FORMAT);
    t.complete = !t.forwardIds.empty() && !t.reverseIds.empty();
    // A template with reads on both sides counts one pair in its library, as in setSeqInfo.
    if (t.complete) libraries[(size_t)library].numPairs++;
    templateIndex[t.name] = id;
    templates.push_back(t);
}
