#include "RunPaths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ClusterContext.h"
#include "FileIdentity.h"
#include "OutputPlan.h"
#include "PathClash.h"
#include "PathLinks.h"
#include "StandardOutputInput.h"
#include "StandardStreams.h"

namespace {

FileIdentity identify(const OutputPath& o) {
    return o.standardOutput ? identifyDescriptor(STDOUT_FILENO) : identifyFile(o.path);
}

std::string label(const OutputPath& o) { return o.path + " (" + o.option + ")"; }

// The name of the standard stream `fd` stands for when it was closed at
// start, else null.
const char* closedStream(int fd, const ClosedStandardStreams& closed) {
    switch (fd) {
        case STDIN_FILENO:
            return closed.input ? "standard input" : nullptr;
        case STDOUT_FILENO:
            return closed.output ? "standard output" : nullptr;
        case STDERR_FILENO:
            return closed.error ? "standard error" : nullptr;
        default:
            return nullptr;
    }
}

std::string clashMessage(const PathClash& clash, const std::vector<InputPath>& inputs,
                         const std::vector<OutputPath>& outputs) {
    switch (clash.kind) {
        case PathClash::SAME_INPUTS:
            return "Error:  Input files " + inputs[clash.first].name + " and " + inputs[clash.second].name +
                   " are the same file.\n";
        case PathClash::OUTPUT_IS_INPUT:
            return "Error:  Output file " + label(outputs[clash.first]) + " is the input file " +
                   inputs[clash.second].name + ".\n";
        case PathClash::SAME_OUTPUTS:
            return "Error:  Output files " + label(outputs[clash.first]) + " and " + label(outputs[clash.second]) +
                   " are the same file.\n";
        case PathClash::NONE:
            break;
    }
    return "";
}

// The -large temporary file is made beside its name: that directory must
// let this user create files, and the name, as long as the one made from
// it, must fit the file system (an output name near the longest allowed
// leaves no room for the suffix). Asking after the name itself, not there
// yet, gives ENOENT, or ENAMETOOLONG as creating it would.
std::string largeTempRefusal(const ClusterContext& context) {
    const std::string name = context.largeTempTemplate();
    if (faccessat(AT_FDCWD, directoryOnTheWay(name).c_str(), W_OK | X_OK, AT_EACCESS) == 0 &&
        (faccessat(AT_FDCWD, name.c_str(), F_OK, AT_EACCESS) == 0 || errno != ENAMETOOLONG))
        return "";
    return "Error:  Temporary file " + name + " (-large) cannot be made:  " + strerror(errno) + ".\n";
}

}  // namespace

std::vector<OutputPath> writtenOutputs(const ClusterContext& context, bool study) {
    std::vector<OutputPath> out;
    const ClusterContext::ClusterMode mode = context.mode;
    if (mode == ClusterContext::DIFFICULTY) return out;
    const bool groups = mode == ClusterContext::EXACT || mode == ClusterContext::ARTIFACT;
    const bool clusterList = mode == ClusterContext::COMPLETE_LINK || mode == ClusterContext::GROUP_AVERAGE;
    const bool outputToStdout = context.outputPath == "-";
    out.push_back({"-o", context.outputPath, outputToStdout});
    if (!context.membersPath.empty()) out.push_back({"-omembers", context.membersPath});
    if (!groups && !context.statsPath.empty()) out.push_back({"-ostats", context.statsPath});
    if (clusterList && !context.proofPath.empty()) out.push_back({"-proof", context.proofPath});
    // The histogram comes before the representatives where both go to
    // standard output: one stream, not two files.
    const bool histogramToStdout = context.histogramPath == "-";
    if (groups && !context.histogramPath.empty() && !(histogramToStdout && outputToStdout))
        out.push_back({"-ohist", context.histogramPath, histogramToStdout});
    if (!groups) {
        if (context.debugMode == 47) out.push_back({"-debug", "COMPLETE.DEBUG"});
        if (study) {
            out.push_back({"-study", "JOINS.APPROX"});
            out.push_back({"-study", "JOINS.EDITDIST"});
        }
    }
    return out;
}

