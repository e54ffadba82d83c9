// The flat rescoring interface: table slots by flow count, creation results,
// where the default tables are found, and the rewritten qualities.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "QualValProxy.h"
#include "SffRead.h"
#include "TestSupport.h"

using testsupport::TempDir;

namespace {

// A table whose every lookup gives `q`: one row with bounds 1.
std::string constTable(const TempDir& dir, int q, int predictors = 6)
{
    // The file name carries q and the width, so several tables can share one directory. With a
    // single row every value falls in bin 0 or is clamped to it, so each lookup reads the one cube
    // byte, q + 48.
    std::string path = dir.file("q" + std::to_string(q) + "_" + std::to_string(predictors) + ".dat");
    std::string text = "1 rows " + std::to_string(predictors) + " predictors\n";
    for (int i = 0; i < predictors; ++i)
        text += "1 ";
    text += "0 " + std::to_string(q) + "\n";
    text += char(q + 48);
    text += "\n";
    testsupport::writeFile(path, text);
    return path;
}

// A path that exists but cannot be opened as a file, even by root.
std::string socketPath(const TempDir& dir)
{
    std::string path = dir.file("sock");
    // The bound socket stays on disk after close, and open on a socket file fails, so the path
    // exists yet no table can be read from it.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(fd);
    return path;
}

// The quality every base of a small read gets with `numFlows` flows, or -1
// when the qualities were left alone.
int rescoredWith(int numFlows)
{
    // Two bases, T at flow 1 and A at flow 2, both have signal 100, and the rest of the flowgram
    // is zero. 77 is a quality none of the test tables give, so it marks bases left alone.
    std::vector<int> flowgram(numFlows, 0);
    flowgram[0] = 100;
    flowgram[1] = 100;
    std::vector<int> flowIndex = {1, 2};
    unsigned char quals[2] = {77, 77};
    EXPECT_EQ(qualRescoreRead(numFlows, 2, "TA", quals, flowgram.data(), flowIndex.data()), 0);
    EXPECT_EQ(quals[0], quals[1]);
    return quals[0] == 77 ? -1 : quals[0];
}

class QualValProxyTest : public ::testing::Test {
protected:
    // The proxy is shared by the flat functions, so each test removes it and the next one starts
    // without one.
    void TearDown() override { qualDeleteProxy(); }
    TempDir dir;
};

TEST_F(QualValProxyTest, SlotsByFlowCount)
{
    ASSERT_EQ(qualCreateProxy2(constTable(dir, 40).c_str(), constTable(dir, 30).c_str(),
                               constTable(dir, 20).c_str(), constTable(dir, 10).c_str()),
              0);
    const struct {
        int flows, quality;
    } cases[] = {{2, 10}, {249, 10}, {250, 20}, {549, 20}, {550, 30}, {949, 30}, {950, 40}, {2000, 40}};
    // Arguments run from the most flows down. 950 and up use the first table, 550 to 949 the
    // second, 250 to 549 the third, and fewer flows the fourth.
    for (const auto& c : cases)
        EXPECT_EQ(rescoredWith(c.flows), c.quality) << c.flows << " flows";
}

TEST_F(QualValProxyTest, EmptyClassSlotsFallBackToSlotZero)
{
    // An empty string and a null pointer both leave their slot empty. 100 flows would use slot 3
    // and 600 flows slot 1, so both fall back to slot 0's 40, while 300 flows use slot 2's 20.
    ASSERT_EQ(qualCreateProxy2(constTable(dir, 40).c_str(), "", constTable(dir, 20).c_str(), nullptr), 0);
    EXPECT_EQ(rescoredWith(100), 40);
    EXPECT_EQ(rescoredWith(300), 20);
    EXPECT_EQ(rescoredWith(600), 40);
    // One table given by path serves every read, and replaces all slots.
    ASSERT_EQ(qualCreateProxy(constTable(dir, 35).c_str()), 0);
    for (int flows : {100, 300, 600, 1000})
        EXPECT_EQ(rescoredWith(flows), 35) << flows;
}

TEST_F(QualValProxyTest, WithoutProxyNothingChanges)
{
    EXPECT_EQ(rescoredWith(100), -1);
    // Deleting when no proxy exists still returns 0, even twice.
    EXPECT_EQ(qualDeleteProxy(), 0);
    EXPECT_EQ(qualDeleteProxy(), 0);
}

TEST_F(QualValProxyTest, MissingFilesChangeNothing)
{
    const std::string missing = dir.file("absent.dat");
    const std::string t10 = constTable(dir, 10);
    // A missing file returns -1 and neither creates nor replaces a proxy, even when the missing
    // path sits in a later slot after a good one.
    EXPECT_EQ(qualCreateProxy(missing.c_str()), -1);
    EXPECT_EQ(qualCreateProxy2(t10.c_str(), missing.c_str(), "", ""), -1);
    EXPECT_EQ(rescoredWith(100), -1);  // no proxy was created
    ASSERT_EQ(qualCreateProxy(t10.c_str()), 0);
    EXPECT_EQ(qualCreateProxy2(constTable(dir, 20).c_str(), "", "", missing.c_str()), -1);
    EXPECT_EQ(qualCreateProxy(missing.c_str()), -1);
    EXPECT_EQ(rescoredWith(100), 10);  // the existing proxy is untouched
}

TEST_F(QualValProxyTest, UnopenableTableReturnsOneAndNeverLooksUpAnEmptySlot)
{
    const std::string sock = socketPath(dir);
    // A fresh proxy whose slot 0 could not be filled leaves reads alone.
    EXPECT_EQ(qualCreateProxy(sock.c_str()), 1);
    for (int flows : {100, 300, 600, 1000})
        EXPECT_EQ(rescoredWith(flows), -1) << flows;
    std::vector<float> p(6, 0.0f);
    QualValProxy proxy;
    // A default-constructed proxy has no table and answers -1.
    EXPECT_EQ(proxy.lookupQV(p, false, false, true), -1);

    // Slot 0 keeps its earlier table when its replacement cannot be opened.
    ASSERT_EQ(qualCreateProxy(constTable(dir, 40).c_str()), 0);
    EXPECT_EQ(qualCreateProxy(sock.c_str()), 1);
    EXPECT_EQ(rescoredWith(100), 40);

    // A later slot that fails is left empty; the slots before it are filled.
    EXPECT_EQ(qualCreateProxy2(constTable(dir, 30).c_str(), constTable(dir, 20).c_str(), sock.c_str(),
                               constTable(dir, 10).c_str()),
              1);
    // Loading stops at the failing third slot, so the fourth is empty too. 600 flows use slot 1's
    // 20, while 300 and 100 flows both fall back to slot 0's 30.
    EXPECT_EQ(rescoredWith(600), 20);
    EXPECT_EQ(rescoredWith(300), 30);
    EXPECT_EQ(rescoredWith(100), 30);
}

TEST_F(QualValProxyTest, ReadsThePredictorsCannotDescribeKeepTheirQualities)
{
    ASSERT_EQ(qualCreateProxy(constTable(dir, 40).c_str()), 0);
    std::vector<int> flowgram = {100, 100, 100, 100};
    const struct {
        const char* what;
        int numFlows, numBases;
        std::vector<int> flowIndex;
    } cases[] = {
        {"no bases", 4, 0, {1, 2}},
        {"no flows", 0, 2, {1, 2}},
        {"flow number 0", 4, 2, {0, 2}},
        {"flow number past the flowgram", 4, 2, {1, 5}},
        {"flow numbers going back", 4, 2, {3, 2}},
        {"more bases than a clip can hold", 4, 40000, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> idx = c.flowIndex;
        // The index is padded with 4 to at least one entry per base, so every array is long enough
        // even in the cases the rescorer rejects.
        idx.resize(c.numBases > 0 ? size_t(c.numBases) : 1, 4);
        std::string bases(idx.size(), 'A');
        std::vector<unsigned char> quals(idx.size(), 77);
        EXPECT_EQ(qualRescoreRead(c.numFlows, c.numBases, bases.data(), quals.data(), flowgram.data(), idx.data()),
                  0);
        EXPECT_EQ(quals, std::vector<unsigned char>(idx.size(), 77));
    }
}

TEST_F(QualValProxyTest, UnknownBasesGetZero)
{
    ASSERT_EQ(qualCreateProxy(constTable(dir, 40).c_str()), 0);
    std::vector<int> flowgram = {100, 100, 100, 100, 100};
    std::vector<int> idx = {1, 2, 3, 4, 5};
    unsigned char quals[5] = {9, 9, 9, 9, 9};
    // Only uppercase N is set to 0; lowercase n and x are scored like any other base.
    qualRescoreRead(5, 5, "NnANx", quals, flowgram.data(), idx.data());
    EXPECT_EQ(std::vector<unsigned char>(quals, quals + 5), (std::vector<unsigned char>{0, 40, 40, 0, 40}));
    unsigned char allN[3] = {9, 9, 9};
    qualRescoreRead(5, 3, "NNN", allN, flowgram.data(), idx.data());
    EXPECT_EQ(std::vector<unsigned char>(allN, allN + 3), (std::vector<unsigned char>{0, 0, 0}));
}

// A read of `numFlows` flows made from a fixed pseudo-random flowgram; the
// bases follow the rounded signals.
struct SyntheticRead {
    std::vector<int> flowgram, flowIndex;
    std::string bases;
    explicit SyntheticRead(int numFlows)
    {
        unsigned seed = 12345;
        const char order[] = "TACG";
        for (int f = 0; f < numFlows; ++f) {
            // A fixed linear congruential step makes the read identical on every run.
            seed = seed * 1103515245u + 12345u;
            // A flow carries a homopolymer of 1 to 3 when (seed >> 16) % 4 is 0. Noise spans -20
            // to 20, a drift of f/40 is added, and the sum is clipped at 0.
            int hp = int(seed >> 16) % 4 == 0 ? int(seed >> 20) % 3 + 1 : 0;
            int noise = int(seed >> 8) % 41 - 20;
            int signal = std::max(0, hp * 100 + noise + (f / 40));
            flowgram.push_back(signal);
            // Each flow yields its rounded signal divided by 100 as bases, so 260 gives 3, each
            // tagged with its 1-based flow number.
            for (int b = 0; b < (signal + 50) / 100; ++b) {
                bases += order[f % 4];
                flowIndex.push_back(f + 1);
            }
        }
        // An N and an n are planted so the comparison covers both the zeroed case and the scored
        // one.
        bases[bases.size() / 2] = 'N';
        bases[bases.size() / 3] = 'n';
    }
};

TEST_F(QualValProxyTest, DefaultTablesRescoreAsTheTablesSay)
{
    // The test program sits in build/bin, so its defaults are build/config.
    ASSERT_EQ(qualCreateProxy(""), 0);
    const struct {
        int flows;
        const char* word;
    } cases[] = {{200, "vq20"}, {400, "klv"}, {800, "mdq"}, {1200, "tuz"}};
    // Flow counts 200, 400, 800 and 1200 fall into the four flow-count classes, each paired with
    // the table its default slot loads.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        SyntheticRead r(c.flows);
        // 0xEE marks any base the rescorer would leave unwritten.
        std::vector<unsigned char> quals(r.bases.size(), 0xEE);
        qualRescoreRead(c.flows, int(r.bases.size()), r.bases.data(), quals.data(), r.flowgram.data(),
                        r.flowIndex.data());

        // The same read through the table file's rows, independently of the cube.
        PhredTableBase::NullPredictorHandler handler;
        PhredTableReader table(testsupport::sourcePath(std::string("config/qualityScoreLookup_") + c.word + ".dat"),
                               false, &handler);
        std::vector<char> bases(r.bases.begin(), r.bases.end());
        std::vector<unsigned char> q(quals);
        std::vector<uint16_t> flows(r.flowgram.begin(), r.flowgram.end()), nums(r.flowIndex.begin(), r.flowIndex.end());
        // SffRead gets a copy of the rescored qualities and is used only to compute each base's
        // predictors.
        SffRead read(&bases, &q, "x", &flows, &nums, 1, short(bases.size()));
        int distinct = 0, last = -1;
        for (size_t j = 0; j < bases.size(); ++j) {
            std::vector<float> p;
            int expect = 0;
            // Uppercase N is expected to be 0. Every other base, including the planted n, must
            // equal SlowLookup on the table file's rows.
            if (bases[j] != 'N') {
                read.GetPredictors(p, int(j));
                expect = table.SlowLookup(p);
            }
            ASSERT_EQ(quals[j], expect) << "base " << j;
            // distinct counts the changes between neighbouring bases, so more than 5 means the
            // qualities vary along the read.
            distinct += quals[j] != last;
            last = quals[j];
        }
        EXPECT_GT(distinct, 5);  // the tables do discriminate
    }
}

TEST(QualValProxyPaths, InstallPrefix)
{
    const struct {
        const char* program;
        const char* prefix;
    } cases[] = {
        {"/a/b/bin/prog", "/a/b"},
        {"/bin/prog", ""},
        {"/a/b/bin/prog/", "/a/b"},
        {"/prog", ""},
    };
    // The prefix is the program's directory with a final bin removed, and a trailing slash is
    // ignored. A program directly under / or /bin gives an empty prefix.
    for (const auto& c : cases)
        EXPECT_EQ(QualValProxy::installPrefix(c.program), c.prefix) << c.program;
}

// A copy of this program started with QUALVAL_PROBE set only reports where
// the default tables led, before any test runs
// (DefaultTablesNextToTheRealProgram).
const bool probed = [] {
    // This runs during static initialisation, before gtest starts. _exit skips exit handlers and
    // leaves the printed line as the probe's only output.
    if (getenv("QUALVAL_PROBE")) {
        printf("result=%d\n", qualCreateProxy(""));
        fflush(stdout);
        _exit(0);
    }
    return false;
}();

TEST(QualValProxyPaths, DefaultTablesNextToTheRealProgram)
{
    TempDir dir;
    const std::string inst = dir.path() + "/inst", other = dir.path() + "/other";
    for (const std::string& d : {inst, inst + "/bin", inst + "/config", other, other + "/bin"})
        ASSERT_EQ(mkdir(d.c_str(), 0755), 0) << d;
    const std::string probe = inst + "/bin/probe";
    // The probe is a copy of this test binary, so it takes the QUALVAL_PROBE path above.
    testsupport::writeFile(probe, testsupport::readFile(testsupport::binPath("test_qualVal_QualValProxyTest")));
    ASSERT_EQ(chmod(probe.c_str(), 0755), 0);
    ASSERT_EQ(symlink(probe.c_str(), (other + "/bin/link").c_str()), 0);
    for (const char* word : {"tuz", "mdq", "klv", "vq20"}) {
        std::string name = std::string("/qualityScoreLookup_") + word + ".dat";
        testsupport::writeFile(inst + "/config" + name, testsupport::readFile(testsupport::sourcePath("config" + name)));
    }
    testsupport::RunOptions env;
    env.env = {"QUALVAL_PROBE=1"};
    const std::vector<std::string> args;
    auto result = [&](const std::string& program) {
        testsupport::RunResult r = testsupport::runProgram(program, args, env);
        size_t at = r.out.find("result=");
        // Reads the number after result= up to the newline, or none if the probe printed nothing.
        return at == std::string::npos ? std::string("none") : r.out.substr(at + 7, r.out.find('\n', at) - at - 7);
    };
    EXPECT_EQ(result(probe), "0");
    // The link sits in other/bin, which has no config, so success shows the path was resolved to
    // the real file in inst/bin.
    EXPECT_EQ(result(other + "/bin/link"), "0");  // through the link, to the real file
    ASSERT_EQ(unlink((inst + "/config/qualityScoreLookup_vq20.dat").c_str()), 0);
    // With one of the four tables removed the defaults fail to load and the probe reports -1.
    EXPECT_EQ(result(probe), "-1");
}

TEST(QualValProxyDeath, TableOfTheWrongWidthIsRefusedAtLoad)
{
    TempDir dir;
    const std::string narrow = constTable(dir, 30, 2);
    // Width is checked when the table loads. A two-predictor table ends the process with 255 and a
    // message naming the file, in the first slot or a later one.
    EXPECT_EXIT(qualCreateProxy(narrow.c_str()), ::testing::ExitedWithCode(255),
                "^Error:  quality table .*q30_2\\.dat has 2 predictors per row, rescoring needs 6\\.\n$");
    const std::string good = constTable(dir, 40);
    EXPECT_EXIT(qualCreateProxy2(good.c_str(), "", narrow.c_str(), ""), ::testing::ExitedWithCode(255),
                "has 2 predictors per row, rescoring needs 6");
}

TEST(QualValProxyDeath, TruncatedTableEndsTheProcess)
{
    TempDir dir;
    const std::string path = dir.file("cut.dat");
    // The rows parse but no cube follows, which ends the process with the compacted-table message.
    testsupport::writeFile(path, "1 rows 6 predictors\n1 1 1 1 1 1 0 9\n");
    EXPECT_EXIT(qualCreateProxy(path.c_str()), ::testing::ExitedWithCode(255),
                "^Error:  could not read compacted table\\.\n$");
}

}  // namespace
