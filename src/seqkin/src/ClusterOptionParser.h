// Command line of seqkin: checks the name the program was invoked under,
// declares the options, prints usage, help and version texts, and reads the
// options up to the first input argument. User errors end the process with
// status 255 after their message and the usage text; help, version and the
// usage of a bare run end it with status 0.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct OptionMetadata {
    bool hasValue = false;   // takes the next argument as its value
    bool isInteger = false;  // the value must read as an integer
    int minValue = 0;        // range of an integer value; both 0: no check
    int maxValue = 0;
};

struct OptionInfo {
    std::string value;  // as typed; empty for a switch
};

// Option names in C string byte order.
struct OptionEqualKeyFn {
    bool operator()(const std::string& a, const std::string& b) const { return strcmp(a.c_str(), b.c_str()) < 0; }
};

class ClusterOptionParser {
public:
    // Ends the process when the invoked name holds neither accepted command.
    ClusterOptionParser(int argc, char** argv);

    // Reads the options; returns the index of the first input argument
    // (argCount when there is none).
    int parse();

    bool hasOption(const std::string& option) const;
    // First occurrence's value; "" when absent.
    std::string getStrVal(const std::string& option) const;
    // First occurrence's value read as an integer; -2 when absent or not one.
    int getIntVal(const std::string& option) const;

    // Writes the usage text; with exitAfter ends the process with `status`.
    void usage(bool exitAfter, int status = 255) const;
    [[noreturn]] void printCommandHelp() const;
    [[noreturn]] void printCommandVersion() const;

    // Enquiries for drivers that need repeated options or a listing.
    double getDblVal(const std::string& option) const;
    int getOptionCount(const std::string& option) const;
    int getAllOptionsCount() const;
    std::vector<std::string> getStrValues(const std::string& option) const;
    std::vector<int> getIntValues(const std::string& option) const;
    std::vector<std::string> getOptionNames() const;
    std::vector<std::pair<std::string, std::string> > getNameValuePairs() const;
    void printOptionValues() const;
    bool useOptionValue(const std::string& option) const;
    void postProcess() {}

    const std::string& getCommandName() const { return commandName; }

private:
    void setOptionsMetadata();
    int parseDefaultOptions(const std::string& name);
    void validateOptions();
    void checkMutuallyExlusiveOptions();

    int argCount;
    std::vector<std::string> arguments;
    std::multimap<std::string, OptionInfo, OptionEqualKeyFn> optionValues;
    std::map<std::string, OptionMetadata, OptionEqualKeyFn> optionsMetadata;
    std::vector<std::string> commandNames;
    std::vector<std::string> validOptions;
    std::vector<std::string> defaultOptions;
    std::vector<std::string> exclusiveOptions;
    std::string commandName;
    std::string usageText;
};

// The leading integer of text as "%d" reads it (leading blanks, a sign,
// digits; the rest ignored), clamped to the int range; false when the text
// does not begin with one.
bool readLeadingInt(const std::string& text, int& value);
