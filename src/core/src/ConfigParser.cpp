/*
 * Reads a whole configuration file into memory and parses it once, in the constructor, into a flat
 * list of nodes. Each node has a scope id and a list of string values. Ids join the open scope
 * names with "::", starting from the one to three root names given to the constructor, so every
 * lookup must pass the full path. A group ("name {") is stored with no values, and an element
 * ("name = values;") carries its values. The getters search that list linearly, and the idx
 * accessors turn an invalid index into an empty result.
 */
#include "ConfigParser.h"

#include <cctype>
#include <cstdio>

#include <sys/stat.h>

#include "Util.h"

ConfigParser::ConfigParser(std::string fileName, std::string root, std::string root2, std::string root3)
    : fileName(fileName), root(root), root2(root2), root3(root3) {
    // The first root is pushed even when it is empty, and empty second and third roots are
    // skipped, so every stored id begins with one to three root names.
    scope.push_back(root);
    if (!root2.empty()) scope.push_back(root2);
    if (!root3.empty()) scope.push_back(root3);

    std::string text;
    // Reading and parsing both happen during construction; an unreadable or malformed file is
    // reported through die.
    _readText(text);
    _parse(text);
}

ConfigParser::~ConfigParser() {}

// Gets the size from ftell after seeking to the end, resizes the string to that size, and reads
// straight into its buffer with one fread.
void ConfigParser::_readText(std::string& text) const {
    FILE* fp = fopen(fileName.c_str(), "r");
    if (fp == NULL) die("Error:  Couldn't open the file:  %s\n", fileName.c_str());
    // A directory opens for reading but has no size or text to read.
    struct stat info;
    long size = -1;
    // size stays -1 unless the descriptor is a regular file and seeking works; for a 120-byte
    // file, ftell gives 120.
    if (fstat(fileno(fp), &info) == 0 && S_ISREG(info.st_mode) && fseek(fp, 0, SEEK_END) == 0) size = ftell(fp);
    if (size < 0 || fseek(fp, 0, SEEK_SET) != 0) {
        fclose(fp);
        die("Error:  Couldn't read the file:  %s\n", fileName.c_str());
    }
    text.resize((size_t)size);
    // A zero-size file skips fread and leaves text empty; got is then 0, which equals size, so the
    // file is accepted.
    size_t got = size > 0 ? fread(&text[0], 1, (size_t)size, fp) : 0;
    fclose(fp);
    if (got != (size_t)size) die("Error:  Couldn't read the file:  %s\n", fileName.c_str());
}

// With roots "a" and "b" and group "c" open, the id is "a::b::c".
std::string ConfigParser::_scopeId() const {
    std::string id;
    for (size_t i = 0; i < scope.size(); i++) {
        if (i > 0) id += "::";
        id += scope[i];
    }
    return id;
}

// One pass over the text.  State 0 expects a name or "}", state 1 has read a
// name and expects "{" or "=", state 2 is inside an element's value list.
void ConfigParser::_parse(const std::string& text) {
    const char* file = fileName.c_str();
    const size_t end = text.size();
    size_t pos = 0;
    int state = 0;
    std::string name;
    std::vector<std::string> values;

    while (true) {
        while (pos < end && isspace((unsigned char)text[pos])) pos++;
        if (pos >= end) break;
        if (text[pos] == '/' && pos + 1 < end && text[pos + 1] == '*') {
            size_t close = text.find("*/", pos + 2);
            if (close == std::string::npos) break;  // unclosed comment runs to the end
            pos = close + 2;
            continue;
        }
        char c = text[pos];
        if (state == 0) {
            if (c == '}') {
                // More closing braces than open scopes: nothing left to close.
                if (!scope.empty()) scope.pop_back();
                pos++;
                continue;
            }
            size_t start = pos;
            while (pos < end && !isspace((unsigned char)text[pos]) && text[pos] != '{' &&
                   text[pos] != '=' && text[pos] != '}')
                pos++;
            // The name stops at whitespace or at "{", "=" or "}", so an empty name means a stray
            // "{" or "=".
            if (pos == start) die("Error:  Invalid file format 1:  %s\n", file);
            name.assign(text, start, pos - start);
            state = 1;
        } else if (state == 1) {
            if (c == '{') {
                // The group name stays on the scope until a "}" pops it. Its node has no values,
                // so getValue on a group id returns an empty string.
                scope.push_back(name);
                values.clear();
                nodes.push_back(NODE{_scopeId(), {}});
                pos++;
                state = 0;
            } else if (c == '=') {
                // The element name is pushed so that _scopeId gives its full id when ";" arrives,
                // and it is popped there.
                scope.push_back(name);
                values.clear();
                pos++;
                state = 2;
            } else {
                die("Error:  Invalid file format 2: %s\n", file);
            }
        } else if (c == '"') {
            // A quoted value ends at the next double quote, with no escapes; the quotes are
            // dropped and any commas or semicolons inside are kept.
            size_t close = text.find('"', pos + 1);
            if (close == std::string::npos) die("Error:  Invalid file format 3:  %s\n", file);
            values.push_back(text.substr(pos + 1, close - pos - 1));
            pos = close + 1;
        } else if (c == ',') {
            pos++;
        } else if (c == ';') {
            // Under root "cfg", the text x = 1, "a b"; stores id "cfg::x" with the values "1" and
            // "a b".
            nodes.push_back(NODE{_scopeId(), values});
            scope.pop_back();
            pos++;
            state = 0;
        } else {
            // An unquoted value runs to the next "," or ";" and keeps trailing spaces: "1 ," gives
            // "1 ".
            size_t stop = text.find_first_of(",;", pos);
            if (stop == std::string::npos) die("Error:  Invalid file format 4:  %s\n", file);
            values.push_back(text.substr(pos, stop - pos));
            pos = stop;
        }
    }
}

