// The "Config" keys: accepted values, their written forms, and the exact
// message every rejected value ends the process with.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ConfigKeys.h"
#include "XMLnode.h"

using ::testing::Eq;
using ::testing::ExitedWithCode;

namespace {

// Owns a "Config" root and frees the whole tree with deleteTree when it goes out of scope. add
// appends a key/value child and returns the tree, so calls can be chained.
struct Tree {
    XMLnode* node = new XMLnode("Config");
    ~Tree() { deleteTree(node); }
    Tree& add(const std::string& key, const std::string& value) {
        node->addChild(new XMLnode(key, value));
        return *this;
    }
};

// Writes the options into a fresh tree and lists its children as name/value pairs in the order
// writeConfiguration produced them.
std::vector<std::pair<std::string, std::string>> written(const ContextOptions& o) {
    Tree t;
    writeConfiguration(o, t.node);
    std::vector<std::pair<std::string, std::string>> out;
    for (XMLnode* n = t.node->getFirstChild(); n; n = n->getNextSibling()) out.emplace_back(n->getName(), n->getValue());
    return out;
}

// Returns the value of the first written child with this key, or "<absent>" when
// writeConfiguration did not write the key at all.
std::string writtenValue(const ContextOptions& o, const std::string& key) {
    for (const auto& kv : written(o))
        if (kv.first == key) return kv.second;
    return "<absent>";
}

// Reads one key through a tree with a single child; every field that key does not touch keeps its
// current value.
void readOne(ContextOptions& o, const std::string& key, const std::string& value) {
    Tree t;
    t.add(key, value);
    readConfiguration(o, t.node);
}

TEST(ConfigKeysTest, AcceptedValuesAndTheirWrittenForms) {
    // Numbers are read leniently. Leading blanks are skipped and trailing text is dropped, so " 30
    // trailing" gives 30, and a value with no digits leaves the default 20. "40%" is written back
    // in percent form only when the sign follows the digits: "40 %" becomes plain 40, and "%"
    // alone keeps 40. Booleans and modes ignore case and use only the first word, are written in
    // their standard spelling, and a blank value leaves the default. Path values are written back
    // exactly, blanks included.
    const struct {
        const char* key;
        const char* value;
        const char* writtenAs;
    } CASES[] = {
        {"minimumReadLength", "15", "15"},
        {"minimumReadLength", "45", "45"},
        {"minimumReadLength", " 30 trailing", "30"},
        {"minimumReadLength", "no digits", "20"},  // ignored silently
        {"overlapSeedLength", "6", "6"},
        {"overlapSeedLength", "64", "64"},
        {"overlapSeedStep", "1", "1"},
        {"overlapMatchDiffScore", "0", "0"},
        {"overlapMatchDiffScore", "-3", "-3"},
        {"overlapMatchIdentScore", "0", "0"},
        {"overlapMinMatchIdentity", "100", "100"},
        {"overlapMinMatchLength", "40%", "40%"},
        {"overlapMinMatchLength", "55", "55"},
        {"overlapMinMatchLength", "40 %", "40"},
        {"overlapMinMatchLength", "-7", "-7"},
        {"overlapMinMatchLength", "%", "40"},
        {"SerialIOMemLimit", "1000", "1000"},
        {"SerialIOMemLimit", "0", "0"},
        {"largeContigThresh", "1", "1"},
        {"isotigDepthSplit", "TrUe", "true"},
        {"finishMode", "  true  extra", "true"},
        {"finishMode", "   ", "false"},  // no word: ignored
        {"autoTrimming", "false", "false"},
        {"aceMode", "none", "None"},
        {"aceMode", "DIR", "Dir"},
        {"aceMode", "consed", "Consed"},
        {"aceMode", "cOnSeD16", "Consed16"},
        {"aceReadMode", "trimmed", "Trimmed"},
        {"pairAlignMode", "tab", "Tab"},
        {"alignInfoMode", "true", "True"},
        {"referenceMode", "cdna", "cDNA"},
        {"referenceMode", "genome", "Genome"},
        {"VectorDatabase", " /db/v.fna ", " /db/v.fna "},
        {"knownSNPFile", "", ""},
        {"numCPU", "0", "0"},
    };
    // Each case starts from default options, so no case depends on another.
    for (const auto& c : CASES) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        ContextOptions o;
        readOne(o, c.key, c.value);
        EXPECT_EQ(writtenValue(o, c.key), c.writtenAs);
    }
}

