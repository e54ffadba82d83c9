// Table files: reading, bins, the first-match rule, the cube and its faults.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "PhredTableReader.h"
#include "QualTableModel.h"
#include "TestSupport.h"

using testsupport::TempDir;

namespace {

// Two predictors. Edges: p0 {1, 2, 3}, p1 {1, 3}. The cube below is worked
// out by hand from the first-match rule, predictor 0 fastest:
//   (1,1) 40  (2,1) 30  (3,1) 10  (1,3) 33  (2,3) 10  (3,3) 10
const char* const ROWS =
    "4 rows 2 predictors\n"
    "1 1 0 40\n"
    "2 1 0 30\n"
    "1 3 0 33.9\n"
    "3 3 0 10.9\n";
// Cells are indexed b0 + 3*b1, so there are six for 3 by 2 bins. Value (1,3) is cell 3, and its
// first matching row is the third, whose 33.9 is cut to 33.
const std::vector<int> CUBE = {40, 30, 10, 33, 10, 10};

// Each quality is stored as one byte, the value plus 48, and the cube ends with a newline; 40
// becomes byte 88.
std::string cubeBytes(const std::vector<int>& cube)
{
    std::string s;
    for (int q : cube)
        s += char((unsigned char)(q + 48));
    return s + "\n";
}

std::string tableFile(const std::string& dir, const std::string& bytes, const std::string& name = "t.dat")
{
    std::string path = dir + "/" + name;
    testsupport::writeFile(path, bytes);
    return path;
}

// Non-verbose load with a NullPredictorHandler; the caller owns the returned reader and deletes
// it.
PhredTableReader* load(const std::string& path)
{
    PhredTableBase::NullPredictorHandler handler;
    return new PhredTableReader(path, false, &handler);
}

TEST(PhredTable, ReadsRowsBinsAndCube)
{
    TempDir dir;
    PhredTableReader* t = load(tableFile(dir.path(), std::string(ROWS) + cubeBytes(CUBE)));
    EXPECT_EQ(t->npredictors(), 2);
    EXPECT_TRUE(t->isInited());
    ASSERT_EQ(t->Rows().size(), 4u);
    EXPECT_EQ(t->Rows()[2], (std::vector<float>{1, 3, 0, 33.9f}));
    // Dimensions count the distinct bounds per predictor: 1, 2, 3 for p0 and 1, 3 for p1.
    // lastIndex is the index of the largest edge.
    EXPECT_EQ(t->Dimensions(), (std::vector<uint32_t>{3, 2}));
    EXPECT_EQ(t->BinMaps()[0].edges, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(t->BinMaps()[0].lastIndex, 2u);
    std::vector<unsigned char> cube(CUBE.begin(), CUBE.end());
    EXPECT_EQ(t->Compacted(), cube);
    delete t;
}

TEST(PhredTable, LookupsBinAndClamp)
{
    TempDir dir;
    PhredTableReader* t = load(tableFile(dir.path(), std::string(ROWS) + cubeBytes(CUBE)));
    const struct {
        const char* what;
        std::vector<float> values;
        std::vector<unsigned> bins;
        int quality;
        std::vector<float> clamped;
    } cases[] = {
        {"below the smallest edge: bin 0", {0.5f, -7}, {0, 0}, 40, {0.5f, -7}},
        {"equal to an edge: that edge's bin", {1, 1}, {0, 0}, 40, {1, 1}},
        {"between edges: the larger edge's bin", {1.5f, 1}, {1, 0}, 30, {1.5f, 1}},
        {"row quality 33.9 truncates to 33", {1, 2.5f}, {0, 1}, 33, {1, 2.5f}},
        {"above the largest edge: lowered to it", {99, 99}, {2, 1}, 10, {3, 3}},
        {"dominated only by the last row", {2, 2}, {1, 1}, 10, {2, 2}},
    };
    // Case (2,2) worked: no earlier row has both bounds at least 2, so the last row (3,3) matches
    // and 10.9 truncates to 10. FindTuple flattens bins (1,1) to 1 + 3*1 = 4, cell 4 of CUBE.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Lookups clamp the vector in place, so each lookup gets a fresh copy of the case's
        // values.
        std::vector<float> v = c.values;
        EXPECT_EQ(t->CompactLookup(v), c.quality);
        EXPECT_EQ(v, c.clamped);
        std::vector<unsigned> bins(2);
        t->ToBins(v, bins);
        EXPECT_EQ(bins, c.bins);
        EXPECT_EQ(t->FindTuple(bins, {3, 2}), uint64_t(c.bins[0] + 3 * c.bins[1]));
        v = c.values;
        EXPECT_EQ(t->FastLookup(v), c.quality);
        v = c.values;
        EXPECT_EQ(t->SlowLookup(v), c.quality);
        v = c.values;
        EXPECT_EQ(t->VeryFastLookup(v), 40);  // unfinished: always the first row
    }
    delete t;
}

TEST(PhredTable, HeaderExtrasAndWrappedCubeBytes)
{
    TempDir dir;
    std::string rows = ROWS;
    // Puts extra words and a tab after the header's four tokens, which reading must skip.
    rows.replace(rows.find('\n'), 1, " extra words\t here\n");
    std::string cube = cubeBytes(CUBE);
    // Cell 5 is bins (2,1), the (3,3) corner, so only the lookup of {3, 3} sees it.
    cube[5] = char(47);  // byte 47 wraps to quality 255
    PhredTableReader* t = load(tableFile(dir.path(), rows + cube));
    std::vector<float> v{3, 3};
    EXPECT_EQ(t->CompactLookup(v), 255);
    v = {1, 1};
    EXPECT_EQ(t->CompactLookup(v), 40);
    delete t;
}

TEST(PhredTable, NoDominatingRowGivesZero)
{
    // Header words after the counts are not checked. Neither row covers (3,3), since each has one
    // bound of 1.
    std::istringstream in("2 r 2 p\n1 3 0 20\n3 1 0 30\n");
    PhredTableBase base;
    base.ReadPhredTable(in, nullptr);
    PhredTableReader t(base);
    std::vector<float> v{3, 3};
    EXPECT_EQ(t.FastLookup(v), 0);
    v = {3, 3};
    EXPECT_EQ(t.SlowLookup(v), 0);
    // Edges are {1,3} on both axes, so the cube is (1,1) 20, (3,1) 30, (1,3) 20 and (3,3) 0.
    t.Compact();
    EXPECT_EQ(t.Compacted(), (std::vector<unsigned char>{20, 30, 20, 0}));
}

TEST(PhredTable, CompactAgreesWithFastLookupEverywhere)
{
    TempDir dir;
    PhredTableReader* t = load(tableFile(dir.path(), std::string(ROWS) + cubeBytes(CUBE)));
    // Copying only the base part leaves the cube empty until Compact builds it from the rows.
    PhredTableReader rebuilt(static_cast<const PhredTableBase&>(*t));
    EXPECT_TRUE(rebuilt.Compacted().empty());
    rebuilt.Compact();
    EXPECT_EQ(rebuilt.Compacted(), t->Compacted());
    std::mt19937 rng(7);
    // Values from -1 to 4 fall below, between and above the edges 1 to 3. FastLookup is masked to
    // a byte because the cube keeps one byte per cell.
    std::uniform_real_distribution<float> any(-1.0f, 4.0f);
    for (int i = 0; i < 2000; ++i) {
        std::vector<float> a{any(rng), any(rng)};
        std::vector<float> b = a;
        EXPECT_EQ(t->CompactLookup(a), t->FastLookup(b) & 0xff);
    }
    delete t;
}

// Short edge lists are counted, long ones searched: both give one answer.
TEST(PhredTable, BinsOfShortAndLongEdgeLists)
{
    for (int edges : {3, 16, 17, 40}) {
        SCOPED_TRACE(edges);
        PhredTableBase::FloatMap map;
        // Edges are 0, 2, 4, and so on. 0.5 falls to bin 1 (edge 2) and 3 to bin 2 (edge 4);
        // anything at or past the last edge goes to the last bin.
        for (int i = 0; i < edges; ++i)
            map.edges.push_back(float(i * 2));
        map.lastIndex = uint32_t(edges - 1);
        const struct {
            float v;
            unsigned bin;
        } cases[] = {
            {-5, 0}, {0, 0}, {0.5f, 1}, {2, 1}, {3, 2}, {float(2 * edges - 2), unsigned(edges - 1)},
            {float(2 * edges + 9), unsigned(edges - 1)},
        };
        for (const auto& c : cases)
            EXPECT_EQ(PhredTableBase::BinOf(map, c.v), c.bin) << "value " << c.v;
    }
}

TEST(PhredTable, VerboseInitListsFirstRowsAndRowLists)
{
    TempDir dir;
    std::string path = tableFile(dir.path(), std::string(ROWS) + cubeBytes(CUBE));
    PhredTableBase::NullPredictorHandler handler;
    // Verbose construction prints tab-separated lists of row indexes, five lines per predictor
    // here, and the whole text is pinned.
    testing::internal::CaptureStdout();
    PhredTableReader t(path, true, &handler);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "0\t1\t3\t\n0\t1\t3\t\n1\t3\t\n2\t\n3\t\n"
              "0\t2\t\n0\t2\t\n1\t3\t\n2\t\n3\t\n");
}

