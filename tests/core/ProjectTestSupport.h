// Shared by the project-context tests: a project directory on disk and a
// Host with fixed answers.
#pragma once

#include <sys/stat.h>

#include <string>

#include "HostFacts.h"
#include "TestSupport.h"

namespace projecttest {

// A directory with "sff", "mapping" and/or "assembly" below it, and the
// marker and project files when asked for.
inline std::string makeProject(const testsupport::TempDir& tmp, bool mapping, bool assembly, bool files = true) {
    const std::string dir = tmp.file("proj");
    mkdir(dir.c_str(), 0777);
    mkdir((dir + "/sff").c_str(), 0777);
    if (files) testsupport::writeFile(dir + "/QelProject.xml", "");
    if (mapping) {
        mkdir((dir + "/mapping").c_str(), 0777);
        if (files) testsupport::writeFile(dir + "/mapping/QelMappingProject.xml", "<OstrelProject></OstrelProject>\n");
    }
    if (assembly) {
        mkdir((dir + "/assembly").c_str(), 0777);
        if (files)
            testsupport::writeFile(dir + "/assembly/QelAssemblyProject.xml", "<OstrelProject></OstrelProject>\n");
    }
    return dir;
}

class FakeHost : public Host {
public:
    HostFacts fixed;
    time_t clock = 0;
    MallocCounters counters;
    std::string askedDisk;

    FakeHost() { setHost(this); }
    ~FakeHost() override { setHost(nullptr); }
    HostFacts facts(const std::string& diskPath) override {
        askedDisk = diskPath;
        return fixed;
    }
    time_t now() override { return clock; }
    MallocCounters mallocCounters() override { return counters; }
};

}  // namespace projecttest
