/*
 * Drives the MID proxy's C-style functions, which all act on the one global proxyPtr.
 * createMIDProxy loads a MID configuration, and parseFileMIDs strips the MID part from an argument
 * and returns the file path. createMIDHandle then registers that path: it returns a handle, or -1
 * when the argument named no MIDs. The other functions query handles for MID counts and names,
 * derive names before registering, shuffle arrays, and create and delete the proxy.
 */
#include "SffToolsProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <numeric>
#include <string>
#include <vector>

#include "MIDTestSupport.h"

using midtest::exactly;
using midtest::writeConfig;
using testsupport::TempDir;

namespace {

// dir is declared before config, so it exists when writeConfig runs in member initialisation.
// Every test starts from EXAMPLE_CONFIG, and TearDown checks that deletion succeeds.
class SffToolsProxyTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string config = writeConfig(dir, midtest::EXAMPLE_CONFIG);

    void SetUp() override { ASSERT_EQ(createMIDProxy(config.c_str(), 0), 0); }
    void TearDown() override { EXPECT_EQ(deleteMIDProxy(), 0); }

    // Parses the argument and registers `path` with its MIDs.
    int registerArg(const std::string& arg, const std::string& path) {
        // Parsing must come before registering: the calls below show a handle taking the MIDs of
        // the most recently parsed argument.
        std::string filePart = parseFileMIDs(arg.c_str());
        EXPECT_EQ(filePart, path);
        return createMIDHandle(path);
    }
};

using SffToolsProxyDeathTest = SffToolsProxyTest;

}  // namespace

// Handles count only registrations that carry MIDs: the plain files get -1 and don't add to the
// three inputs. A new handle reports -2 as its last matched MID, and the set name from "vqmids:"
// is stored upper-cased.
TEST_F(SffToolsProxyTest, HandlesAreConsecutiveRegistrations) {
    EXPECT_EQ(registerArg("/d/plain.sff", "/d/plain.sff"), -1);
    EXPECT_EQ(registerArg("vqmids:M1,M2@/d/a.sff", "/d/a.sff"), 0);
    // All region files of one run directory share one argument's MIDs.
    EXPECT_EQ(createMIDHandle("/d/run/2.sff"), 1);
    EXPECT_EQ(registerArg("/d/b.sff", "/d/b.sff"), -1);
    EXPECT_EQ(registerArg("acgt/1@/d/reads.fna", "/d/reads.fna"), 2);
    EXPECT_EQ(proxyPtr->getNumInputFiles(), 3);
    EXPECT_EQ(getMIDHandleCnt(0), 2);
    EXPECT_EQ(getMIDHandleCnt(1), 2);
    EXPECT_EQ(getMIDHandleCnt(2), 1);
    EXPECT_EQ(getLastMatchedMIDIdx(0), -2);
    EXPECT_EQ(proxyPtr->getInputFile(1)->midScheme, "VQMIDS");
}

