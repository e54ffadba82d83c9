/*
 * Splits the location strings flowtrace accepts into a Location. Each form is chosen by its prefix
 * ("sff:", "file:", "cmd:", or none), and ":_:" inside the text stands for "/". fallbackPath then
 * picks the file a relative path reads.
 */
#include "Location.h"

#include <sys/stat.h>

std::string convertPath(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Near the end the compare covers fewer than three characters, so it cannot match. "a:_:b"
        // becomes "a/b".
        if (text.compare(i, 3, ":_:") == 0) {
            out += '/';
            i += 3;
        } else {
            out += text[i++];
        }
    }
    return out;
}

static bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

bool parseLocation(const std::string& text, Location& location) {
    location = Location();
    if (startsWith(text, "sff:")) {
        location.kind = LocationKind::Sff;
        std::string rest = convertPath(text.substr(4));
        // The "-f:" mark is looked for after the ":_:" conversion.
        if (startsWith(rest, "-f:")) {
            location.reversed = true;
            rest.erase(0, 3);
        }
        // The split comes at the first colon left after conversion. "sff:run:_:x.sff:AB" gives
        // path "run/x.sff" and accession "AB".
        size_t colon = rest.find(':');
        if (colon == std::string::npos) return false;
        location.path = rest.substr(0, colon);
        location.accession = rest.substr(colon + 1);
    } else if (startsWith(text, "file:")) {
        location.kind = LocationKind::File;
        location.path = convertPath(text.substr(5));
    } else if (startsWith(text, "cmd:")) {
        location.kind = LocationKind::Command;
        location.shownCommand = convertPath(text.substr(4));
        location.command = location.shownCommand;
        // Colons stand for spaces in the command, so "cmd:gen:-o:x" runs "gen -o x". shownCommand
        // keeps the colons.
        for (char& c : location.command)
            if (c == ':') c = ' ';
    } else {
        location.kind = LocationKind::Plain;
        location.path = text;
    }
    return true;
}

FoundPath fallbackPath(const std::string& path, const char* siblingDir) {
    struct stat st;
    if (!path.empty() && path[0] == '/') return {path, identifyFile(path)};
    // The identity comes from this same stat, so the path chosen and the file found agree.
    if (stat(path.c_str(), &st) == 0) return {path, identifyStat(st)};
    // siblingDir is joined as is, so it must end in '/'.
    const std::string sibling = siblingDir + path;
    return {sibling, identifyFile(sibling)};
}
