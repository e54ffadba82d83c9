#include "OutputCheck.h"

#include <cstdio>

#include "FileIdentity.h"
#include "OutputPlan.h"
#include "PathClash.h"

namespace {

std::vector<FileIdentity> identities(const std::vector<std::string>& paths) {
    std::vector<FileIdentity> ids;
    ids.reserve(paths.size());
    for (const std::string& path : paths) ids.push_back(identifyFile(path));
    return ids;
}

bool refuse(const std::string& message) {
    fputs(message.c_str(), stderr);
    return false;
}

}  // namespace

bool outputsAllowed(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs) {
    std::vector<OutputPlan> plans;
    for (const std::string& path : outputs) plans.push_back(planOutput(path));
    const std::vector<FileIdentity> outputFiles = identities(outputs);
    ClashRules rules;
    rules.mustNotBeInput = [&](size_t i) {
        return plans[i].way == OutputPlan::WRITTEN_IN_PLACE && !plans[i].throughDescriptor;
    };
    const PathClash clash = findPathClash(identities(inputs), outputFiles, rules);
    if (clash.kind == PathClash::SAME_OUTPUTS)
        return refuse("Error:  Output files " + outputs[clash.first] + " and " + outputs[clash.second] +
                      " are the same file.\n");
    if (clash.kind == PathClash::OUTPUT_IS_INPUT)
        return refuse("Error:  Output file " + outputs[clash.first] + " is the input file " + inputs[clash.second] +
                      " and cannot be replaced:  " + inPlaceReason(plans[clash.first]) + ".\n");

    return true;
}
