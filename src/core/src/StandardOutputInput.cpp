#include "StandardOutputInput.h"

RunInput optionInput(const std::string& path, const char* option) {
    return RunInput{path + " (" + option + ")", identifyFile(path), ""};
}

std::string standardOutputInputRefusal(const FileIdentity& standardOutput, const std::vector<RunInput>& inputs) {
    if (!standardOutput.exists || !canClash(standardOutput)) return "";
    for (const RunInput& input : inputs) {
        if (!sameFile(input.file, standardOutput)) continue;
        if (!input.qualityOf.empty())
            return "Error:  Standard output is the quality scores file " + input.name + " of the input file " +
                   input.qualityOf + ".\n";
        return "Error:  Standard output is the input file " + input.name + ".\n";
    }
    return "";
}
