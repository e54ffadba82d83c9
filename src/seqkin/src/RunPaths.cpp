#include "RunPaths.h"

#include "ClusterContext.h"
#include "FileIdentity.h"

namespace {

// An existing output that is not a regular file (a device, a pipe) replaces
// no file and is compared with nothing.
bool replacesAFile(const FileIdentity& id) { return !id.exists || id.regular; }

}  // namespace

std::vector<OutputPath> writtenOutputs(const ClusterContext& context) {
    std::vector<OutputPath> out;
    const ClusterContext::ClusterMode mode = context.mode;
    if (mode == ClusterContext::DIFFICULTY) return out;
    const bool groups = mode == ClusterContext::EXACT || mode == ClusterContext::ARTIFACT;
    const bool clusterList = mode == ClusterContext::COMPLETE_LINK || mode == ClusterContext::GROUP_AVERAGE;
    if (context.outputPath != "-") out.push_back({"-o", context.outputPath});
    if (!context.membersPath.empty()) out.push_back({"-omembers", context.membersPath});
    if (!groups && !context.statsPath.empty()) out.push_back({"-ostats", context.statsPath});
    if (clusterList && !context.proofPath.empty()) out.push_back({"-proof", context.proofPath});
    if (groups && !context.histogramPath.empty() && context.histogramPath != "-")
        out.push_back({"-ohist", context.histogramPath});
    return out;
}

std::string sameOutputsMessage(const OutputPath& first, const OutputPath& second) {
    return "Error:  Output files " + first.path + " (" + first.option + ") and " + second.path + " (" +
           second.option + ") are the same file.\n";
}

std::string findPathClash(const std::vector<std::string>& inputs, const std::vector<OutputPath>& outputs) {
    FileIdentitySet in;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const FileIdentity id = identifyFile(inputs[i]);
        const long j = in.find(id);
        if (j >= 0) return "Error:  Input files " + inputs[j] + " and " + inputs[i] + " are the same file.\n";
        in.add(id);
    }
    FileIdentitySet out;
    std::vector<size_t> outNumber;  // outputs[] index of each one added
    for (size_t i = 0; i < outputs.size(); ++i) {
        const OutputPath& o = outputs[i];
        const FileIdentity id = identifyFile(o.path);
        if (!replacesAFile(id)) continue;
        const long j = in.find(id);
        if (j >= 0)
            return "Error:  Output file " + o.path + " (" + o.option + ") is the input file " + inputs[j] + ".\n";
        const long k = out.find(id);
        if (k >= 0) return sameOutputsMessage(outputs[outNumber[k]], o);
        out.add(id);
        outNumber.push_back(i);
    }
    return "";
}
