// Shared by the reference-annotation tests: a mapping project Context with
// a logger captured in a string, and an annotator over hand-made references.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Context.h"
#include "Logger.h"
#include "ProjectTestSupport.h"
#include "SequenceAnnotator.h"
#include "TestSupport.h"

namespace annottest {

// Builds the annotator straight from (accession, length) pairs.
class TestAnnotator : public SequenceAnnotator {
public:
    TestAnnotator(Context* context, const std::vector<Reference>& refs) : SequenceAnnotator(nullptr, context, refs) {}
};

struct Project {
    explicit Project(bool mapping = true)
        : ctx(projecttest::makeProject(tmp, true, true, false), mapping ? "mapping" : "assembly", false, false,
              false),
          logger(&log) {
        ctx.logger = &logger;
    }
    std::unique_ptr<TestAnnotator> annotator(const std::vector<SequenceAnnotator::Reference>& refs) {
        return std::unique_ptr<TestAnnotator>(new TestAnnotator(&ctx, refs));
    }
    // Writes a file in the temporary directory and returns its path.
    std::string file(const std::string& name, const std::string& text) {
        const std::string path = tmp.file(name);
        testsupport::writeFile(path, text);
        return path;
    }

    testsupport::TempDir tmp;
    Context ctx;
    std::ostringstream log;
    Logger logger;
};

// Region fields in one comparable line: "seqId start end strand frame type annotation".
inline std::string describe(const AnnotatedRegion* r) {
    std::ostringstream s;
    s << r->seqId << ' ' << r->start << ' ' << r->end << ' ' << (int)r->strand << ' ' << (int)r->frame << ' '
      << (int)r->type << ' ' << r->annotation;
    return s.str();
}

inline std::vector<std::string> describe(const AnnotRegionList& list) {
    std::vector<std::string> out;
    for (const AnnotatedRegion* r : list) out.push_back(describe(r));
    return out;
}

// A death-test pattern that matches `text` literally.
inline std::string literal(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

}  // namespace annottest
