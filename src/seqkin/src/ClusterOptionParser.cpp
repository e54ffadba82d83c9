/*
 * Turns seqkin's argv into a table of option names and values that the drivers then query. The
 * constructor copies the arguments and calls setOptionsMetadata, which builds the option table
 * from OPTIONS, picks the command name from the invoked program name and composes the usage text.
 * parse must come next: it fills optionValues from the leading dash arguments and returns where
 * the inputs begin. Every getter reads only optionValues, a multimap, so an option given twice
 * keeps both values and the single-value getters return the first. Any user error prints a message
 * and the usage text and then exits the process.
 */
#include "ClusterOptionParser.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Failure.h"
#include "PathNames.h"
#include "Util.h"

namespace {

// seqkin has its own release number beside the suite's build stamp.
const char* const releaseText = "2.7 (build 20261212)";

// SWITCH options take no value; INTEGER and STRING options take the next argument, and only
// INTEGER values are checked as numbers.
enum Kind { SWITCH, INTEGER, STRING };

struct OptionDecl {
    const char* name;
    Kind kind;
};

// Every option in name order; hidden ones are accepted but not in the usage.
const OptionDecl OPTIONS[] = {
    {"artifact", SWITCH}, {"ave", SWITCH},     {"complete", SWITCH}, {"cpu", INTEGER},    {"debug", INTEGER},
    {"diff", SWITCH},     {"exact", SWITCH},   {"fast", SWITCH},     {"faster", SWITCH},  {"first", INTEGER},
    {"for", INTEGER},     {"from", INTEGER},   {"large", SWITCH},    {"maxrl", INTEGER},  {"merge", SWITCH},
    {"minartlen", INTEGER}, {"mincs", INTEGER}, {"minrl", INTEGER},  {"minsf", INTEGER},  {"norev", SWITCH},
    {"o", STRING},        {"ohist", STRING},   {"omembers", STRING}, {"ostats", STRING},  {"pct", INTEGER},
    {"proof", STRING},    {"quiet", SWITCH},   {"real", SWITCH},     {"sl", INTEGER},     {"ss", INTEGER},
    {"study", SWITCH},    {"trim", SWITCH},
};

// It is appended directly after the command name, so it starts with a space, giving for example
// "Usage:  seqkin ({-pct ...".
const char* const USAGE_BODY =
    " ({-pct percent } { | -complete | -ave } | -exact | -artifact) { options } (sff-file | fna-file) ...\n"
    "Single link clustering via read percentage match (-pct defaults to 90)\n"
    "    OR complete link clustering (with additional -complete)\n"
    "    OR group average clustering (with additional -ave)\n"
    "    OR exact (subsequence) clustering (doesn't use seeds), \n"
    "    OR \"artifact\" (high-count common subsequences) clustering \n"
    "                  (uses seeds and especially -minsf if specified),\n"
    "Options:\n"
    "   -o <outputfile> - if not specified, writes to QelReadClusters.fna\n"
    "                     with a single dash as output file, writes to standard out\n"
    "   -omembers <file> - write file listing cluster members\n"
    "   -ostats <file>  - write cluster statistics including edit-distance truth\n"
    "   -first <n>      - only output the first n clusters (by size)\n"
    "   -minartlen <len> - minimum artifact length (for artifact clustering)\n"
    "   -mincs <size>   - minimum cluster size to output (i.e. by number of reads)\n"
    "   -minrl <len>    - minimum read length of reads to consider\n"
    "   -maxrl <len>    - maximum read length of reads to consider\n"
    "   -from <base>    - start at this position, one based (skip MIDs, etc.)\n"
    "   -for <bases>    - limit consideration to this many bases from starting point\n"
    "   -norev          - don't match reads against others' reverse complements\n"
    "   -sl <bases>     - seed length, number up to 32 (default 16)\n"
    "   -ss <bases>     - seed step, bases between seed positions (default seed length / 2)\n"
    "   -minsf <reads>  - only consider seeds with minimum seed frequency \n"
    "                     (seeds occurring in at least minsf reads)\n"
    "                     Note: if seed step is not 1, this is not exact\n"
    "                     (but it will tend to make only larger clusters)\n"
    "   -fast           - for faster (but perhaps more approximate) results\n"
    "   -faster         - still faster, still more approximate results\n"
    "   -real           - compute actual edit distance percentages for -pct (slow)\n"
    "   -quiet          - don't give progress updates (useful in scripts)\n"
    "   -merge          - for complete clustering, merges nearly-equal clusters\n"
    "   -large          - uses current working directory (instead of process memory)\n"
    "                     to decrease process size of very large clusterings\n"
    "   -cpu n          - use this many cpus / threads (faster, up to a point)\n"
    "   -diff           - estimate difficulty of complete or group average clustering\n";

}  // namespace

