/*
 * Judges a run's outputs against each other, against its inputs and against the files behind
 * standard output and standard error. On the first refusal it prints the error and returns false.
 * Each output gets a plan and a file identity. outputsAllowed checks, in this order, forbidden
 * links, outputs that are the same file or an input, outputs on a stream, and unwritable outputs.
 * Only when every check passes does it hold each plan for the later open. The other entry points
 * rerun just the stream check, with standard error or without it.
 */
#include "OutputCheck.h"

#include <unistd.h>

#include <cstdio>

#include "FileIdentity.h"
#include "LinkRefusal.h"
#include "OutputPlan.h"
#include "PathClash.h"
#include "PlannedOutputs.h"

namespace {

// One identity per path, in the same order, so index i matches outputs[i] and plans[i].
std::vector<FileIdentity> identities(const std::vector<std::string>& paths) {
    std::vector<FileIdentity> ids;
    ids.reserve(paths.size());
    for (const std::string& path : paths) ids.push_back(identifyFile(path));
    return ids;
}

std::vector<OutputPlan> plansOf(const std::vector<std::string>& outputs) {
    std::vector<OutputPlan> plans;
    plans.reserve(outputs.size());
    for (const std::string& path : outputs) plans.push_back(planOutput(path));
    return plans;
}

// Returns false, so a caller can print the refusal and return in one expression.
bool refuse(const std::string& message) {
    fputs(message.c_str(), stderr);
    return false;
}

// The error about the first output written in place that is the file
// standard output or (when asked) standard error goes to, or "".
std::string streamRefusal(const std::vector<std::string>& outputs, const std::vector<OutputPlan>& plans,
                          const std::vector<FileIdentity>& outputFiles, bool standardErrorToo = true) {
    const struct {
        int fd;
        const char* name;
    } STREAMS[] = {{STDOUT_FILENO, "standard output"}, {STDERR_FILENO, "standard error"}};
    // Standard output is checked before standard error, and the outputs in their given order for
    // each stream, so the first match found is the one reported.
    for (const auto& stream : STREAMS) {
        if (stream.fd == STDERR_FILENO && !standardErrorToo) continue;
        const FileIdentity streamFile = identifyDescriptor(stream.fd);
        // A stream with no file behind it, or one that canClash passes over, cannot be an output
        // and is skipped.
        if (!streamFile.exists || !canClash(streamFile)) continue;
        for (size_t i = 0; i < outputs.size(); ++i)
            if (plans[i].way == OutputPlan::WRITTEN_IN_PLACE && sameFile(outputFiles[i], streamFile))
                return "Error:  Output file " + outputs[i] + " is " + stream.name + " and cannot be replaced:  " +
                       inPlaceReason(plans[i]) + ".\n";
    }
    return "";
}

}  // namespace

bool outputsAllowed(const std::vector<std::string>& outputs, const FilesRead& filesRead) {
    const std::vector<OutputPlan> plans = plansOf(outputs);
    for (size_t i = 0; i < outputs.size(); ++i)
        if (!plans[i].forbiddenLink.empty())
            return refuse(forbiddenLinkMessage("Output file", outputs[i], plans[i].forbiddenLink));
    const std::vector<FileIdentity> outputFiles = identities(outputs);
    ClashRules rules;
    // An output that is replaced may name an input, so only outputs written in place are held to
    // this rule.
    rules.mustNotBeInput = [&](size_t i) { return plans[i].way == OutputPlan::WRITTEN_IN_PLACE; };
    const std::vector<const RunInput*> inputs = filesRead.inputsAndQualityFiles();
    std::vector<FileIdentity> inputFiles;
    inputFiles.reserve(inputs.size());
    // inputFiles keeps the order of inputs, so clash.second indexes both lists.
    for (const RunInput* input : inputs) inputFiles.push_back(input->file);
    const PathClash clash = findPathClash(inputFiles, outputFiles, rules);
    if (clash.kind == PathClash::SAME_OUTPUTS)
        return refuse("Error:  Output files " + outputs[clash.first] + " and " + outputs[clash.second] +
                      " are the same file.\n");
    if (clash.kind == PathClash::OUTPUT_IS_INPUT)
        return refuse("Error:  Output file " + outputs[clash.first] + " is the input file " +
                      inputs[clash.second]->name + " and cannot be replaced:  " + inPlaceReason(plans[clash.first]) +
                      ".\n");
    const std::string onAStream = streamRefusal(outputs, plans, outputFiles);
    if (!onAStream.empty()) return refuse(onAStream);
    for (size_t i = 0; i < outputs.size(); ++i)
        if (plans[i].way == OutputPlan::UNWRITABLE) return refuse(unwritableMessage(outputs[i], plans[i]));
    // Each is written as judged here.
    for (size_t i = 0; i < outputs.size(); ++i) holdOutputPlan(outputs[i], plans[i]);
    // Plans are held only once every check has passed; a refused run holds none.
    return true;
}

bool standardOutputOffTheInputs(const FileIdentity& standardOutput, const FilesRead& filesRead) {
    const std::string refusal = standardOutputInputRefusal(standardOutput, filesRead);
    return refusal.empty() || refuse(refusal);
}

bool outputsOffTheStreams(const std::vector<std::string>& outputs) {
    const std::string onAStream = streamRefusal(outputs, plansOf(outputs), identities(outputs));
    return onAStream.empty() || refuse(onAStream);
}

bool outputsOffStandardOutput(const std::vector<std::string>& outputs) {
    const std::string onAStream = streamRefusal(outputs, plansOf(outputs), identities(outputs), false);
    return onAStream.empty() || refuse(onAStream);
}
