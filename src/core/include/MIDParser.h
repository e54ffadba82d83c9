// MID sets known by name (loaded from the MID configuration file) and the
// resolution of MID-list arguments ("[set:]MID[/errors],...@file") against
// them.  Argument parsing lives in MIDListArgs.cpp.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "MIDInfo.h"

// Separators of MID-list arguments and custom parameter strings.
static const std::string FileDescSeparator = "@";
static const std::string SchemeSeparator = ":";
static const std::string MIDSeparator = ",";
static const std::string NumErrorSeparator = "/";
static const std::string CustomSeparator = "/";
static const std::string CustomSubSeparator = ":";
// Characters that may not appear in a MID set name or a MID name.
static const std::string InvalidNameChars = "@:,/ ";
// The default combination of sets an argument may name.
static const std::string DefaultMIDSchemes = "VQMIDS+PWMIDS";

class MIDParser {
public:
    // Loads the configuration file when it exists; a missing file is not an
    // error here (only arguments that need a set fail later).  The flag is
    // not used.
    MIDParser(const std::string& configFile, int defaultNumErrors, bool flag);
    // A parser without configuration file whose MIDs come from a custom
    // parameter string "name:seq:errors/name:seq:errors...".
    explicit MIDParser(const std::string& customParams);
    ~MIDParser();

    // Where "MIDConfig.parse" is looked for: the given path, else
    // <program dir>/../config/MIDConfig.parse, else (only when the program's
    // own path cannot be read) $DIRIRU/config/MIDConfig.parse, else "".
    static std::string settleConfigPath(const std::string& given);

    void loadMIDConfigInfo();
    void loadMIDConfigString(const std::string& customParams);
    std::string getMIDSchemeName(const std::string& midName) const;

    // Splits one argument into MIDs and file part; returns the number of
    // MIDs.  Errors print a message and the usage text and end the process.
    int parseOne(const std::string& argument);
    // As parseOne, but an argument in error ends nothing and prints nothing:
    // -1, with the parsed parts undefined.
    int parseQuietly(const std::string& argument);

    // (found, before, after) around the first (or, with fromEnd, last) sep.
    struct SplitResult {
        bool found;
        std::string before;
        std::string after;
    };
    static SplitResult split(const std::string& text, const std::string& sep, bool fromEnd);
    static std::vector<std::string> splitMulti(const std::string& text, const std::string& sep);
    static bool isNumber(const std::string& text);
    static bool hasChars(const std::string& text, const std::string& chars);
    static void usage();

    const std::string& getConfigFile() const { return configFile; }
    bool isConfigLoaded() const { return configLoaded; }
    const std::string& getFilePart() const { return filePart; }
    const std::string& getParsedScheme() const { return parsedScheme; }
    const std::vector<MIDInfo>& getParsedMIDs() const { return parsedMIDs; }
    const std::map<std::string, std::vector<MIDInfo> >& getMIDSets() const { return midSets; }

private:
    std::string configFile;
    int defaultNumErrors;
    std::string filePart;
    std::string parsedScheme;
    std::vector<MIDInfo> parsedMIDs;
    std::map<std::string, std::vector<MIDInfo> > midSets;
    bool configLoaded;

    void _loadSet(class ConfigParser& config, int setIdx);
    // A `quiet` parse prints nothing and ends nothing (parseQuietly).
    int _parse(const std::string& argument, bool quiet);
    // Refuses the argument: prints the message and the usage text and ends
    // the process, or, when `quiet`, returns -1.
    int _argError(bool quiet, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
    int _resolveMIDs(bool schemeGiven, const std::vector<MIDInfo>& candidates, bool quiet);
};
