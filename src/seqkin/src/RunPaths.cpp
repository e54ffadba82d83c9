#include "RunPaths.h"

#include <sys/stat.h>

#include <cstdlib>

#include "ClusterContext.h"

namespace {

struct FileId {
    bool comparable = true;
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string resolved;  // of a file not there yet
};

FileId identify(const std::string& path, bool output) {
    FileId id;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
        id.comparable = !output || S_ISREG(st.st_mode);
        return id;
    }
    // Not there yet: its directory resolved, then its own name.
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char* real = realpath(dir.c_str(), nullptr);
    id.resolved = real != nullptr ? std::string(real) + "/" + name : path;
    free(real);
    return id;
}

bool sameFile(const FileId& a, const FileId& b) {
    if (!a.comparable || !b.comparable || a.exists != b.exists) return false;
    return a.exists ? a.dev == b.dev && a.ino == b.ino : a.resolved == b.resolved;
}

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

std::string findPathClash(const std::vector<std::string>& inputs, const std::vector<OutputPath>& outputs) {
    std::vector<FileId> in;
    for (size_t i = 0; i < inputs.size(); ++i) {
        in.push_back(identify(inputs[i], false));
        for (size_t j = 0; j < i; ++j)
            if (sameFile(in[j], in[i]))
                return "Error:  Input files " + inputs[j] + " and " + inputs[i] + " are the same file.\n";
    }
    std::vector<FileId> out;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const OutputPath& o = outputs[i];
        out.push_back(identify(o.path, true));
        for (size_t j = 0; j < inputs.size(); ++j)
            if (sameFile(in[j], out[i]))
                return "Error:  Output file " + o.path + " (" + o.option + ") is the input file " + inputs[j] +
                       ".\n";
        for (size_t j = 0; j < i; ++j)
            if (sameFile(out[j], out[i]))
                return "Error:  Output files " + outputs[j].path + " (" + outputs[j].option + ") and " + o.path +
                       " (" + o.option + ") are the same file.\n";
    }
    return "";
}
