/*
 * Reports the first collision between a command's input and output files, or a default PathClash
 * when there is none. Repeated inputs are checked before any output. Each output is then checked,
 * in order, for repeating an earlier output and for being one of the inputs.
 */
#include "PathClash.h"

namespace {

PathClash clashOf(PathClash::Kind kind, size_t first, size_t second) {
    PathClash clash;
    clash.kind = kind;
    clash.first = first;
    clash.second = second;
    return clash;
}

}  // namespace

PathClash findPathClash(const std::vector<FileIdentity>& inputs, const std::vector<FileIdentity>& outputs,
                        const ClashRules& rules) {
    FileIdentitySet inputFiles;
    std::vector<size_t> inputNumber;  // inputs[] index of each one added
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (!inputs[i].exists) continue;
        const long j = inputFiles.find(inputs[i]);
        // Inputs that do not exist are never matched. A repeat reports the earlier inputs[] index
        // first. Without inputsDistinct the repeat is added again.
        if (j >= 0 && rules.inputsDistinct) return clashOf(PathClash::SAME_INPUTS, inputNumber[j], i);
        inputFiles.add(inputs[i]);
        inputNumber.push_back(i);
    }
    FileIdentitySet outputFiles;
    std::vector<size_t> outputNumber;
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (!canClash(outputs[i])) continue;
        const long earlier = outputFiles.find(outputs[i]);
        if (earlier >= 0) return clashOf(PathClash::SAME_OUTPUTS, outputNumber[earlier], i);
        outputFiles.add(outputs[i]);
        outputNumber.push_back(i);
        const long input = inputFiles.find(outputs[i]);
        // Here first is the output's index and second the input's, the reverse of the input-clash
        // order.
        if (input >= 0 && rules.mustNotBeInput(i)) return clashOf(PathClash::OUTPUT_IS_INPUT, i, inputNumber[input]);
    }
    return PathClash();
}
