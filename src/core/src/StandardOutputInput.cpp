/*
 * Returns an error message when standard output is a file already read as input or quality scores,
 * or an empty string otherwise.
 */
#include "StandardOutputInput.h"

std::string standardOutputInputRefusal(const FileIdentity& standardOutput, const FilesRead& filesRead) {
    if (!standardOutput.exists || !canClash(standardOutput)) return "";
    for (const RunInput* input : filesRead.all()) {
        if (!sameFile(input->file, standardOutput)) continue;
        if (!input->qualityOf.empty())
            return "Error:  Standard output is the quality scores file " + input->name + " of the input file " +
                   input->qualityOf + ".\n";
        return "Error:  Standard output is the input file " + input->name + ".\n";
    }
    return "";
}
