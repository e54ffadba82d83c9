// The input checks: files seqkin cannot use are refused with their message
// and status 255 before any read is loaded; reads the store leaves out at
// loading are counted.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "SeqkinFixtures.h"

using namespace seqkintest;
using testsupport::TempDir;

TEST(SeqkinInputCheck, RefusedFiles) {
    TempDir dir;
    const std::string sff = dir.file("a.sff");
    const std::string path = resolved(sff);
    const testsupport::ByteWriter good = sffBytes({{"r1", "ACGTACGTAC"}});
    const struct {
        const char* fault;
        size_t at;
        std::vector<uint8_t> put;
        std::string err;
    } CASES[] = {
        {"version byte", 4, {1}, "Error:  Unsupported SFF file version number.\n"},
        {"flowgram format code", 30, {2}, "Error:  Unsupported flowgram_format_code:  2\n"},
        {"header length below the fixed fields", 24, {0, 24},
         "Error:  Invalid SFF header length 24 (expected 31 to 50000 bytes):  " + path + "\n"},
        {"header length beyond the header buffer", 24, {0xEA, 0x60},
         "Error:  Invalid SFF header length 60000 (expected 31 to 50000 bytes):  " + path + "\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.fault);
        std::vector<uint8_t> bytes = good.data();
        std::copy(c.put.begin(), c.put.end(), bytes.begin() + c.at);
        testsupport::writeFile(sff, bytes);
        auto r = seqkin({"-exact", "-o", "out.fna", "a.sff"}, dir.path());
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(testsupport::pathExists(dir.file("out.fna")));
    }

    // An SFF file cut inside its common header.
    testsupport::writeFile(sff, std::vector<uint8_t>(good.data().begin(), good.data().begin() + 20));
    auto cut = seqkin({"-exact", "a.sff"}, dir.path());
    EXPECT_EQ(cut.status, 255);
    EXPECT_NE(cut.err.find("Error:  getBytes() unable to read SFF file:  " + path + "\n"), std::string::npos);

    const struct {
        const char* name;
        std::string text;
        std::string err;
    } OTHER[] = {
        {"notes.txt", "just some text\nno reads here\n", "Error:  Not an SFF, FASTA or FASTQ file:  "},
        {"empty.fna", "", "Error:  Not an SFF, FASTA or FASTQ file:  "},
        {"SRR000001.fastq",
         "@SRR000001.1 a\nT0123012301230123012301230\n+\n!!!!!!!!!!!!!!!!!!!!!!!!!\n"
         "@SRR000001.2 b\nT3210321032103210321032103\n+\n!!!!!!!!!!!!!!!!!!!!!!!!!\n",
         "Error:  SRA file contains SOLiD color space values, not sequence:  "},
    };
    for (const auto& c : OTHER) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(dir.file(c.name), c.text);
        auto r = seqkin({"-exact", c.name}, dir.path());
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.err + resolved(dir.file(c.name)) + "\n");
    }
    auto d = seqkin({"-exact", "."}, dir.path());
    EXPECT_EQ(d.status, 255);
    EXPECT_EQ(d.err, "Error:  Not an SFF, FASTA or FASTQ file:  " + resolved(dir.path()) + "\n");
}