// Checks that the first nonblank character, after an optional sign, is a digit before calling
// strtol. So "abc", "+" or a bare "-" give false, while "  -12kb" gives -12.
bool readLeadingInt(const std::string& text, int& value) {
    const char* s = text.c_str();
    while (isspace((unsigned char)*s)) ++s;
    const char* digits = s;
    if (*digits == '+' || *digits == '-') ++digits;
    if (!isdigit((unsigned char)*digits)) return false;
    errno = 0;
    long v = strtol(s, nullptr, 10);
    // strtol saturates at the long range; these lines narrow the result to int, so "99999999999"
    // gives INT_MAX instead of wrapping.
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    value = (int)v;
    return true;
}

// argCount keeps argc so parse can bound its index; the metadata, command name and usage text are
// all in place before parse can run.
ClusterOptionParser::ClusterOptionParser(int argc, char** argv) : argCount(argc) {
    for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i]);
    setOptionsMetadata();
}

// Each option gets a metadata entry with hasValue and isInteger taken from its kind; the range
// fields keep 0 and 0, so parse skips the range check for them.
void ClusterOptionParser::setOptionsMetadata() {
    for (const OptionDecl& d : OPTIONS) {
        OptionMetadata meta;
        meta.hasValue = d.kind != SWITCH;
        meta.isInteger = d.kind == INTEGER;
        optionsMetadata[d.name] = meta;
    }
    // parseDefaultOptions reads these by index: 0 is version and 1 is help.
    defaultOptions = {"version", "help"};
    commandNames = {"cluster", "seqkin"};

    // The match is by substring, tried in commandNames order, so an invoked name such as
    // seqkin_cluster takes "cluster" because it is checked first. With no arguments the invoked
    // name is empty and matches nothing.
    const std::string invoked = pathLastComponent(arguments.empty() ? std::string() : arguments[0]);
    for (const std::string& name : commandNames) {
        if (invoked.find(name) != std::string::npos) {
            commandName = name;
            break;
        }
    }
    // Here usageText holds only the error line, so that line is all that is printed before the
    // exit with status 255.
    if (commandName.empty()) {
        usageText = "Error:  Unknown command name \"" + invoked + "\".\n";
        usage(true);
    }

    // validOptions repeats the OPTIONS names; it is the list that validateOptions checks against.
    for (const OptionDecl& d : OPTIONS) validOptions.emplace_back(d.name);
    usageText = "Usage:  " + commandName + USAGE_BODY;
}

