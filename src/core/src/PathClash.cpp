#include "PathClash.h"

PathClash findPathClash(const std::vector<FileIdentity>& inputs, const std::vector<FileIdentity>& outputs,
                        const ClashRules& rules) {
    PathClash clash;
    FileIdentitySet inputFiles;
    std::vector<size_t> inputNumber;  // inputs[] index of each one added
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (!inputs[i].exists) continue;
        const long j = inputFiles.find(inputs[i]);
        if (j >= 0 && rules.inputsDistinct) {
            clash.kind = PathClash::SAME_INPUTS;
            clash.first = inputNumber[j];
            clash.second = i;
            return clash;
        }
        inputFiles.add(inputs[i]);
        inputNumber.push_back(i);
    }
    FileIdentitySet outputFiles;
    std::vector<size_t> outputNumber;
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (!canClash(outputs[i])) continue;
        const long earlier = outputFiles.find(outputs[i]);
        if (earlier >= 0) {
            clash.kind = PathClash::SAME_OUTPUTS;
            clash.first = outputNumber[earlier];
            clash.second = i;
            return clash;
        }
        outputFiles.add(outputs[i]);
        outputNumber.push_back(i);
        const long input = inputFiles.find(outputs[i]);
        if (input >= 0 && rules.mustNotBeInput(i)) {
            clash.kind = PathClash::OUTPUT_IS_INPUT;
            clash.first = i;
            clash.second = inputNumber[input];
            return clash;
        }
    }
    return clash;
}
