// Reader of the brace-and-semicolon configuration format: groups
// ("name { ... }"), elements ("name = v1, v2;"), quoted values and /* */
// comments, turned into a flat list of records with "::"-qualified ids.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct NODE {
    std::string id;                   // enclosing scope names and own name joined by "::"
    std::vector<std::string> values;  // element values in file order; empty for a group
};

class ConfigParser {
public:
    // Parses the whole file; a file that cannot be read or is malformed ends
    // the process through die.  Empty root2/root3 are not part of the scope.
    ConfigParser(std::string fileName, std::string root, std::string root2, std::string root3);
    ~ConfigParser();

    int getIndex(std::string id, int start) const;
    std::string getValue(std::string id) const;
    std::vector<std::string> getValues(std::string id) const;
    int getNumValues(std::string id) const;
    int getNumGroups(std::string id) const;
    std::vector<int> getGroupIndexes(std::string id) const;
    std::vector<int> getChildrenIndexes(std::string id) const;

    std::string idxGetId(int idx) const;
    std::string idxGetValue(int idx) const;
    std::vector<std::string> idxGetValues(int idx) const;
    int idxGetNumValues(int idx) const;

    std::string getShortName(std::string id) const;
    void print(FILE* out) const;

    int getNumNodes() const { return (int)nodes.size(); }

private:
    std::string fileName;
    std::string root;
    std::string root2;
    std::string root3;
    std::vector<NODE> nodes;
    std::vector<std::string> scope;

    void _readText(std::string& text) const;
    void _parse(const std::string& text);
    std::string _scopeId() const;
    bool _validIdx(int idx) const { return idx >= 0 && idx < (int)nodes.size(); }
};
