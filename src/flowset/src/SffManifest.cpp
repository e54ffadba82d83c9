/*
 * Finds run elements in manifest text with plain string searches rather than an XML parser.
 * sffManifestRunElements copies each "<run>" element as it stands. sffParseManifestRuns pulls four
 * child values out of each run, and sffFindRun picks a run for an accession by its prefix.
 * sffManifestRescored tests only for the exact quality tag string.
 */
#include "SffManifest.h"

#include <algorithm>
#include <cstring>

const char* const SFF_QUALITY_TAG = "<qualityScoreVersion>1.1.03</qualityScoreVersion>";

namespace {

const char RUN_OPEN[] = "<run>";
const char RUN_CLOSE[] = "</run>";

// The value of <tag> inside [from, to): the text up to </tag>.
bool childValue(const std::string& text, size_t from, size_t to, const char* tag, std::string& value) {
    std::string open = std::string("<") + tag + ">";
    std::string close = std::string("</") + tag + ">";
    size_t at = text.find(open, from);
    // The opening child tag must begin before the run's "</run>", or the value belongs to a later
    // run.
    if (at == std::string::npos || at >= to) return false;
    at += open.size();
    size_t end = text.find(close, at);
    // The closing child tag may not run past the "</run>" position.
    if (end == std::string::npos || end > to) return false;
    value.assign(text, at, end - at);
    return true;
}

}  // namespace

bool sffManifestRescored(const std::string& text) { return text.find(SFF_QUALITY_TAG) != std::string::npos; }

void sffManifestRunElements(const std::string& text, std::vector<std::string>& runs) {
    runs.clear();
    size_t at = 0;
    while ((at = text.find(RUN_OPEN, at)) != std::string::npos) {
        size_t close = text.find(RUN_CLOSE, at + strlen(RUN_OPEN));
        if (close == std::string::npos) break;
        // Clamped for when "</run>" ends the text and no character follows it.
        size_t end = std::min(close + strlen(RUN_CLOSE) + 1, text.size());
        runs.push_back(text.substr(at, end - at));
        // The next search starts at "</run>", which cannot itself match "<run>".
        at = close;
    }
}

void sffParseManifestRuns(const std::string& text, std::vector<SffRunInfo>& runs, size_t maxRuns) {
    runs.clear();
    size_t at = 0;
    // Stops at `maxRuns` parsed runs; runs skipped for lacking a path do not count toward it.
    while (runs.size() < maxRuns && (at = text.find(RUN_OPEN, at)) != std::string::npos) {
        size_t close = text.find(RUN_CLOSE, at + strlen(RUN_OPEN));
        if (close == std::string::npos) break;
        SffRunInfo run;
        run.hasAccessionPrefix = childValue(text, at, close, "accession_prefix", run.accessionPrefix);
        childValue(text, at, close, "run_name", run.runName);
        childValue(text, at, close, "analysis_name", run.analysisName);
        childValue(text, at, close, "path", run.path);
        if (!run.path.empty()) runs.push_back(run);
        at = close;
    }
}

const SffRunInfo* sffFindRun(const std::vector<SffRunInfo>& runs, const char* accno) {
    // A lone run is returned without checking its prefix against `accno`.
    if (runs.size() == 1) return &runs[0];
    // The accession must start with the whole prefix; an empty prefix matches any accession.
    for (const SffRunInfo& r : runs)
        if (r.hasAccessionPrefix && strncmp(accno, r.accessionPrefix.c_str(), r.accessionPrefix.size()) == 0)
            return &r;
    return nullptr;
}
