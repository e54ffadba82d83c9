// MID-list arguments: "[MID_List@]file", where MID_List is a set name, the
// default combination, or "[set:]MID[/errors],...".
#include <cstdarg>
#include <cstdio>

#include "MIDParser.h"
#include "SeqUtil.h"
#include "Util.h"

namespace {

std::string upper(std::string s) {
    toUpperCase(s);
    return s;
}

}  // namespace

// Splits at the first occurrence of sep, or the last with fromEnd; for example "pw:a,b" on ":"
// gives "pw" and "a,b". Without sep, found is false and both parts are empty.
MIDParser::SplitResult MIDParser::split(const std::string& text, const std::string& sep, bool fromEnd) {
    size_t at = fromEnd ? text.rfind(sep) : text.find(sep);
    if (at == std::string::npos) return SplitResult{false, std::string(), std::string()};
    return SplitResult{true, text.substr(0, at), text.substr(at + sep.size())};
}

// Empty pieces are dropped. For example, "a,,b," on "," gives "a" and "b", and empty text gives no
// pieces at all.
std::vector<std::string> MIDParser::splitMulti(const std::string& text, const std::string& sep) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        size_t at = text.find(sep, start);
        if (at == std::string::npos) at = text.size();
        if (at > start) pieces.push_back(text.substr(start, at - start));
        start = at + sep.size();
    }
    return pieces;
}

