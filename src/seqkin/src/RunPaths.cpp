#include "RunPaths.h"

#include <unistd.h>

#include "ClusterContext.h"
#include "FileIdentity.h"
#include "OutputPlan.h"
#include "PathClash.h"

namespace {

bool isStandardOutput(const std::string& path) { return path == "-"; }

FileIdentity identify(const std::string& path) {
    return isStandardOutput(path) ? identifyDescriptor(STDOUT_FILENO) : identifyFile(path);
}

}  // namespace

std::vector<OutputPath> writtenOutputs(const ClusterContext& context) {
    std::vector<OutputPath> out;
    const ClusterContext::ClusterMode mode = context.mode;
    if (mode == ClusterContext::DIFFICULTY) return out;
    const bool groups = mode == ClusterContext::EXACT || mode == ClusterContext::ARTIFACT;
    const bool clusterList = mode == ClusterContext::COMPLETE_LINK || mode == ClusterContext::GROUP_AVERAGE;
    out.push_back({"-o", context.outputPath});
    if (!context.membersPath.empty()) out.push_back({"-omembers", context.membersPath});
    if (!groups && !context.statsPath.empty()) out.push_back({"-ostats", context.statsPath});
    if (clusterList && !context.proofPath.empty()) out.push_back({"-proof", context.proofPath});
    // The histogram comes before the representatives where both go to
    // standard output: one stream, not two files.
    const bool histogramToo = !(isStandardOutput(context.histogramPath) && isStandardOutput(context.outputPath));
    if (groups && !context.histogramPath.empty() && histogramToo)
        out.push_back({"-ohist", context.histogramPath});
    return out;
}

std::string sameOutputsMessage(const OutputPath& first, const OutputPath& second) {
    return "Error:  Output files " + first.path + " (" + first.option + ") and " + second.path + " (" +
           second.option + ") are the same file.\n";
}

std::string runPathsRefusal(const std::vector<std::string>& inputs, const std::vector<OutputPath>& outputs) {
    std::vector<FileIdentity> inputFiles, outputFiles;
    for (const std::string& path : inputs) inputFiles.push_back(identifyFile(path));
    for (const OutputPath& o : outputs) outputFiles.push_back(identify(o.path));
    // Every output is written where it stands, so none may be an input.
    ClashRules rules;
    rules.inputsDistinct = true;
    const PathClash clash = findPathClash(inputFiles, outputFiles, rules);
    switch (clash.kind) {
        case PathClash::SAME_INPUTS:
            return "Error:  Input files " + inputs[clash.first] + " and " + inputs[clash.second] +
                   " are the same file.\n";
        case PathClash::OUTPUT_IS_INPUT: {
            const OutputPath& o = outputs[clash.first];
            return "Error:  Output file " + o.path + " (" + o.option + ") is the input file " + inputs[clash.second] +
                   ".\n";
        }
        case PathClash::SAME_OUTPUTS:
            return sameOutputsMessage(outputs[clash.first], outputs[clash.second]);
        case PathClash::NONE:
            break;
    }
    for (const OutputPath& o : outputs) {
        if (isStandardOutput(o.path)) continue;
        const OutputPlan plan = planOutput(o.path);
        if (plan.way == OutputPlan::UNWRITABLE)
            return unwritableMessage(o.path, plan, std::string(" (") + o.option + ")");
    }
    return "";
}