// A negative start counts as 0. Passing the last hit plus one steps through repeated ids; -1 means
// none was found.
int ConfigParser::getIndex(std::string id, int start) const {
    for (int i = start < 0 ? 0 : start; i < (int)nodes.size(); i++)
        if (nodes[i].id == id) return i;
    return -1;
}

// A missing id gives index -1, which idxGetValue turns into an empty string.
std::string ConfigParser::getValue(std::string id) const { return idxGetValue(getIndex(id, 0)); }

std::vector<std::string> ConfigParser::getValues(std::string id) const { return idxGetValues(getIndex(id, 0)); }

int ConfigParser::getNumValues(std::string id) const { return idxGetNumValues(getIndex(id, 0)); }

int ConfigParser::getNumGroups(std::string id) const { return (int)getGroupIndexes(id).size(); }

// Returns every node with exactly this id, in file order.
std::vector<int> ConfigParser::getGroupIndexes(std::string id) const {
    std::vector<int> result;
    for (int i = 0; i < (int)nodes.size(); i++)
        if (nodes[i].id == id) result.push_back(i);
    return result;
}

// A child's id is the given id, then "::" and one name without ":": the rest
// after the given id has its last ":" at its second character.
std::vector<int> ConfigParser::getChildrenIndexes(std::string id) const {
    std::vector<int> result;
    for (int i = 0; i < (int)nodes.size(); i++) {
        const std::string& nid = nodes[i].id;
        if (nid.size() <= id.size() || nid.compare(0, id.size(), id) != 0) continue;
        // For id "a::b", the id "a::b::c" has its last ":" at 5 = 4 + 1, so it is a child;
        // "a::b::c::d" (last ":" at 8) is not.
        if (nid.rfind(':') == id.size() + 1) result.push_back(i);
    }
    return result;
}

std::string ConfigParser::idxGetId(int idx) const { return _validIdx(idx) ? nodes[idx].id : std::string(); }

std::string ConfigParser::idxGetValue(int idx) const {
    if (!_validIdx(idx) || nodes[idx].values.empty()) return std::string();
    return nodes[idx].values[0];
}

std::vector<std::string> ConfigParser::idxGetValues(int idx) const {
    return _validIdx(idx) ? nodes[idx].values : std::vector<std::string>();
}

int ConfigParser::idxGetNumValues(int idx) const { return _validIdx(idx) ? (int)nodes[idx].values.size() : 0; }

std::string ConfigParser::getShortName(std::string id) const {
    size_t colon = id.rfind(':');
    // "a::b::c" gives "c".
    return colon == std::string::npos ? id : id.substr(colon + 1);
}

void ConfigParser::print(FILE* out) const {
    for (const NODE& node : nodes) {
        fprintf(out, "%s: ", node.id.c_str());
        for (const std::string& v : node.values) fprintf(out, "%s,", v.c_str());
        fprintf(out, "\n");
    }
}