TEST(PhredTable, UnopenableFileThrowsMinusOne)
{
    TempDir dir;
    PhredTableBase::NullPredictorHandler handler;
    // The throw is an int; the try block repeats the construction only to check that its value is
    // -1.
    EXPECT_THROW(PhredTableReader(dir.file("absent.dat"), false, &handler), int);
    try {
        PhredTableReader t(dir.file("absent.dat"), false, &handler);
    } catch (int e) {
        EXPECT_EQ(e, -1);
    }
    // The shared stream is usable again afterwards.
    PhredTableReader* t = load(tableFile(dir.path(), std::string(ROWS) + cubeBytes(CUBE)));
    EXPECT_EQ(t->npredictors(), 2);
    delete t;
}

TEST(PhredTableDeath, BrokenFilesEndTheProcess)
{
    const std::string good = std::string(ROWS) + cubeBytes(CUBE);
    // cubeStart is the header and rows alone, so most cases are files whose rows parse but whose
    // cube is missing or short.
    const std::string cubeStart = good.substr(0, std::string(ROWS).size());
    const struct {
        const char* fault;
        std::string bytes;
    } cases[] = {
        {"cube one byte short", cubeStart + cubeBytes(CUBE).substr(0, 5)},
        {"no cube", cubeStart},
        {"rows cut", good.substr(0, 30)},
        {"empty file", ""},
        {"no rows", "0 rows 2 predictors\n\n"},
        {"negative predictor count", "1 rows -3 predictors\n1 2 3\n0\n"},
        {"text in a row", "1 rows 1 predictors\n1 x 9\n0\n"},
        {"cube larger than any file",
         "6 rows 6 predictors\n1 1 1 1 1 1 0 9\n2 2 2 2 2 2 0 9\n3 3 3 3 3 3 0 9\n"
         "4 4 4 4 4 4 0 9\n5 5 5 5 5 5 0 9\n6 6 6 6 6 6 0 9\nXXXX\n"},
    };
    // Every fault, from an empty file to a negative predictor count, ends the process with status
    // 255 and the same one-line message. The last case has six distinct bounds on each of six
    // axes, so its cube needs 6^6 = 46656 bytes against a four-byte line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        std::string path = tableFile(dir.path(), c.bytes);
        EXPECT_EXIT(delete load(path), ::testing::ExitedWithCode(255),
                    "^Error:  could not read compacted table\\.\n$");
    }
}

