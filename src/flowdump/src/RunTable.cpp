/*
 * Pulls run descriptions out of manifest text by plain substring search for <run> elements and
 * their child tags, with no XML parsing, and tells which run a read name belongs to by matching
 * accession prefixes. parse must run before find, which hands out pointers into the stored vector.
 */
#include "RunTable.h"

#include <cstring>

namespace {

// Text of <tag>...</tag> inside [from, to) of `text`, "" when absent.
std::string childValue(const std::string& text, size_t from, size_t to, const std::string& tag) {
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    size_t start = text.find(open, from);
    // The child must open before `to`, the position of the run's closing tag, so a tag belonging
    // to a later run is not taken.
    if (start == std::string::npos || start >= to) return "";
    start += open.size();
    size_t end = text.find(close, start);
    if (end == std::string::npos || end > to) return "";
    return text.substr(start, end - start);
}

}  // namespace

void RunTable::parse(const std::string& manifest) {
    runs_.clear();
    size_t at = 0;
    for (;;) {
        size_t open = manifest.find("<run>", at);
        if (open == std::string::npos) break;
        size_t close = manifest.find("</run>", open);
        if (close == std::string::npos) break;
        RunInfo run;
        run.accessionPrefix = childValue(manifest, open, close, "accession_prefix");
        run.runName = childValue(manifest, open, close, "run_name");
        run.analysisName = childValue(manifest, open, close, "analysis_name");
        run.path = childValue(manifest, open, close, "path");
        if (!run.path.empty()) runs_.push_back(std::move(run));
        at = close;
    }
}

const RunInfo* RunTable::find(const char* name, size_t len) const {
    // A single run is returned whatever the name.
    if (runs_.size() == 1) return &runs_[0];
    for (const auto& run : runs_)
        if (run.accessionPrefix.size() <= len && memcmp(run.accessionPrefix.data(), name, run.accessionPrefix.size()) == 0)
            return &run;
    return nullptr;
}