// Scans argv from index 1 and stops at the first argument that does not start with a dash; that
// index is returned. For example, "seqkin -pct 95 -quiet a.sff" records pct=95 and quiet, then
// returns 4. Empty arguments are skipped.
int ClusterOptionParser::parse() {
    int i = 1;
    while (i < argCount) {
        const std::string& arg = arguments[i];
        if (arg.empty()) {
            ++i;
            continue;
        }
        if (arg[0] != '-') break;
        const std::string name = arg.substr(1);
        auto meta = optionsMetadata.find(name);
        if (meta == optionsMetadata.end()) {
            // An unknown name is tried as -version or -help (or --version, --help), which print
            // and exit. Anything else ends the run, including a lone "-", whose name is empty.
            if (parseDefaultOptions(name) == 0) {
                warn("Error:  Invalid option: -%s.\n", name.c_str());
                usage(true);
            }
            ++i;
            continue;
        }
        if (!meta->second.hasValue) {
            // A switch is stored with an empty value; repeating it stores another entry, which
            // getOptionCount counts.
            optionValues.insert({name, OptionInfo()});
            ++i;
            continue;
        }
        // A value option given as the last argument has nothing to read.
        if (i + 1 >= argCount) {
            warn("Error:  No value specified after the '-%s' option.\n", name.c_str());
            usage(true);
        }
        const std::string& value = arguments[i + 1];
        // A value that is itself a declared option, as in "-o -quiet", is taken as a forgotten
        // value. "-o -" and "-from -5" pass, because "" and "5" are not option names.
        if (!value.empty() && value[0] == '-' && optionsMetadata.count(value.substr(1))) {
            warn("Error:  '-%s' option's value likely missing, '-%s %s' appears on command-line.\n", name.c_str(),
                 name.c_str(), value.c_str());
            usage(true);
        }
        // Only the leading integer is checked, and the typed text is what gets stored. So "-pct
        // 90x" passes here, and getIntVal later reads 90.
        if (meta->second.isInteger) {
            int number = 0;
            if (!readLeadingInt(value, number)) {
                warn("Error:  Invalid '-%s' option's value: %s (not a number).\n", name.c_str(), value.c_str());
                usage(true);
            }
            const OptionMetadata& m = meta->second;
            // Both bounds zero means no range is set; otherwise bounds of, for example, 1 and 32
            // would reject 0 and 33.
            if ((m.minValue != 0 || m.maxValue != 0) && (number < m.minValue || number > m.maxValue)) {
                warn("Error:  Invalid '-%s' option's value: %d, valid value range is from %d to %d.\n", name.c_str(),
                     number, m.minValue, m.maxValue);
                usage(true);
            }
        }
        OptionInfo info;
        info.value = value;
        optionValues.insert({name, info});
        // Steps past both the option and its value.
        i += 2;
    }
    // These run after the scan, so they see all the given options together.
    validateOptions();
    checkMutuallyExlusiveOptions();
    return i;
}

// Accepts the name with one extra leading dash, so --help works like -help. It returns 0 whenever
// it returns at all; a match prints and exits, so the caller's error path runs only for names that
// are neither.
int ClusterOptionParser::parseDefaultOptions(const std::string& name) {
    std::string bare = name;
    if (!bare.empty() && bare[0] == '-') bare.erase(0, 1);
    if (bare == defaultOptions[0]) printCommandVersion();
    if (bare == defaultOptions[1]) printCommandHelp();
    return 0;
}

// Collects every recorded name that is missing from validOptions and reports them all in one
// message before exiting.
void ClusterOptionParser::validateOptions() {
    std::vector<std::string> invalid;
    for (const auto& given : optionValues) {
        bool valid = false;
        for (const std::string& v : validOptions) valid = valid || v == given.first;
        if (!valid) invalid.push_back(given.first);
    }
    if (invalid.empty()) return;
    std::string text = "Error:  Invalid options found: ";
    for (const std::string& name : invalid) text += " -" + name;
    warn("%s.\n", text.c_str());
    usage(true);
}

// Each exclusiveOptions entry is a comma-separated list of names; if more than one of them is
// present, the run ends.
void ClusterOptionParser::checkMutuallyExlusiveOptions() {
    for (const std::string& group : exclusiveOptions) {
        std::vector<std::string> names;
        split(group.c_str(), ',', names, true);
        const int num = (int)names.size();
        SAFE_ASSERT(num > 1);
        int given = 0;
        for (const std::string& n : names) given += hasOption(n) ? 1 : 0;
        if (given <= 1) continue;
        std::string text = "Error:  Options";
        for (int j = 0; j < num; ++j) {
            // For the names a, b and c, the separators are ",", " and" and "", which builds
            // "Error:  Options -a, -b and -c".
            const char* sep = j < num - 2 ? "," : (j == num - 2 ? " and" : "");
            text += " -" + names[j] + sep;
        }
        warn("%s are mutually exlusive.\n", text.c_str());
        usage(true);
    }
}