// A stream that cannot tell its size, like a table given through a pipe.
class PipeBuf : public std::streambuf {
public:
    explicit PipeBuf(const std::string& bytes) : m_bytes(bytes)
    {
        // The bytes are exposed as the get area only. With no seek override, std::streambuf
        // reports position -1, so tellg cannot give a size.
        setg(&m_bytes[0], &m_bytes[0], &m_bytes[0] + m_bytes.size());
    }

private:
    std::string m_bytes;
};

// Rows whose bounds give a cube of 40^8 bytes: far more than any pipe sends.
PhredTableReader hugeCubeTable()
{
    // Row r has all eight of its bounds equal to r, giving 40 edges per predictor and 40^8 cells;
    // only the rows are read, no cube.
    std::string text = "40 rows 8 predictors\n";
    for (int r = 1; r <= 40; ++r) {
        for (int k = 0; k < 8; ++k)
            text += std::to_string(r) + " ";
        text += "0 9\n";
    }
    std::istringstream in(text);
    PhredTableBase base;
    base.ReadPhredTable(in, nullptr);
    return PhredTableReader(base);
}

TEST(PhredTableDeath, CubeFromAStreamOfUnknownSize)
{
    const struct {
        const char* fault;
        std::string bytes;
    } cases[] = {
        {"a few bytes for a cube of 40^8", "ABCDEFGH\n"},
        {"nothing", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // Neither a short string nor an empty stream fills the cube, and both end with the usual
        // message.
        EXPECT_EXIT(
            {
                PhredTableReader t = hugeCubeTable();
                PipeBuf buf(c.bytes);
                std::istream in(&buf);
                ASSERT_EQ(in.tellg(), std::streampos(-1));
                t.ReadCompacted(in);
            },
            ::testing::ExitedWithCode(255), "^Error:  could not read compacted table\\.\n$");
    }
    // A whole cube still reads from such a stream.
    std::istringstream text(ROWS);
    PhredTableBase base;
    base.ReadPhredTable(text, nullptr);
    PhredTableReader t(base);
    // A stream without a size still yields a complete six-byte cube and its newline.
    PipeBuf buf(cubeBytes(CUBE));
    std::istream in(&buf);
    t.ReadCompacted(in);
    EXPECT_EQ(t.Compacted(), std::vector<unsigned char>(CUBE.begin(), CUBE.end()));
}

// Rows with a distinct bound each make bins times rows of row lists: a
// short file of them must be refused by its cube length before those are
// built. The address-space limit shows the difference; the sanitizers need
// far more address space than any limit that would.
TEST(PhredTableDeath, ManyDistinctRowsWithoutTheirCubeAreRefusedFirst)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address-space limit conflicts with the address sanitizer";
#endif
    TempDir dir;
    // The 1 GiB limit is set in the death-test child only. With 16000 bins on each of six axes the
    // cube would be 16000^6 bytes, so the two-byte tail must be refused by its length.
    const int rows = 16000;
    std::string text = std::to_string(rows) + " rows 6 predictors\n";
    for (int r = 1; r <= rows; ++r) {
        const std::string v = std::to_string(r) + " ";
        text += v + v + v + v + v + v + "0 9\n";
    }
    const std::string path = tableFile(dir.path(), text + "X\n");
    EXPECT_EXIT(
        {
            struct rlimit limit;
            limit.rlim_cur = limit.rlim_max = rlim_t(1) << 30;
            setrlimit(RLIMIT_AS, &limit);
            delete load(path);
        },
        ::testing::ExitedWithCode(255), "^Error:  could not read compacted table\\.\n$");
}

