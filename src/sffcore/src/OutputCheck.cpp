#include "OutputCheck.h"

#include <cstdio>

#include "BlockWriter.h"
#include "FileIdentity.h"

bool outputsAllowed(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs) {
    // Numbered as added: only inputs that are there can be overwritten.
    FileIdentitySet inputFiles;
    std::vector<const std::string*> inputNames;
    for (const std::string& path : inputs) {
        FileIdentity id = identifyFile(path);
        if (!id.exists) continue;
        inputFiles.add(id);
        inputNames.push_back(&path);
    }
    FileIdentitySet outputFiles;
    std::vector<const std::string*> outputNames;
    for (const std::string& path : outputs) {
        const std::string link = BlockWriter::forbiddenLink(path);
        if (!link.empty()) {
            fprintf(stderr, "Error:  Output file %s leads through the link %s, which this user may not follow:  "
                            "another user's link in a sticky directory that anyone may write.\n", path.c_str(),
                    link.c_str());
            return false;
        }
        FileIdentity id = identifyFile(path);
        // A device, pipe or terminal replaces no file: outputs may share it.
        if (id.exists && !id.regular) continue;
        long earlier = outputFiles.find(id);
        if (earlier >= 0) {
            fprintf(stderr, "Error:  Output files %s and %s are the same file.\n", outputNames[earlier]->c_str(),
                    path.c_str());
            return false;
        }
        outputFiles.add(id);
        outputNames.push_back(&path);
        long input = inputFiles.find(id);
        if (input >= 0 && BlockWriter::writtenInPlace(path)) {
            fprintf(stderr, "Error:  Output file %s is the input file %s and cannot be replaced:  its directory "
                            "does not let this user replace it.\n", path.c_str(), inputNames[input]->c_str());
            return false;
        }
    }
    return true;
}
