// The quality file found beside a FASTA input is read by the run, so it is
// an input too: no output may be it (by its name, a link or a hard link),
// and one that is no regular file, or cannot be read, is refused by name
// before anything is loaded, never waited on. Inputs may share one; a name
// that leads to no file is none, and leaves the run as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "SeqkinFixtures.h"

using namespace seqkintest;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// 60 scores of 30 for each read of PAIR.
std::string pairQuals() {
    return testsupport::qualText({{"a", std::vector<int>(60, 30)}, {"b", std::vector<int>(60, 30)}});
}

const std::string PCT = "Doing percentage match with default of 90 percent.\n";

}  // namespace

TEST(SeqkinQualityFile, NoOutputIsAnInputsQualityFile) {
    TempDir dir;
    writeFile(dir.file("in.fna"), PAIR);
    writeFile(dir.file("in.qual"), pairQuals());
    ASSERT_EQ(symlink("in.qual", dir.file("link.qual").c_str()), 0);
    ASSERT_EQ(link(dir.file("in.qual").c_str(), dir.file("hard.qual").c_str()), 0);
    const std::string qual = resolved(dir.file("in.qual"));
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string err;
    } CASES[] = {
        {"-o", {"-o", "in.qual", "in.fna"},
         "Error:  Output file in.qual (-o) is the quality scores file " + qual + " of the input file in.fna.\n"},
        {"-omembers", {"-o", "o.fna", "-omembers", "in.qual", "in.fna"},
         "Error:  Output file in.qual (-omembers) is the quality scores file " + qual + " of the input file in.fna.\n"},
        {"-ostats through a link", {"-o", "o.fna", "-ostats", "link.qual", "in.fna"},
         "Error:  Output file link.qual (-ostats) is the quality scores file " + qual +
             " of the input file in.fna.\n"},
        {"-o through a hard link, the second input's", {"-o", "hard.qual", "other.fna", "in.fna"},
         "Error:  Output file hard.qual (-o) is the quality scores file " + qual + " of the input file in.fna.\n"},
    };
    writeFile(dir.file("other.fna"), PAIR);
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        auto r = seqkin(c.args, dir.path());
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, PCT + c.err);
        EXPECT_EQ(readFile(dir.file("in.qual")), pairQuals());
        EXPECT_FALSE(testsupport::pathExists(dir.file("o.fna")));
    }

    // Two inputs reading one quality file (in.qual) may run together.
    ASSERT_EQ(rename(dir.file("other.fna").c_str(), dir.file("in").c_str()), 0);
    auto shared = seqkin({"-exact", "-quiet", "-o", "-", "in", "in.fna"}, dir.path());
    EXPECT_EQ(shared.status, 0) << shared.err;
    EXPECT_NE(shared.out, "");
}

TEST(SeqkinQualityFile, OneThatIsNoRegularFileIsRefusedByName) {
    TempDir dir;
    writeFile(dir.file("in.fna"), PAIR);
    const std::string qual = resolved(dir.path()) + "/in.qual";
    const std::string refused = PCT + "Error:  Quality scores file is not a regular file:  " + qual + "\n";
    int sock = -1;
    const struct {
        const char* what;
        std::function<int()> make;
    } CASES[] = {
        {"a FIFO without a writer", [&] { return mkfifo(qual.c_str(), 0600); }},
        {"a directory", [&] { return mkdir(qual.c_str(), 0755); }},
        {"a socket", [&] { return (sock = testsupport::boundSocket(qual)) >= 0 ? 0 : -1; }},
        {"a link to the null device", [&] { return symlink("/dev/null", qual.c_str()); }},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.make(), 0);
        // The guard ends a run that waits on the FIFO.
        auto r = seqkinScript("exec timeout 30 \"$0\" -o out.fna in.fna", dir.path());
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, refused);
        EXPECT_FALSE(testsupport::pathExists(dir.file("out.fna")));
        ASSERT_EQ(remove(qual.c_str()), 0);
    }

    if (sock >= 0) close(sock);

    // None there: as before, without qualities.
    auto none = seqkin({"-o", "out.fna", "in.fna"}, dir.path());
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_NE(none.err.find("Warning:  No quality scores file found."), std::string::npos);
}

