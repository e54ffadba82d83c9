// The run manifest carried in an ".mft" index: the run elements it lists,
// the rescored-qualities tag, and the four run values shown per read.
#pragma once

#include <string>
#include <vector>

// Present when every read of the file has rescored qualities.
extern const char* const SFF_QUALITY_TAG;

bool sffManifestRescored(const std::string& text);
// Each "<run>" ... "</run>" element in order, plus the one character that
// follows "</run>" (normally a line feed), exactly as it stands.
void sffManifestRunElements(const std::string& text, std::vector<std::string>& runs);

struct SffRunInfo {
    bool hasAccessionPrefix = false;
    std::string accessionPrefix;
    std::string runName;
    std::string analysisName;
    std::string path;
};
// The runs of the manifest with their child values (text up to the closing
// tag); runs without a path value are left out; at most `maxRuns`.
void sffParseManifestRuns(const std::string& text, std::vector<SffRunInfo>& runs, size_t maxRuns = 10000);
// The only run, else the first whose accession prefix starts `accno`; null
// when none.
const SffRunInfo* sffFindRun(const std::vector<SffRunInfo>& runs, const char* accno);