// Reads the store leaves out at loading are counted, with their reasons,
// over every input file: FASTA reads under 50 bases, reads with five or
// more Ns or ambiguity codes, reads over the long-read limit, SFF reads
// under -minrl or over the limit.
TEST(SeqkinInputCheck, ReadsLeftOutAtLoadingAreCounted) {
    TempDir dir;
    std::string bases;
    for (int i = 0; i < 2000; ++i) bases += "ACGGTCAT"[(i * 7 + i / 5) % 8];
    auto withCodes = [&](const char* codes) {
        std::string s = bases.substr(0, 120);
        for (int i = 0; codes[i] != '\0'; ++i) s[30 + 10 * i] = codes[i];
        return s;
    };
    const struct {
        const char* name;
        std::string bases;
    } READS[] = {
        {"short49", bases.substr(0, 49)},  {"kept50", bases.substr(0, 50)},   {"n5", withCodes("NNNNN")},
        {"n4", withCodes("NNNN")},         {"iupac5", withCodes("RYKMS")},    {"long2000", bases},
        {"kept1999", bases.substr(0, 1999)},
    };
    std::string fasta;
    for (const auto& r : READS) fasta += std::string(">") + r.name + "\n" + r.bases + "\n";
    testsupport::writeFile(dir.file("reads.fna"), fasta);
    testsupport::writeFile(dir.file("reads.sff"),
                           sffBytes({{"s10", bases.substr(0, 10)}, {"s30", bases.substr(0, 30)}, {"s2000", bases}},
                                    2200)
                               .data());

    auto r = seqkin({"-exact", "-o", "-", "reads.fna"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("\nLeft out 4 reads: 1 too short, 2 with too many Ns, 1 too long.\n"), std::string::npos)
        << r.err;
    r = seqkin({"-exact", "-minrl", "20", "-o", "-", "-omembers", "m.tsv", "reads.fna", "reads.sff"}, dir.path());
    EXPECT_NE(r.err.find("\nLeft out 6 reads: 2 too short, 2 with too many Ns, 2 too long.\n"), std::string::npos)
        << r.err;
    // The kept reads differ, so each is a group of its own.
    EXPECT_EQ(testsupport::readFile(dir.file("m.tsv")), "Accno\tClusterid\nkept50\t1\nn4\t2\nkept1999\t3\ns30\t4\n");

    r = seqkin({"-exact", "-quiet", "-o", "-", "reads.fna"}, dir.path());
    EXPECT_EQ(r.err.find("Left out"), std::string::npos) << r.err;
    // With -minrl 1 the store keeps an SFF read over the long-read limit as
    // one base: nothing is left out.
    r = seqkin({"-exact", "-o", "-", "reads.sff"}, dir.path());
    EXPECT_EQ(r.err.find("Left out"), std::string::npos) << r.err;
}

// A FASTQ quality line of the wrong length cannot be matched to the bases:
// the read is loaded without quality scores, with one warning that says so
// (the input check reads the same records first, and says nothing). Its
// trailing low scores then trim nothing.
TEST(SeqkinInputCheck, AQualityLineOfTheWrongLengthIsReportedOnceAndDropped) {
    TempDir dir;
    std::mt19937 rng(41);
    const std::string longer = randomBases(rng, 70), shorter = randomBases(rng, 70), good = randomBases(rng, 70);
    // "longer" has a dot among its bases, dropped as a non-letter: its 71
    // scores would put the low tail on bases 41 to 70 and trim the read
    // below 50 bases. "good" has 70 scores, the last 10 low: trimmed to 60.
    const std::string fastq = "@longer\n" + longer.substr(0, 35) + "." + longer.substr(35) + "\n+\n" +
                              std::string(40, 'I') + std::string(31, '#') + "\n" +
                              "@shorter\n" + shorter + "\n+\n" + std::string(60, 'I') + "\n" +
                              "@good\n" + good + "\n+\n" + std::string(60, 'I') + std::string(10, '#') + "\n";
    testsupport::writeFile(dir.file("reads.fastq"), fastq);
    auto r = seqkin({"-exact", "-o", "-", "-omembers", "m.tsv", "reads.fastq"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string path = resolved(dir.file("reads.fastq"));
    for (const std::string& warning :
         {"Warning:  Read longer has 71 quality scores for 70 bases; it is used without quality scores:  " + path + "\n",
          "Warning:  Read shorter has 60 quality scores for 70 bases; it is used without quality scores:  " + path +
              "\n"}) {
        size_t at = r.err.find(warning);
        EXPECT_NE(at, std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(warning, at + 1), std::string::npos) << "said twice:\n" << r.err;
    }
    EXPECT_EQ(r.err.find("num scores"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Warning:  Read good"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Left out"), std::string::npos) << r.err;
    EXPECT_EQ(testsupport::readFile(dir.file("m.tsv")), "Accno\tClusterid\nlonger\t1\nshorter\t2\ngood\t3\n");
}

// The N screen passes over a read no longer than -minrl (after its N ends
// are trimmed): at -minrl 60 a 60-base read with five Ns inside is loaded,
// at 59 it is left out.
TEST(SeqkinInputCheck, TheNScreenStopsAtMinrl) {
    TempDir dir;
    std::mt19937 rng(43);
    std::string withNs = randomBases(rng, 60);
    for (int at : {20, 25, 30, 31, 40}) withNs[at] = 'N';
    testsupport::writeFile(dir.file("reads.fna"), ">ns\n" + withNs + "\n>plain\n" + randomBases(rng, 60) + "\n");
    const struct {
        const char* minrl;
        std::string members;
        bool leftOut;
    } CASES[] = {
        {"60", "Accno\tClusterid\nns\t1\nplain\t2\n", false},
        {"59", "Accno\tClusterid\nplain\t1\n", true},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.minrl);
        auto r = seqkin({"-exact", "-minrl", c.minrl, "-o", "-", "-omembers", "m.tsv", "reads.fna"}, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(testsupport::readFile(dir.file("m.tsv")), c.members);
        EXPECT_EQ(r.err.find("\nLeft out 1 reads: 0 too short, 1 with too many Ns, 0 too long.\n") != std::string::npos,
                  c.leftOut)
            << r.err;
    }
}

// An SFF read whose left clip (of quality or adapter) lies past its bases
// keeps nothing, as the SFF programs read it: it is left out as too short,
// and the reads around it cluster as without it.
TEST(SeqkinInputCheck, AnSffLeftClipPastTheBasesKeepsNothing) {
    TempDir dir;
    std::mt19937 rng(47);
    const std::string same = randomBases(rng, 80), other = randomBases(rng, 80);
    const struct {
        const char* what;
        uint16_t qualLeft, adapterLeft;
    } CASES[] = {
        {"quality clip one past the end", 81, 0},
        {"adapter clip one past the end", 0, 81},
        {"quality clip 0xfff0", 0xfff0, 0},
        {"both clips far past the end", 0xfff0, 0xffff},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        SffRead bad{"bad", other};
        bad.clipQualLeft = c.qualLeft;
        bad.clipAdapterLeft = c.adapterLeft;
        testsupport::writeFile(dir.file("reads.sff"), sffBytes({{"r1", same}, bad, {"r3", same}}).data());
        for (const char* mode : {"-exact", "-ave"}) {
            SCOPED_TRACE(mode);
            auto r = seqkin({mode, "-o", "-", "-omembers", "m.tsv", "reads.sff"}, dir.path());
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_NE(r.err.find("\r  -> 3 reads, 160 bases.\n"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("\nLeft out 1 reads: 1 too short, 0 with too many Ns, 0 too long.\n"),
                      std::string::npos)
                << r.err;
            EXPECT_EQ(testsupport::readFile(dir.file("m.tsv")), "Accno\tClusterid\nr1\t1\nr3\t1\n");
        }
    }
}

// Every input is read more than once (sniffed, sampled, loaded): one whose
// bytes are gone once read is refused before anything is loaded, and a
// FIFO is refused without waiting for a writer.
TEST(SeqkinInputCheck, AStreamIsRefusedAsAnInput) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("ff").c_str(), 0600), 0);
    const int sock = testsupport::boundSocket(dir.file("sock"));
    ASSERT_GE(sock, 0);
    // A pipe named by path has no name of its own to find, but is there.
    testsupport::writeFile(dir.file("reads.fna"), ">a\n" + std::string(60, 'A') + "\n");
    const struct {
        std::string name;
        std::string feed;  // what the shell runs seqkin behind
    } STREAMS[] = {
        // No writer: the guard ends a run that opens the FIFO and waits.
        {"ff", "exec timeout 30"}, {"sock", "exec timeout 30"},
        {"/dev/stdin", "cat reads.fna |"}, {"/dev/fd/0", "cat reads.fna |"}, {"/proc/self/fd/0", "cat reads.fna |"},
    };
    for (const auto& s : STREAMS) {
        SCOPED_TRACE(s.name);
        auto r = seqkinScript(s.feed + " \"$0\" -o out.fna " + s.name, dir.path());
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, "Doing percentage match with default of 90 percent.\n"
                         "Error:  Input must be a file, not a pipe, FIFO, socket or terminal:  " +
                             s.name + "\n");
        EXPECT_FALSE(testsupport::pathExists(dir.file("out.fna")));
    }
    close(sock);
}