// As a user who is not root: a quality file that is there but cannot be
// read (also behind a link into a directory this user may not search)
// refuses the run, naming it and the reason, before anything is loaded,
// also where the other name would find a readable one. None there (a
// dangling link too) runs as before, without qualities.
TEST(SeqkinQualityFile, OneThatCannotBeReadRefusesTheRun) {
    if (!testsupport::canRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    writeFile(dir.file("in.fna"), PAIR);
    ASSERT_EQ(chmod(dir.file("in.fna").c_str(), 0644), 0);
    const std::string real = resolved(dir.path());
    const std::string refused = PCT + "Error:  Unable to read quality scores file:  " + real;
    auto readable = [&](const char* name, mode_t mode) {
        writeFile(dir.file(name), pairQuals());
        return chmod(dir.file(name).c_str(), mode);
    };
    const struct {
        const char* what;
        std::function<int()> make;
        std::string err;  // "": read without qualities
    } CASES[] = {
        {"one this user may not read", [&] { return readable("in.qual", 0600); },
         refused + "/in.qual:  Permission denied\n"},
        {"a link into a directory this user may not search",
         [&] { return symlink("priv/q.qual", dir.file("in.qual").c_str()); },
         refused + "/in.qual:  Permission denied\n"},
        {"the first name unreadable, the second readable",
         [&] { return readable("in.fna.qual", 0600) | readable("in.qual", 0644); },
         refused + "/in.fna.qual:  Permission denied\n"},
        {"the first name a loop of links, the second unreadable",
         [&] { return symlink("in.fna.qual", dir.file("in.fna.qual").c_str()) | readable("in.qual", 0600); },
         refused + "/in.qual:  Permission denied\n"},
        {"a dangling link", [&] { return symlink("nothere.qual", dir.file("in.qual").c_str()); }, ""},
    };
    ASSERT_EQ(mkdir(dir.file("priv").c_str(), 0700), 0);  // root's
    writeFile(dir.file("priv/q.qual"), pairQuals());
    testsupport::RunOptions options;
    options.cwd = dir.path();
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.make(), 0);
        auto r = testsupport::runProgramAs("nobody", "seqkin", {"-o", "-", "in.fna"}, options);
        if (c.err.empty()) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_NE(r.err.find("Warning:  No quality scores file found."), std::string::npos) << r.err;
            EXPECT_EQ(r.out, PAIR_CLUSTER);
        } else {
            EXPECT_EQ(r.status, 255);
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(r.out, "");
        }
        for (const char* name : {"in.qual", "in.fna.qual"}) unlink(dir.file(name).c_str());
    }
}

// A quality-file name that leads to no file is none, and the next name is
// tried: a loop of links, a dangling link, a link through a file, and the
// first name beside an input named with 251 to 255 characters, longer than
// a file name may be. The run is the one of the same files under short
// names, with the stem's quality file where there is one, without
// qualities where there is none; as root and as a user who is not root.
TEST(SeqkinQualityFile, ANameThatLeadsToNoFileIsNone) {
    struct Case {
        std::string what;
        std::string input;
        const char* link;  // target of the link input + ".qual"; nullptr: none
        bool stem;         // the stem's quality file is there
    };
    std::vector<Case> cases = {
        {"a loop of links", "in.fna", "in.fna.qual", false},
        {"a loop of links, then the stem", "in.fna", "in.fna.qual", true},
        {"a dangling link, then the stem", "in.fna", "nothere.qual", true},
        {"a link through a file", "in.fna", "in.fna/x", false},
        {"a link through a file, then the stem", "in.fna", "in.fna/x", true},
    };
    for (const char* extension : {".fna", ".fasta"}) {
        for (size_t length = 251; length <= 255; ++length) {
            const std::string stem(length - strlen(extension), 'x');
            const std::string what = std::to_string(length) + " characters, " + extension;
            cases.push_back({what, stem + extension, nullptr, false});
            // The stem's name must fit a file name too.
            if (stem.size() + 5 <= 255) cases.push_back({what + ", then the stem", stem + extension, nullptr, true});
        }
    }
    for (const char* user : {"", "nobody"}) {
        if (*user && !testsupport::canRunAsNobody()) continue;
        std::string want[2], wantErr[2];  // without and with qualities
        for (bool stem : {false, true}) {
            TempDir dir;
            ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
            writeFile(dir.file("in.fna"), PAIR);
            if (stem) writeFile(dir.file("in.qual"), pairQuals());
            testsupport::RunOptions options;
            options.cwd = dir.path();
            const auto r = testsupport::runProgramAs(user, "seqkin", {"-exact", "-o", "-", "in.fna"}, options);
            ASSERT_EQ(r.status, 0) << r.err;
            ASSERT_NE(r.err.find(stem ? "(with quality scores)" : "No quality scores file found."), std::string::npos);
            want[stem] = r.out;
            wantErr[stem] = r.err;
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what + " as " + (*user ? user : "root"));
            TempDir dir;
            ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
            writeFile(dir.file(c.input), PAIR);
            ASSERT_EQ(chmod(dir.file(c.input).c_str(), 0644), 0);
            if (c.stem) {
                const std::string stemQual = c.input.substr(0, c.input.rfind('.')) + ".qual";
                writeFile(dir.file(stemQual), pairQuals());
                ASSERT_EQ(chmod(dir.file(stemQual).c_str(), 0644), 0);
            }
            if (c.link != nullptr) {
                ASSERT_EQ(symlink(c.link, dir.file(c.input + ".qual").c_str()), 0);
            }
            testsupport::RunOptions options;
            options.cwd = dir.path();
            const auto r = testsupport::runProgramAs(user, "seqkin", {"-exact", "-o", "-", c.input}, options);
            std::string err = wantErr[c.stem];
            err.replace(err.find("in.fna"), 6, c.input);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, err);
            EXPECT_EQ(r.out, want[c.stem]);
        }
    }
}