std::string runPathsRefusal(const std::vector<InputPath>& inputs, const std::vector<OutputPath>& outputs,
                            const ClusterContext& context, bool study, const ClosedStandardStreams& closed) {
    // A standard descriptor closed at start is held on the null device:
    // what an output wrote through it would be lost.
    for (const OutputPath& o : outputs) {
        const char* stream = closedStream(o.standardOutput ? STDOUT_FILENO : namedDescriptor(o.path), closed);
        if (stream != nullptr) return "Error:  Output file " + label(o) + " is " + stream + ", which is closed.\n";
    }
    // -diff prints its answer on standard output.
    if (context.mode == ClusterContext::DIFFICULTY && closed.output)
        return "Error:  Output file " + label({"-diff", "-", true}) + " is standard output, which is closed.\n";

    std::vector<FileIdentity> inputFiles, outputFiles;
    for (const InputPath& input : inputs) inputFiles.push_back(input.file);
    for (const OutputPath& o : outputs) outputFiles.push_back(identify(o));
    // Every output is written where it stands, so none may be an input.
    ClashRules rules;
    rules.inputsDistinct = true;
    const std::string clash = clashMessage(findPathClash(inputFiles, outputFiles, rules), inputs, outputs);
    if (!clash.empty()) return clash;
    // Nor the quality file read with an input; inputs may share one.
    std::vector<FileIdentity> qualFiles;
    std::vector<size_t> qualOf;
    for (size_t i = 0; i < inputs.size(); ++i)
        if (!inputs[i].qualName.empty()) {
            qualFiles.push_back(inputs[i].qualFile);
            qualOf.push_back(i);
        }
    const PathClash qual = findPathClash(qualFiles, outputFiles, ClashRules());
    if (qual.kind == PathClash::OUTPUT_IS_INPUT) {
        const InputPath& input = inputs[qualOf[qual.second]];
        return "Error:  Output file " + label(outputs[qual.first]) + " is the quality scores file " +
               input.qualName + " of the input file " + input.name + ".\n";
    }
    // Nor standard output, where -diff answers and -o falls back when its
    // file cannot be opened late: a run that writes nothing there is
    // refused too, before it could.
    FilesRead filesRead;
    for (const InputPath& input : inputs) {
        filesRead.addInput(input.name, input.file);
        if (!input.qualName.empty()) filesRead.addQualityFile(input.qualName, input.qualFile, input.name);
    }
    const std::string onStandardOutput = standardOutputInputRefusal(identifyDescriptor(STDOUT_FILENO), filesRead);
    if (!onStandardOutput.empty()) return onStandardOutput;

    // Messages written to standard error would land inside an output it
    // goes to, while that output is cut and written from its start. What
    // goes to standard output meets standard error by the user's choice.
    const FileIdentity errorFile = identifyDescriptor(STDERR_FILENO);
    if (errorFile.exists && canClash(errorFile))
        for (size_t i = 0; i < outputs.size(); ++i)
            if (!outputs[i].standardOutput && sameFile(outputFiles[i], errorFile))
                return "Error:  Output file " + label(outputs[i]) + " is standard error.\n";

    for (const OutputPath& o : outputs) {
        if (o.standardOutput) continue;
        const OutputPlan plan = planOutput(o.path);
        if (plan.way == OutputPlan::UNWRITABLE)
            return unwritableMessage(o.path, plan, " (" + std::string(o.option) + ")");
    }
    if (context.mode == ClusterContext::COMPLETE_LINK && context.largeMode && !study)
        return largeTempRefusal(context);
    return "";
}

int filesOpenAtOnce(const std::vector<InputPath>& inputs, const std::vector<OutputPath>& outputs) {
    int read = 1;
    for (const InputPath& input : inputs)
        if (!input.qualName.empty()) read = 2;
    int written = 0;
    for (const OutputPath& o : outputs) {
        // The debug files are written one at a time, before the others.
        const std::string option = o.option;
        if (!o.standardOutput && option != "-debug" && option != "-study") ++written;
    }
    return written > read ? written : read;
}