TEST(ConfigKeysTest, KeysWithSideEffects) {
    ContextOptions o;
    // A non-empty path sets hasHaplotypeFile, and the empty path read next clears it again.
    readOne(o, "haplotypeFile", "/h.txt");
    EXPECT_TRUE(o.hasHaplotypeFile);
    readOne(o, "haplotypeFile", "");
    EXPECT_FALSE(o.hasHaplotypeFile);

    // Consed16 is stored as aceMode 4 with aceConsed16 set.
    readOne(o, "aceMode", "Consed16");
    EXPECT_EQ(o.aceMode, 4);
    EXPECT_TRUE(o.aceConsed16);
    readOne(o, "aceMode", "File");  // other words leave the Consed16 flag alone
    EXPECT_EQ(o.aceMode, 1);
    EXPECT_TRUE(o.aceConsed16);
    // Only the plain Consed word clears the Consed16 flag.
    readOne(o, "aceMode", "Consed");
    EXPECT_FALSE(o.aceConsed16);

    // The trailing percent sign sets the percent flag along with the number 40.
    readOne(o, "overlapMinMatchLength", "40%");
    EXPECT_TRUE(o.overlapMinMatchLengthIsPercent);
    readOne(o, "overlapMinMatchLength", "abc");  // unscannable: nothing changes
    EXPECT_EQ(o.overlapMinMatchLength, 40);
    EXPECT_TRUE(o.overlapMinMatchLengthIsPercent);
    // A plain number clears the percent flag.
    readOne(o, "overlapMinMatchLength", "40");
    EXPECT_FALSE(o.overlapMinMatchLengthIsPercent);

    // The last valid occurrence wins; an ignored key changes nothing.
    Tree t;
    // The second numCPU value "x" cannot be scanned and is skipped, so the later 5 is the value
    // that stays.
    t.add("numCPU", "3").add("numCPU", "x").add("numCPU", "5").add("truePairDistanceThresh", "9");
    readConfiguration(o, t.node);
    EXPECT_EQ(o.numCPU, 5);
}

TEST(ConfigKeysTest, UnrecognizedKeysDrawAWarning) {
    ContextOptions o;
    Tree t;
    // Key matching is case-sensitive, so "MinimumReadLength" counts as unknown.
    t.add("MinimumReadLength", "30").add("bogus", "1").add("minimumReadLength", "30");
    // stderr is captured before the read, so only the warnings this read prints are compared.
    testing::internal::CaptureStderr();
    readConfiguration(o, t.node);
    // Each unknown key is warned about once, in file order, and the known key after them is still
    // applied.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning:  Unrecognized node in QelProject.xml file: \"MinimumReadLength\".\n"
              "Warning:  Unrecognized node in QelProject.xml file: \"bogus\".\n");
    EXPECT_EQ(o.minimumReadLength, 30);
}

// Builds the message for a lower-bound rejection by joining string literals. key and v are spliced
// in, and #n turns the bound into text; GE_MSG("numCPU", 0, "-1") gives "...must be 0 or greater."
// followed by the value line with -1.
#define GE_MSG(key, n, v) \
    "Error:  The value of " key " in the QelProject.xml file must be " #n " or greater.\n     The value in the project file is " v "\n"
// Builds the message for a rejected boolean. The table passes the value in upper case, as the
// program echoes it.
#define FLAG_MSG(name, v) \
    "Error:  Unrecognized " name " in the QelProject.xml file.\n   The value in the project file is " v "\n   The allowed values are true or false (case-insensitive).\n"