// The name must be declared in optionsMetadata, as SAFE_ASSERT requires; whether it is present is
// then looked up in optionValues.
bool ClusterOptionParser::hasOption(const std::string& option) const {
    SAFE_ASSERT(optionsMetadata.find(option) != optionsMetadata.end());
    return optionValues.find(option) != optionValues.end();
}

std::string ClusterOptionParser::getStrVal(const std::string& option) const {
    auto it = optionValues.find(option);
    return it == optionValues.end() ? std::string() : it->second.value;
}

// Returns -2 alike for an absent option, an unreadable value or a typed -2.
int ClusterOptionParser::getIntVal(const std::string& option) const {
    auto it = optionValues.find(option);
    int value = -2;
    if (it == optionValues.end() || !readLeadingInt(it->second.value, value)) return -2;
    return value;
}

// Writes through warn; status defaults to 255, as declared in the header.
void ClusterOptionParser::usage(bool exitAfter, int status) const {
    warn("%s", usageText.c_str());
    if (exitAfter) exit(status);
}

void ClusterOptionParser::printCommandHelp() const {
    fprintf(stderr, "\n%s\n\n", usageText.c_str());
    fprintf(stderr, "(The full documentation for \"%s\" command can be found in the user manual).\n\n",
            commandName.c_str());
    exit(0);
}

void ClusterOptionParser::printCommandVersion() const {
    fprintf(stderr, "%s %s\n", commandName.c_str(), releaseText);
    fprintf(stderr, "Clusters the reads of a flow-based sequencer by sequence similarity.\n\n");
    exit(0);
}

// Reads the first value with %lf and returns NaN when the option is absent or the value is not a
// number, so callers test the result with isnan rather than ==.
double ClusterOptionParser::getDblVal(const std::string& option) const {
    auto it = optionValues.find(option);
    double value = 0;
    if (it == optionValues.end() || sscanf(it->second.value.c_str(), "%lf", &value) != 1) return std::nan("");
    return value;
}

// Counts repeated occurrences; gives 0 when the option is absent.
int ClusterOptionParser::getOptionCount(const std::string& option) const {
    return (int)optionValues.count(option);
}

int ClusterOptionParser::getAllOptionsCount() const { return (int)optionValues.size(); }

std::vector<std::string> ClusterOptionParser::getStrValues(const std::string& option) const {
    std::vector<std::string> values;
    auto range = optionValues.equal_range(option);
    for (auto it = range.first; it != range.second; ++it) values.push_back(it->second.value);
    return values;
}

// Gives one entry per occurrence, in the order given on the command line, with -2 wherever a value
// does not read as an integer.
std::vector<int> ClusterOptionParser::getIntValues(const std::string& option) const {
    std::vector<int> values;
    for (const std::string& text : getStrValues(option)) {
        int v = -2;
        values.push_back(readLeadingInt(text, v) ? v : -2);
    }
    return values;
}

std::vector<std::string> ClusterOptionParser::getOptionNames() const {
    std::vector<std::string> names;
    for (const auto& given : optionValues) names.push_back(given.first);
    return names;
}

std::vector<std::pair<std::string, std::string> > ClusterOptionParser::getNameValuePairs() const {
    std::vector<std::pair<std::string, std::string> > pairs;
    for (const auto& given : optionValues) pairs.emplace_back(given.first, given.second.value);
    return pairs;
}

// Sorted by name and then by value, so repeats of one option appear together. A switch prints its
// name alone; a value option prints "name: value".
void ClusterOptionParser::printOptionValues() const {
    std::vector<std::pair<std::string, std::string> > pairs = getNameValuePairs();
    std::sort(pairs.begin(), pairs.end());
    fprintf(stderr, "Command Line Options: --------\n");
    for (const auto& p : pairs)
        fprintf(stderr, "%s%s%s\n", p.first.c_str(), p.second.empty() ? "" : ": ", p.second.c_str());
    fprintf(stderr, "------------------------------\n");
}

// True only for declared options that take a value.
bool ClusterOptionParser::useOptionValue(const std::string& option) const {
    auto it = optionsMetadata.find(option);
    return it != optionsMetadata.end() && it->second.hasValue;
}