// No input is held open between its reads, SFF or FASTA: a run needs a few
// open files whatever the number of inputs, up to the most a run takes
// (1,024) under a limit of 1,024 that cannot be raised; the inputs alone
// need two beyond the standard streams, and the outputs only themselves. A
// run that fits gives what it gives without a limit, files and standard
// output alike; one that cannot have the files it opens at once is refused
// before it loads or writes anything, naming the limit.
TEST(SeqkinInputCheck, RunsFitTheLimitOfOpenFiles) {
    if (testsupport::UNDER_SANITIZER) GTEST_SKIP() << "the sanitizers need /proc and descriptors of their own";
    TempDir dir;
    std::mt19937 rng(53);
    std::string names;
    for (int i = 0; i < 1024; ++i) {
        const std::string id = std::to_string(1000 + i);
        testsupport::writeFile(dir.file("f" + id + ".fna"), ">r" + id + "\n" + randomBases(rng, 60) + "\n");
        testsupport::writeFile(dir.file("s" + id + ".sff"), sffBytes({{"s" + id, randomBases(rng, 60)}}).data());
        if (i < 2) names += " f" + id + ".fna";
    }
    const std::string a = randomBases(rng, 60), b = randomBases(rng, 60);
    testsupport::writeFile(dir.file("in.fna"), ">i1\n" + a + "\n>i2\n" + randomBases(rng, 60) + "\n");
    testsupport::writeFile(dir.file("reads.sff"), sffBytes({{"r1", a}, {"r2", b}}).data());
    testsupport::writeFile(dir.file("plain.sff"), sffBytes({{"p1", b}, {"p2", randomBases(rng, 60)}}).data());
    const std::vector<std::string> written = {"o.fna", "m.tsv", "s.tsv", "p.txt"};
    // What the run wrote to its files, which are then removed.
    const auto takeOutputs = [&] {
        std::string all;
        for (const std::string& name : written)
            if (testsupport::pathExists(dir.file(name))) {
                all += name + ":\n" + testsupport::readFile(dir.file(name));
                unlink(dir.file(name).c_str());
            }
        return all;
    };

    // Only the standard streams are open when the limit is set.
    const std::string bare = "exec 3<&- 4<&- 5<&- 6<&- 7<&- 8<&- 9<&-; ";
    const struct {
        const char* what;
        std::string limit;
        std::string run;
    } FITTING[] = {
        {"1,024 inputs under a limit of 1,024", "-n 1024", "-exact -quiet -o - f*.fna"},
        {"two inputs under a limit of 6", "-n 6", "-exact -quiet -o -" + names},
        {"1,024 SFF inputs under a soft limit of 1,024", "-S -n 1024", "-exact -quiet -o - s*.sff"},
        {"1,024 SFF inputs under a limit of 1,024", "-n 1024", "-exact -quiet -o - s*.sff"},
        {"three outputs and an SFF input under a limit of 6", "-n 6",
         "-o o.fna -omembers m.tsv -ostats s.tsv in.fna reads.sff"},
        {"-o and two SFF inputs under a limit of 5", "-n 5", "-pct 50 -o o.fna reads.sff plain.sff"},
    };
    // A user who is not root meets the same limits, and cannot raise them.
    std::vector<std::string> users = {""};
    if (testsupport::canRunAsNobody()) {
        chmod(dir.path().c_str(), 0777);
        users.push_back("nobody");
    }
    for (const auto& c : FITTING) {
        SCOPED_TRACE(c.what);
        const auto want = seqkinScript("exec \"$0\" " + c.run, dir.path());
        ASSERT_EQ(want.status, 0) << want.err;
        const std::string wantFiles = takeOutputs();
        ASSERT_NE(want.out + wantFiles, "");
        for (const std::string& user : users) {
            SCOPED_TRACE(user.empty() ? "as this user" : "as " + user);
            testsupport::RunOptions options;
            options.cwd = dir.path();
            const std::string script = bare + "ulimit " + c.limit + " && exec \"$0\" " + c.run;
            const std::vector<std::string> args = {"-c", script, testsupport::binPath("seqkin")};
            const auto r = user.empty() ? testsupport::runProgram("/bin/sh", args, options)
                                        : testsupport::runProgramAs(user, "/bin/sh", args, options);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, want.err);
            EXPECT_EQ(r.out, want.out);
            EXPECT_EQ(takeOutputs(), wantFiles);
        }
    }

    const std::string pct = "Doing percentage match with default of 90 percent.\n";
    const std::string raise = "raise it with ulimit -n";
    const struct {
        const char* what;
        std::string script;
        std::string err;
    } SHORT[] = {
        {"no room to look an input up", "ulimit -n 4 && exec \"$0\" -o o.fna" + names,
         pct + "Error:  Unable to read input read file:  " + resolved(dir.file("f1000.fna")) +
             ":  Too many open files:  the limit of open files (ulimit -n) is 4:  " + raise + "\n"},
        {"four outputs written at once, room for three",
         "ulimit -n 6 && exec \"$0\" -complete -o o.fna -omembers m.tsv -ostats s.tsv -proof p.txt" + names,
         pct + "Error:  This run opens up to 4 files at once besides those open now, but 3 more fit:  the limit of "
               "open files (ulimit -n) is 6:  " + raise + ".\n"},
        {"1,024 SFF inputs and three outputs, room for two",
         "ulimit -n 5 && exec \"$0\" -o o.fna -omembers m.tsv -ostats s.tsv s*.sff",
         pct + "Error:  This run opens up to 3 files at once besides those open now, but 2 more fit:  the limit of "
               "open files (ulimit -n) is 5:  " + raise + ".\n"},
    };
    for (const auto& c : SHORT) {
        SCOPED_TRACE(c.what);
        const auto r = seqkinScript(bare + c.script, dir.path());
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(takeOutputs(), "");
    }
}

// Without /proc (a mount namespace of its own with an empty one), inputs
// are read as with it: nothing of /proc is needed to reach them again.
TEST(SeqkinInputCheck, InputsAreReadWithoutProc) {
    if (testsupport::UNDER_SANITIZER) GTEST_SKIP() << "the sanitizers need /proc and descriptors of their own";
    TempDir dir;
    testsupport::writeFile(dir.file("in.fna"), PAIR);
    const std::string run = "exec \"$0\" -exact -quiet -o - in.fna";
    const auto want = seqkinScript(run, dir.path());
    ASSERT_EQ(want.status, 0) << want.err;
    const auto probe = seqkinScript("unshare -m sh -c 'mount -t tmpfs none /proc && test ! -e /proc/self'", dir.path());
    if (probe.status != 0) GTEST_SKIP() << "cannot make a mount namespace without /proc";
    const auto r = seqkinScript("unshare -m sh -c 'mount -t tmpfs none /proc && " + run + "' \"$0\"", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, want.err);
    EXPECT_EQ(r.out, want.out);
}
