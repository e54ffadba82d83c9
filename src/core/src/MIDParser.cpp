/*
 * Loads MID sets, each a list of MIDInfo stored in midSets under its upper-cased set name, from a
 * ConfigParser file or from a custom parameter string. The file constructor loads only when the
 * file exists, and it sets configLoaded, which argument parsing checks before reporting unknown
 * sets or names. The string constructor fills parsedMIDs and copies them into the set CUSTOM. Any
 * malformed entry ends the process through die. getMIDSchemeName maps a MID name back to the set
 * that holds it.
 */
#include "MIDParser.h"

#include <cstdlib>

#include "ConfigParser.h"
#include "SeqUtil.h"
#include "Util.h"

namespace {

std::string upper(std::string s) {
    toUpperCase(s);
    return s;
}

// Drops a trailing "/" and then the last path component with its "/".
std::string dropLastComponent(std::string path) {
    if (!path.empty() && path[path.size() - 1] == '/') path.erase(path.size() - 1);
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

MIDParser::MIDParser(const std::string& configFile, int defaultNumErrors, bool)
    : configFile(configFile), defaultNumErrors(defaultNumErrors), configLoaded(false) {
    // A missing file is not an error here: configLoaded stays false and midSets stays empty.
    if (fileExist(configFile)) {
        configLoaded = true;
        loadMIDConfigInfo();
    }
}

MIDParser::MIDParser(const std::string& customParams) : defaultNumErrors(0), configLoaded(false) {
    loadMIDConfigString(customParams);
}

MIDParser::~MIDParser() {}

std::string MIDParser::settleConfigPath(const std::string& given) {
    if (!given.empty()) return given;
    std::string exe = getThisExecutablePath();
    // Two drops lead from the executable to its grandparent directory; for example,
    // "/opt/tool/bin/prog" gives "/opt/tool/config/MIDConfig.parse".
    if (!exe.empty()) return dropLastComponent(dropLastComponent(exe)) + "/config/MIDConfig.parse";
    // DIRIRU is read only when the executable path is unknown. An empty result means there is no
    // configuration path.
    const char* diriru = getenv("DIRIRU");
    if (diriru != NULL) return std::string(diriru) + "/config/MIDConfig.parse";
    return std::string();
}

void MIDParser::loadMIDConfigInfo() {
    ConfigParser config(configFile, "[Root]", "", "");
    std::vector<int> sets = config.getChildrenIndexes("[Root]");
    for (int setIdx : sets) _loadSet(config, setIdx);
}

// One top-level record is one set; each record below it must be a MID line
// "MID = name, 5' DNA, errors [, 3' DNA];".
void MIDParser::_loadSet(ConfigParser& config, int setIdx) {
    const char* path = configFile.c_str();
    std::string setId = config.idxGetId(setIdx);
    std::string setName = config.getShortName(setId);
    std::string key = upper(setName);
    const char* set = setName.c_str();
    // Set names are compared after upper-casing, so "pw" and "PW" count as duplicates.
    if (midSets.count(key))
        die("Error:  The MID configuration file %s contains multiple definitions of set '%s'.\n", path, set);

    std::vector<MIDInfo> list;
    for (int idx : config.getChildrenIndexes(setId)) {
        std::string element = upper(config.getShortName(config.idxGetId(idx)));
        if (element != "MID")
            die("Error:  The configuration file %s has invalid format for  MID set '%s' (element: '%s').\n", path,
                set, element.c_str());
        std::vector<std::string> values = config.idxGetValues(idx);
        if (values.size() != 3 && values.size() != 4)
            die("Error:  The configuration file %s has invalid format for  MID set '%s' : an MID line does not "
                "have 3 or 4 values.\n",
                path, set);
        MIDInfo mid;
        mid.origName = values[0];
        if (mid.origName.empty())
            die("Error:  The configuration file %s has an empty name for  an MID line in set '%s'.\n", path, set);
        mid.name = upper(values[0]);
        mid.seq = upper(values[1]);
        if (mid.seq.empty() || !SeqUtil::isDna(mid.seq))
            die("Error:  The configuration file %s has an invalid 5' DNA sequence '%s' for  MID '%s' in set "
                "'%s'.\n",
                path, values[1].c_str(), values[0].c_str(), set);
        if (values[2].empty() || !isNumber(values[2]) || !str2int(values[2], mid.numErrors))
            die("Error:  The configuration file %s has an invalid 5' 'NumError' value  of '%s' for MID '%s' in "
                "set '%s'.\n",
                path, values[2].c_str(), values[0].c_str(), set);
        if (values.size() == 4) {
            mid.threepSeq = upper(values[3]);
            if (mid.threepSeq.empty() || !SeqUtil::isDna(mid.threepSeq))
                die("Error:  The configuration file %s has an invalid 3' DNA sequence '%s' for  MID '%s' in set "
                    "'%s'.\n",
                    path, values[3].c_str(), values[0].c_str(), set);
            mid.hasThreepSeq = true;
            // The file gives no error count for a 3' sequence, so it always allows two.
            mid.threepNumErrors = 2;
        }
        list.push_back(mid);
    }
    midSets[key] = list;
}

void MIDParser::loadMIDConfigString(const std::string& customParams) {
    for (const std::string& text : splitMulti(customParams, CustomSeparator)) {
        std::vector<std::string> fields = splitMulti(text, CustomSubSeparator);
        MIDInfo mid;
        bool ok = fields.size() == 3;
        if (ok) {
            mid.origName = fields[0];
            mid.name = upper(fields[0]);
            mid.seq = upper(fields[1]);
            ok = !mid.name.empty() && !mid.seq.empty() && SeqUtil::isDna(mid.seq) &&
                 str2int(fields[2], mid.numErrors);
        }
        if (!ok) die("Error:  Invalid attachSet GUI custom parameter value:  %s\n", text.c_str());
        parsedMIDs.push_back(mid);
    }
    if (parsedMIDs.empty()) die("Error:  Invalid attachSet GUI parameter list:  No custom values found.\n");
    // Custom MIDs are kept both in parsedMIDs and as the set CUSTOM, replacing any set already
    // stored under that key.
    midSets["CUSTOM"] = parsedMIDs;
}

std::string MIDParser::getMIDSchemeName(const std::string& midName) const {
    // Returns the first set, in midSets' iteration order, that contains the name, or an empty
    // string when none does.
    for (const auto& set : midSets)
        for (const MIDInfo& mid : set.second)
            if (mid.name == midName) return set.first;
    return std::string();
}