// withSet prefixes the set name, as in VQMIDS plus M1. A bare R1 is found in PWMIDS. A literal
// sequence is named by its upper-cased bases in either mode, and MIDs taken from whole sets are
// not prefixed. A negative handle or index gives nullptr.
TEST_F(SffToolsProxyTest, MIDNames) {
    ASSERT_EQ(registerArg("vqmids:M1@/d/a.sff", "/d/a.sff"), 0);
    ASSERT_EQ(registerArg("R1@/d/b.sff", "/d/b.sff"), 1);
    ASSERT_EQ(registerArg("acgt/1@/d/c.fna", "/d/c.fna"), 2);
    ASSERT_EQ(registerArg("vqmids+pwmids@/d/e.sff", "/d/e.sff"), 3);
    const struct {
        int handle, idx;
        bool withSet;
        const char* name;
    } cases[] = {
        {0, 0, true, "VQMIDSM1"}, {0, 0, false, "M1"}, {1, 0, true, "PWMIDSR1"}, {2, 0, true, "ACGT"},
        {2, 0, false, "ACGT"},    {3, 2, true, "R1"},  {3, 1, false, "M2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(getMIDName(c.handle, c.idx, c.withSet), c.name);
    }
    EXPECT_EQ(getMIDName(-1, -1, true), nullptr);
    EXPECT_EQ(getMIDName(0, -1, true), nullptr);
}

// Each distinct name is written into its own 100-byte slot, and the count is returned. Handles 0
// and 1 hold the same two names, so there are 3 names, and the fourth slot keeps its 'x' filler.
TEST_F(SffToolsProxyTest, UniqueNamesFillHundredByteSlots) {
    ASSERT_EQ(registerArg("vqmids:M1,M2@/d/a.sff", "/d/a.sff"), 0);
    ASSERT_EQ(registerArg("vqmids:M2,M1@/d/b.sff", "/d/b.sff"), 1);
    ASSERT_EQ(registerArg("ACGT@/d/c.sff", "/d/c.sff"), 2);
    std::vector<char> names(MID_NAME_SLOT_SIZE * 4, 'x');
    int handles[] = {0, 1, 2};
    EXPECT_EQ(handle2UniqueName(3, handles, names.data()), 3);
    EXPECT_STREQ(&names[0], "VQMIDSM1");
    EXPECT_STREQ(&names[100], "VQMIDSM2");
    EXPECT_STREQ(&names[200], "ACGT");
    EXPECT_EQ(names[300], 'x');
    // Only handles below the count are looked at.
    EXPECT_EQ(handle2UniqueName(1, handles, names.data()), 2);
}

// 99 characters plus the terminator fill a slot, and 100 characters end the process with the
// message. With a null handle array, the calls here use the first count handles.
TEST_F(SffToolsProxyDeathTest, NamesLongerThanASlotAreRefused) {
    std::string seq99(99, 'A'), seq100(100, 'C');
    ASSERT_EQ(registerArg(seq99 + "@/d/a.fna", "/d/a.fna"), 0);
    std::vector<char> names(MID_NAME_SLOT_SIZE * 2);
    EXPECT_EQ(handle2UniqueName(1, nullptr, names.data()), 1);
    EXPECT_EQ(std::string(&names[0]), seq99);
    ASSERT_EQ(registerArg(seq100 + "@/d/b.fna", "/d/b.fna"), 1);
    EXPECT_EXIT(handle2UniqueName(2, nullptr, names.data()), ::testing::ExitedWithCode(255),
                exactly("Error:  MID name '" + seq100 +
                        "' is too long: names with their MID set name must be shorter than 100 characters.\n"));
}

// The names an argument's MIDs take, known before any input is registered
// with them: those its registered inputs then go by.
TEST_F(SffToolsProxyTest, ArgumentMIDNamesAreThoseOfItsInputs) {
    // argumentMIDNames registers nothing and replaces the vector's contents. Duplicates such as m1
    // after M1 are dropped. An argument with no MIDs gives an empty list, and its handle is -1.
    const struct {
        const char* arg;
        std::vector<std::string> names;
    } cases[] = {
        {"vqmids:M1,M2,m1@x", {"VQMIDSM1", "VQMIDSM2"}},
        {"R1,M1@x", {"VQMIDSR1", "VQMIDSM1"}},  // the set of the last MID
        {"acgt/1@x", {"ACGT"}},
        {"VQMIDS@x", {"M1", "M2"}},
        {"vqmids+pwmids@x", {"M1", "M2", "R1"}},
        {"x", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        std::vector<std::string> names = {"earlier"};
        const int registered = proxyPtr->getNumInputFiles();
        ASSERT_TRUE(argumentMIDNames(c.arg, names));
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(proxyPtr->getNumInputFiles(), registered);
        const int handle = createMIDHandle(parseFileMIDs(c.arg));
        std::vector<std::string> ofInput;
        // The handle >= 0 guard skips MID-less arguments. Names are kept once each, in first-seen
        // order, to match argumentMIDNames.
        for (int i = 0; handle >= 0 && i < getMIDHandleCnt(handle); i++) {
            std::string name = getMIDName(handle, i, true);
            if (std::find(ofInput.begin(), ofInput.end(), name) == ofInput.end()) ofInput.push_back(name);
        }
        EXPECT_EQ(ofInput, c.names);
    }
}

// An unknown set, an unknown MID or a malformed literal must make argumentMIDNames fail, register
// nothing and print nothing. Exit code 3 signals that all of this held.
TEST_F(SffToolsProxyDeathTest, AnArgumentInErrorIsRefusedQuietly) {
    for (const char* arg : {"zz:M1@x", "Q9@x", "M1/x@x"}) {
        SCOPED_TRACE(arg);
        EXPECT_EXIT(
            {
                std::vector<std::string> names;
                exit(!argumentMIDNames(arg, names) && proxyPtr->getNumInputFiles() == 0 ? 3 : 1);
            },
            ::testing::ExitedWithCode(3), exactly(""));
    }
}

// A second createMIDProxy changes the configuration without dropping earlier inputs: a.sff keeps
// the M1 of the first configuration, and b.sff gets the new one.
TEST_F(SffToolsProxyTest, NewConfigurationKeepsEarlierHandles) {
    ASSERT_EQ(registerArg("M1@/d/a.sff", "/d/a.sff"), 0);
    TempDir other;
    std::string second = writeConfig(other, "VQMIDS { MID = M1, GGGGCCCC, 0; }\n");
    ASSERT_EQ(createMIDProxy(second.c_str(), 0), 0);
    ASSERT_EQ(registerArg("M1@/d/b.sff", "/d/b.sff"), 1);
    EXPECT_EQ(proxyPtr->getInputFile(0)->midList[0].seq, "ACGTACGTAC");
    EXPECT_EQ(proxyPtr->getInputFile(1)->midList[0].seq, "GGGGCCCC");
}

// Arrays of 0 or 1 elements are untouched. Calls within the same second seed alike and give the
// same permutation, which must contain 0..49 exactly once and differ from the identity.
TEST_F(SffToolsProxyTest, ShuffleIsAPermutationFixedPerSecond) {
    int none[1] = {7};
    shuffle(0, none);
    shuffle(1, none);
    EXPECT_EQ(none[0], 7);
    std::vector<int> a(50), b(50);
    std::iota(a.begin(), a.end(), 0);
    std::iota(b.begin(), b.end(), 0);
    // Two calls within one second seed alike; retry once across a second boundary.
    for (int attempt = 0; attempt < 2; attempt++) {
        std::iota(a.begin(), a.end(), 0);
        std::iota(b.begin(), b.end(), 0);
        time_t before = time(0);
        shuffle(50, a.data());
        shuffle(50, b.data());
        // If the clock ticked between the calls, the seeds may differ, so the pair is shuffled
        // again.
        if (time(0) == before) break;
    }
    EXPECT_EQ(a, b);
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> identity(50);
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(sorted, identity);
    EXPECT_NE(a, identity);
}

// Deleting with no proxy returns 0 and leaves proxyPtr null. After a restart, the earlier
// registrations are gone.
TEST(SffToolsProxyLifecycle, DeleteWithoutProxyAndRestart) {
    EXPECT_EQ(deleteMIDProxy(), 0);
    EXPECT_EQ(proxyPtr, nullptr);
    // An empty path takes the configuration beside bin/: the shipped sets.
    ASSERT_EQ(createMIDProxy("", 0), 0);
    EXPECT_EQ(std::string(parseFileMIDs("vqmids+pwmids@/d/x.sff")), "/d/x.sff");
    EXPECT_EQ(createMIDHandle("/d/x.sff"), 0);
    EXPECT_GE(getMIDHandleCnt(0), 24);
    EXPECT_STREQ(getMIDName(0, 0, true), "MID1");
    EXPECT_EQ(deleteMIDProxy(), 0);
    EXPECT_EQ(proxyPtr, nullptr);
    ASSERT_EQ(createMIDProxy("", 0), 0);
    EXPECT_EQ(proxyPtr->getNumInputFiles(), 0);
    EXPECT_EQ(deleteMIDProxy(), 0);
}

TEST(SffToolsProxyLifecycleDeathTest, CallsBeforeCreationAreInternalErrors) {
    EXPECT_EXIT(parseFileMIDs("M1@x"), ::testing::ExitedWithCode(255), "proxyPtr != __null");
    EXPECT_EXIT(createMIDHandle("x"), ::testing::ExitedWithCode(255), "proxyPtr != __null");
}

// Handle 0 is used before anything is registered, and then MID index 1 is asked of a handle
// holding a single MID.
TEST_F(SffToolsProxyDeathTest, HandlesOutsideTheRangeAreInternalErrors) {
    EXPECT_EXIT(getMIDHandleCnt(0), ::testing::ExitedWithCode(255), "idx >= 0 && idx < getNumInputFiles\\(\\)");
    ASSERT_EQ(registerArg("M1@/d/a.sff", "/d/a.sff"), 0);
    EXPECT_EXIT(getMIDName(0, 1, true), ::testing::ExitedWithCode(255), "midIdx < \\(int\\)midList.size\\(\\)");
}