TEST(PhredTable, GeneratedTableRoundTripsThroughTheFile)
{
    TempDir dir;
    const QualTableSpec& spec = qualTableSpecs()[2];
    std::string path = dir.file("gen.dat");
    {
        // The stream is closed at the block's end, so the file is complete before it is loaded.
        std::ofstream out(path.c_str(), std::ios::binary);
        writeQualTable(spec, out);
    }
    PhredTableReader* t = load(path);
    std::istringstream text(qualTableText(spec));
    PhredTableBase base;
    base.ReadPhredTable(text, nullptr);
    PhredTableReader built(base);
    built.Compact();
    EXPECT_EQ(t->Rows(), base.Rows());
    EXPECT_EQ(t->Dimensions(), built.Dimensions());
    EXPECT_EQ(t->Compacted(), built.Compacted());
    std::ostringstream again;
    again << qualTableText(spec);
    // A table file is its row text followed by the cube bytes, so text plus WriteCompacted must
    // rebuild the file byte for byte.
    t->WriteCompacted(again);
    EXPECT_EQ(again.str(), testsupport::readFile(path));
    delete t;
}

// The committed tables are exactly what the generator writes, are six
// predictors wide, and their cubes agree with the rows everywhere.
TEST(PhredTable, ShippedTablesMatchTheGenerator)
{
    for (const QualTableSpec& spec : qualTableSpecs()) {
        SCOPED_TRACE(spec.word);
        std::string path = testsupport::sourcePath(std::string("config/qualityScoreLookup_") + spec.word + ".dat");
        std::ostringstream expect;
        writeQualTable(spec, expect);
        EXPECT_EQ(testsupport::readFile(path), expect.str());
        PhredTableReader* t = load(path);
        EXPECT_EQ(t->npredictors(), 6);
        PhredTableReader rebuilt(static_cast<const PhredTableBase&>(*t));
        rebuilt.Compact();
        EXPECT_EQ(rebuilt.Compacted(), t->Compacted());
        // Quality never rises as any one predictor grows.
        const std::vector<unsigned char>& cube = t->Compacted();
        // The stride along predictor k is the product of the earlier dimensions, and (j / stride)
        // % dim is cell j's coordinate on that axis. Only cells not on the last edge are compared
        // with the neighbour one step up. With dimensions {3, 2}, predictor 1 has stride 3, so
        // cell 1 is compared with cell 4.
        uint64_t stride = 1;
        for (size_t k = 0; k < t->Dimensions().size(); ++k) {
            for (uint64_t j = 0; j < cube.size(); ++j) {
                if ((j / stride) % t->Dimensions()[k] + 1 < t->Dimensions()[k]) {
                    ASSERT_GE(cube[j], cube[j + stride]) << "predictor " << k << " cell " << j;
                }
            }
            stride *= t->Dimensions()[k];
        }
        delete t;
    }
}

}  // namespace