// Rejected words are echoed in upper case, and only the first word is shown: "consed-16 x" is
// reported as CONSED-16.
TEST(ConfigKeysTest, EveryRejectionEndsWithItsMessage) {
    const struct {
        const char* key;
        const char* value;
        const char* message;
    } CASES[] = {
        {"minimumReadLength", "14", "Error:  The value of minimumReadLength in the QelProject.xml file must be between 15 and 45.\n     The value in the project file is 14\n"},
        {"minimumReadLength", "46", "Error:  The value of minimumReadLength in the QelProject.xml file must be between 15 and 45.\n     The value in the project file is 46\n"},
        {"overlapSeedStep", "0", GE_MSG("overlapSeedStep", 1, "0")},
        {"overlapSeedLength", "65", "Error:  The value of overlapSeedLength in the QelProject.xml file must be between 6 and 64, inclusive.\n     The value in the project file is 65\n"},
        {"overlapSeedLength", "5", "Error:  The value of overlapSeedLength in the QelProject.xml file must be between 6 and 64, inclusive.\n     The value in the project file is 5\n"},
        {"overlapMinSeedCount", "0", GE_MSG("overlapMinSeedCount", 1, "0")},
        {"overlapSeedHitLimit", "-1", GE_MSG("overlapSeedHitLimit", 1, "-1")},
        {"overlapHitPositionLimit", "0", GE_MSG("overlapHitPositionLimit", 1, "0")},
        {"overlapMatchIdentScore", "-1", "Error:  The value of overlapMatchIdentScore in the QelProject.xml file cannot be negative.\n     The value in the project file is -1\n"},
        {"overlapMatchDiffScore", "1", "Error:  The value of overlapMatchDiffScore in the QelProject.xml file must be 0 or less than 0.\n     The value in the project file is 1\n"},
        {"overlapMatchUniqueThresh", "-2", "Error:  The value of overlapMatchUniqueThresh in the QelProject.xml file cannot be negative.\n     The value in the project file is -2\n"},
        {"overlapMinMatchIdentity", "101", "Error:  The value of overlapMinMatchPctIdent in the QelProject.xml file must be between 0 and 100, inclusive.\n     The value in the project file is 101\n"},
        {"isotigThresh", "-1", GE_MSG("isotigThresh", 0, "-1")},
        {"isogroupThresh", "-1", GE_MSG("isogroupThresh", 0, "-1")},
        {"isotigContigCountThresh", "-1", GE_MSG("isotigContigCountThresh", 0, "-1")},
        {"isotigContigLengthThresh", "-1", GE_MSG("isotigContigLengthThresh", 0, "-1")},
        {"allContigThresh", "-1", GE_MSG("allContigThresh", 0, "-1")},
        {"largeContigThresh", "0", GE_MSG("largeContigThresh", 1, "0")},
        {"mapMinContigDepth", "0", GE_MSG("mapMinContigDepth", 1, "0")},
        {"expectedDepth", "-1", GE_MSG("expectedDepth", 0, "-1")},
        {"numCPU", "-1", GE_MSG("numCPU", 0, "-1")},
        {"assemblerBatchSize", "-5", GE_MSG("assemblerBatchSize", 0, "-5")},
        {"scaffoldLengthThreshold", "-1", GE_MSG("scaffoldLengthThreshold", 0, "-1")},
        {"minSampleVariantFreqPct", "101", "Error:  The value of minSampleVariantFreqPct in the QelProject.xml file must be betveen 0 and 100.\n     The value in the project file is 101\n"},
        {"maxSampleVariantFreqPct", "-1", "Error:  The value of maxSampleVariantFreqPct in the QelProject.xml file must be betveen 0 and 100.\n     The value in the project file is -1\n"},
        {"SerialIOMemLimit", "1001", "Error:  The value of SerialIOMemLimit in the QelProject.xml file must be between 0 and 1000.\n     The value in the project file is 1001\n"},
        {"SerialIOMemLimit", "-1", "Error:  The value of SerialIOMemLimit in the QelProject.xml file must be between 0 and 1000.\n     The value in the project file is -1\n"},
        {"isotigDepthSplit", "yes", FLAG_MSG("isotigDepthSplit", "YES")},
        {"nucleotideFreqTable", "1", FLAG_MSG("nucleotideFreqTable", "1")},
        {"cDNAMode", "maybe", "Error:  Unrecognized cDNAMode value in the QelProject.xml file.\n   The value in the project file is MAYBE\n   The allowed values are true or false (case-insensitive).\n"},
        {"multiplexMode", "on", "Error:  Unrecognized multiplexMode value in the QelProject.xml file.\n   The value in the project file is ON\n   The allowed values are true or false (case-insensitive).\n"},
        {"aceMode", "consed-16 x", "Error:  Unrecognized aceMode in the QelProject.xml file.\n   The value in the project file is CONSED-16\n   The allowed values are None, File, Dir, Consed or Auto (case-insensitive).\n"},
        {"aceMode", "x", "Error:  Unrecognized aceMode in the QelProject.xml file.\n   The value in the project file is X\n   The allowed values are None, File, Dir, Consed or Auto (case-insensitive).\n"},
        {"aceReadMode", "cooked", "Error:  Unrecognized aceReadMode in the QelProject.xml file.\n   The value in the project file is COOKED\n   The allowed values are Default, Raw or Trimmed (case-insensitive).\n"},
        {"pairAlignMode", "html", "Error:  Unrecognized pairAlignMode in the QelProject.xml file.\n   The value in the project file is HTML\n   The allowed values are None, Tab, or Text (case-insensitive).\n"},
        {"alignInfoMode", "no", "Error:  Unrecognized alignInfoMode in the QelProject.xml file.\n   The value in the project file is NO\n   The allowed values are False, True, or Auto (case-insensitive).\n"},
        {"referenceMode", "rna", "Error:  Unrecognized referenceMode in the QelProject.xml file.\n   The value in the project file is RNA\n   The allowed values are Auto, cDNA, or Genome (case-insensitive).\n"},
        {"showSingleReadVariations", "x", FLAG_MSG("showSingleReadVariations", "X")},
        {"tellarinMappingMode", "x", FLAG_MSG("tellarinMappingMode", "X")},
        {"backwardCompatibleContigging", "x", FLAG_MSG("backwardCompatibleContigging", "X")},
        {"finishMode", "Finished", FLAG_MSG("finishMode", "FINISHED")},
        {"autoTrimming", "x", FLAG_MSG("autoTrimming", "X")},
        {"largeGenome", "x", FLAG_MSG("largeGenomeMode", "X")},
        {"ripMode", "x", FLAG_MSG("ripMode", "X")},
        {"heterozygoteMode", "x", FLAG_MSG("heterozygoteMode", "X")},
        {"UseSerialIO", "x", FLAG_MSG("UseSerialIO", "X")},
        {"SerialIOMinimizeDisk", "x", FLAG_MSG("SerialIOMinimizeDisk", "X")},
    };
    // Collects every key that has a case, for the completeness check after the loop.
    std::set<std::string> covered;
    for (const auto& c : CASES) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        covered.insert(c.key);
        // Each read runs in a child process, which must exit with code 255 and print exactly this
        // message; Eq compares the whole text, not a part of it.
        EXPECT_EXIT(
            {
                ContextOptions o;
                readOne(o, c.key, c.value);
            },
            ExitedWithCode(255), Eq(c.message));
    }
    // Every key that can reject a value has a case above.
    for (const ConfigKey& k : configKeys()) {
        // Keys with no message can never reject a value. Every other key must appear among the
        // cases, so adding a rejecting key to configKeys without a case makes this check fail.
        if (k.message == nullptr) continue;
        EXPECT_EQ(covered.count(*k.key), 1u) << *k.key;
    }
}