// An empty string passes as a number, so callers test for emptiness first.
bool MIDParser::isNumber(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool MIDParser::hasChars(const std::string& text, const std::string& chars) {
    return text.find_first_of(chars) != std::string::npos;
}

void MIDParser::usage() {
    die("Usage:  %s\n"
        "        where Multiplex_ID_Params is of the form:\n"
        "                [MID_List@](flowset | [regionlist:]analysisDir)...\n"
        "        and MID_List is of the form [MIDset:]([MID/[Num_Errors]])...\n"
        "        - MIDset is the name of the MID set given in MIDConfig.parse file,\n"
        "        - MID can be given either as an MID in the MIDConfig.parse file or as a DNA sequence,\n"
        "        - Num_Errors is # of errors allowed for given MID's DNA sequence (optional),\n"
        "        - No spaces, '@', ':', ',' or '/' characters allowed in MID set names and/or MID names.\n",
        "<Program_Name> <Program_Params> <Multiplex_ID_Params>");
}

// With quiet set nothing is printed and the caller gets -1. Each vsnprintf call gets a fresh
// va_start because the first call uses up the argument list.
int MIDParser::_argError(bool quiet, const char* fmt, ...) {
    if (quiet) return -1;
    // Arguments are user text of any length: size the message first.
    va_list args;
    va_start(args, fmt);
    int len = vsnprintf(NULL, 0, fmt, args);
    va_end(args);
    std::vector<char> message(len > 0 ? len + 1 : 1, '\0');
    va_start(args, fmt);
    vsnprintf(message.data(), message.size(), fmt, args);
    va_end(args);
    warn("%s", message.data());
    usage();
    return -1;  // usage() ends the process
}

static const char* NO_CONFIG_MESSAGE =
    "Error:  Multiplexing names appear on the command-line, but the MID configuration file cannot be found.\n";

int MIDParser::parseOne(const std::string& argument) { return _parse(argument, false); }

int MIDParser::parseQuietly(const std::string& argument) { return _parse(argument, true); }

// Returns 0 when the argument has no MID list, leaving filePart as the whole argument. Otherwise
// it returns the number of MIDs chosen, or -1 for an error in quiet mode. For example,
// "pw:M1,M2/1@run" leaves filePart "run", scheme PW and two MIDs, with M2 allowing one error.
int MIDParser::_parse(const std::string& argument, bool quiet) {
    // Results of an earlier call are cleared so one parser can handle argument after argument.
    parsedScheme.clear();
    parsedMIDs.clear();
    filePart = argument;

    // The first separator splits the argument, so the file part may itself contain the separator.
    SplitResult atSplit = split(argument, FileDescSeparator, false);
    if (!atSplit.found) return 0;
    filePart = atSplit.after;
    const std::string& midText = atSplit.before;

    bool schemeGiven = false, wholeSet = false, combination = false;
    std::string schemeWritten, listText, wholeSetKey;
    SplitResult colon = split(midText, SchemeSeparator, false);
    // With a set name given, the rest is always a list of MIDs. Without one, the whole list text
    // may instead name a set or the default combination.
    if (colon.found) {
        schemeGiven = true;
        schemeWritten = colon.before;
        parsedScheme = upper(colon.before);
        listText = colon.after;
    } else {
        listText = midText;
        wholeSetKey = upper(listText);
        // A set of the file wins over a MID of the same name and over the
        // default combination.
        if (midSets.count(wholeSetKey))
            wholeSet = true;
        else if (wholeSetKey == DefaultMIDSchemes)
            combination = true;
    }

    if (hasChars(parsedScheme, InvalidNameChars))
        return _argError(quiet, "Error:  Invalid character(s) found in MID set name '%s':  '%s'.\n",
                         schemeWritten.c_str(), argument.c_str());

    if (!wholeSet && !combination) {
        // When no count follows "/", numErrors keeps MIDInfo's default. _resolveMIDs treats -2 as
        // unset and fills it in.
        for (const std::string& piece : splitMulti(listText, MIDSeparator)) {
            MIDInfo mid;
            mid.origName = piece;
            SplitResult slash = split(piece, NumErrorSeparator, false);
            if (slash.found) {
                mid.origName = slash.before;
                if (mid.origName.empty())
                    return _argError(quiet, "Error:  Invalid (empty) MID found in string '%s'.\n", piece.c_str());
                // An empty count after "/" is accepted and keeps the default. A count that str2int
                // cannot convert is an error.
                if (!slash.after.empty() && (!isNumber(slash.after) || !str2int(slash.after, mid.numErrors)))
                    return _argError(quiet, "Error:  Invalid 'NumError' value of '%s' for MID '%s'.\n",
                                     slash.after.c_str(), mid.origName.c_str());
            }
            if (hasChars(mid.origName, InvalidNameChars))
                return _argError(quiet, "Error:  Invalid character(s) found in MID Name: '%s'.\n",
                                 mid.origName.c_str());
            mid.name = upper(mid.origName);
            parsedMIDs.push_back(mid);
        }
    }

    std::vector<MIDInfo> candidates;
    if (combination) {
        // The default combination pools VQMIDS and then PWMIDS. One missing set is tolerated, but
        // both missing is an error.
        for (const char* key : {"VQMIDS", "PWMIDS"}) {
            auto set = midSets.find(key);
            if (set != midSets.end()) candidates.insert(candidates.end(), set->second.begin(), set->second.end());
        }
        if (candidates.empty())
            return _argError(quiet, "Error:  Default MID sets vqMIDs and pwMIDs do not exist in configuration file.\n");
    } else if (schemeGiven || wholeSet) {
        if (!configLoaded) return _argError(quiet, "%s", NO_CONFIG_MESSAGE);
        if (schemeGiven && parsedMIDs.empty())
            return _argError(quiet, "Error:  No MID names are given after MID set name '%s'.\n", schemeWritten.c_str());
        // A whole set is looked up under its upper-cased list text; a named scheme is looked up
        // under parsedScheme.
        auto set = midSets.find(wholeSet ? wholeSetKey : parsedScheme);
        if (set == midSets.end())
            return _argError(quiet, "Error:  MID set '%s' does not exist in configuration file.\n",
                             parsedScheme.c_str());
        candidates = set->second;
    } else {
        // Without a set name, every loaded set is searched, so a name defined in two sets is
        // reported as a duplicate by _resolveMIDs.
        for (const auto& set : midSets) candidates.insert(candidates.end(), set.second.begin(), set.second.end());
    }

    // A whole set or the combination is taken as it stands, with each entry's own error counts and
    // 3' data.
    if (wholeSet || combination)
        parsedMIDs = candidates;
    else if (_resolveMIDs(schemeGiven, candidates, quiet) < 0)
        return -1;
    return (int)parsedMIDs.size();
}

// Gives every named MID its sequence and counts from the one candidate of
// that name; a name no candidate has is taken as a literal DNA MID. -1 when
// one cannot be resolved.
int MIDParser::_resolveMIDs(bool schemeGiven, const std::vector<MIDInfo>& candidates, bool quiet) {
    for (MIDInfo& mid : parsedMIDs) {
        int found = 0;
        for (const MIDInfo& cand : candidates) {
            if (cand.name != mid.name) continue;
            found++;
            mid.seq = cand.seq;
            // A count given in the argument wins; only an unset count, -2, takes the candidate's
            // count.
            if (mid.numErrors == -2) mid.numErrors = cand.numErrors;
            if (cand.hasThreepSeq) {
                mid.threepSeq = cand.threepSeq;
                mid.threepNumErrors = cand.threepNumErrors;
                mid.hasThreepSeq = true;
            }
        }
        if (found == 1) {
            // With MIDs from several sets the set of the last one remains.
            if (!schemeGiven) parsedScheme = getMIDSchemeName(mid.name);
        } else if (found == 0) {
            // A name with no candidate that SeqUtil::isDna accepts becomes a custom MID: its text
            // becomes the sequence and its name is cleared. For example, "ACGTAC/1" gives seq
            // ACGTAC with one error, while "ACGTAC" alone gets defaultNumErrors.
            if (SeqUtil::isDna(mid.name)) {
                if (schemeGiven)
                    return _argError(quiet, "Error:  Cannot specify MID set '%s' with custom MID (DNA Seq: '%s').\n",
                                     parsedScheme.c_str(), mid.name.c_str());
                mid.seq = mid.name;
                mid.name.clear();
                if (mid.numErrors == -2) mid.numErrors = defaultNumErrors;
            } else if (!configLoaded) {
                return _argError(quiet, "%s", NO_CONFIG_MESSAGE);
            } else {
                return _argError(quiet, "Error: MID '%s' is neither a valid MID name nor a valid DNA sequence.\n",
                                 mid.name.c_str());
            }
        } else {
            // Names the set when one was given, and otherwise ends the message with "set(s)".
            std::string where = schemeGiven ? " '" + parsedScheme + "'" : std::string("(s)");
            return _argError(quiet, "Error:  Multiple definitions of MID '%s' were found in MID set%s.\n",
                             mid.name.c_str(), where.c_str());
        }
    }
    return 0;
}