// Joining the default output into one string fixes both the order of the keys and every default
// value. The sample-variant frequencies do not appear because multiplexMode is false.
TEST(ConfigKeysTest, DefaultsAreWrittenInOrder) {
    ContextOptions o;
    std::string joined;
    for (const auto& kv : written(o)) joined += kv.first + "=" + kv.second + ";";
    EXPECT_EQ(joined,
              "minimumReadLength=20;overlapSeedStep=12;overlapSeedLength=16;overlapMinSeedCount=1;"
              "overlapSeedHitLimit=70;overlapHitPositionLimit=1000000;overlapMinMatchLength=40;"
              "overlapMinMatchIdentity=90;overlapMatchIdentScore=2;overlapMatchDiffScore=-3;"
              "overlapMatchUniqueThresh=12;isogroupThresh=500;isotigThresh=100;isotigContigCountThresh=100;"
              "isotigContigLengthThresh=3;isotigDepthSplit=false;aceMode=Auto;aceReadMode=Default;"
              "pairAlignMode=None;alignInfoMode=Auto;nucleotideFreqTable=false;mapMinContigDepth=1;"
              "allContigThresh=100;largeContigThresh=500;expectedDepth=0;cDNAMode=false;referenceMode=Auto;"
              "largeGenome=false;multiplexMode=false;ripMode=false;heterozygoteMode=false;"
              "scaffoldLengthThreshold=2000;assemblerBatchSize=0;numCPU=0;showSingleReadVariations=false;"
              "tellarinMappingMode=false;backwardCompatibleContigging=false;finishMode=false;autoTrimming=true;"
              "VectorDatabase=;screeningDatabase=;haplotypeFile=;targetedRegionFile=;annotationFile=;"
              "knownSNPFile=;accessionRenameFile=;filterExcludeFile=;filterIncludeFile=;UseSerialIO=false;"
              "SerialIOMinimizeDisk=false;SerialIOMemLimit=0;");
    // In multiplex mode the sample-variant frequencies follow multiplexMode.
    o.multiplexMode = true;
    // Only the minimum is set, so the written maximum shows its default of 100.
    o.minSampleVariantFreqPct = 5;
    joined.clear();
    for (const auto& kv : written(o)) joined += kv.first + "=" + kv.second + ";";
    // With multiplexMode true, both frequency keys are written right after multiplexMode and
    // before ripMode.
    EXPECT_NE(joined.find("multiplexMode=true;minSampleVariantFreqPct=5;maxSampleVariantFreqPct=100;ripMode="),
              std::string::npos);
}

// Options written out and read into fresh options must produce the same written list.
// hasHaplotypeFile is never set on a, so b can only get it from reading the non-empty path.
TEST(ConfigKeysTest, WrittenValuesReadBackToTheSameOptions) {
    ContextOptions a;
    a.minimumReadLength = 33;
    a.overlapMinMatchLength = 80;
    a.overlapMinMatchLengthIsPercent = true;
    // aceMode 4 together with aceConsed16 is the Consed16 combination seen in the side-effect
    // test.
    a.aceMode = 4;
    a.aceConsed16 = true;
    a.pairAlignMode = 1;
    a.referenceMode = 2;
    a.autoTrimming = false;
    a.multiplexMode = true;
    // The maximum frequency is only written while multiplexMode is true, which the line above
    // arranges.
    a.maxSampleVariantFreqPct = 60;
    a.haplotypeFile = "/h";
    a.SerialIOMemLimit = 999;
    Tree t;
    writeConfiguration(a, t.node);
    ContextOptions b;
    readConfiguration(b, t.node);
    EXPECT_EQ(written(a), written(b));
    EXPECT_TRUE(b.hasHaplotypeFile);
}

}  // namespace
