// The "Multiplex" section of a read file: reading defaults and messages,
// and what the writer leaves out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Context.h"
#include "MIDInfo.h"
#include "ProjectTestSupport.h"
#include "TestSupport.h"
#include "XMLnode.h"

using ::testing::Eq;
using ::testing::ExitedWithCode;
using testsupport::TempDir;

namespace {

// Context on a project with an assembly directory but no marker or project files. The other
// members receive the reader's outputs. changed starts true so that tests can see reading set it
// false. tmp is declared first, so it exists before ctx is built.
struct Fixture {
    TempDir tmp;
    Context ctx{projecttest::makeProject(tmp, false, true, false), "assembly", false, false, false};
    std::string scheme;
    std::vector<MIDInfo> mids;
    bool changed = true;

    // Reads "<Multiplex>" + inner + "</Multiplex>" through the XML reader.
    void read(const std::string& inner) {
        // The text goes through a real file so the XML reader parses it. The tree is freed after
        // the call, and the outputs hold their own values.
        testsupport::writeFile(tmp.file("m.xml"), "<Multiplex>" + inner + "</Multiplex>");
        XMLnode* root = readXMLFile(tmp.file("m.xml"));
        ctx.deserializeMultiplexing(root->getFirstChild(), scheme, mids, changed);
        deleteTree(root);
    }
    // The "File" element's children as the writer lays them out.
    std::string write(const std::vector<MIDInfo>& list, const std::string& s, bool c) {
        XMLnode* file = new XMLnode("File");
        // The writer adds its Multiplex element under the given File node.
        ctx.serializeMultiplexing(file, s, list, c);
        writeXMLFile(tmp.file("w.xml"), file);
        deleteTree(file);
        std::string text = testsupport::readFile(tmp.file("w.xml"));
        // The first line of the written file is dropped, so results start at the File element.
        return text.substr(text.find('\n') + 1);
    }
};

// Builds an MIDInfo the way the reader would fill it: an upper-cased name and origName as given. A
// 3′ sequence brings its own error count of 2, the reader's default.
MIDInfo mid(const std::string& name, const std::string& seq, int errors, const std::string& threep = "") {
    MIDInfo m;
    m.name = name;
    // Each char is cast to unsigned char before toupper, since negative values are outside its
    // defined range.
    for (char& ch : m.name) ch = (char)toupper((unsigned char)ch);
    m.origName = name;
    m.seq = seq;
    m.numErrors = errors;
    if (!threep.empty()) {
        m.threepSeq = threep;
        m.hasThreepSeq = true;
        m.threepNumErrors = 2;
    }
    return m;
}

TEST(ProjectMultiplexTest, ReadingDefaults) {
    Fixture f;
    f.read("<Changed>TRUE</Changed><Scheme>S1</Scheme><Scheme></Scheme>"
           "<MID><Name>mid7</Name><Seq>ACGT</Seq><Error>1</Error><ThreepSeq>TTGA</ThreepSeq></MID>"
           "<MID><Seq>GGCC</Seq></MID>");
    EXPECT_FALSE(f.changed);  // exact "true" only
    EXPECT_EQ(f.scheme, "S1");  // an empty Scheme leaves it
    ASSERT_EQ(f.mids.size(), 2u);
    const MIDInfo& a = f.mids[0];
    EXPECT_EQ(a.name, "MID7");
    EXPECT_EQ(a.origName, "mid7");
    EXPECT_EQ(a.seq, "ACGT");
    EXPECT_EQ(a.numErrors, 1);
    EXPECT_TRUE(a.hasThreepSeq);
    EXPECT_EQ(a.threepSeq, "TTGA");
    // A ThreepSeq without its own error element gets 2 errors.
    EXPECT_EQ(a.threepNumErrors, 2);
    const MIDInfo& b = f.mids[1];
    EXPECT_EQ(b.name, "");
    // With no Error the MID gets -2, and with no 3′ sequence its 3′ error count stays 0.
    EXPECT_EQ(b.numErrors, -2);
    EXPECT_FALSE(b.hasThreepSeq);
    EXPECT_EQ(b.threepNumErrors, 0);

    Fixture g;
    g.read("<Changed>true</Changed>");
    EXPECT_TRUE(g.changed);
    EXPECT_TRUE(g.mids.empty());
}

TEST(ProjectMultiplexTest, ReadingWarnings) {
    Fixture f;
    testing::internal::CaptureStderr();
    // "two" does not scan as a number, so numErrors keeps -2. Unknown elements at both the
    // Multiplex and MID levels are warned about, in document order.
    f.read("<Colour>x</Colour><MID><Seq>AC</Seq><Error>two</Error><Weight>1</Weight></MID>");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning:  Unrecognized node in QelProject.xml file: \"Colour\".\n"
              "Warning:  Invalid value in QelProject.xml file Error=two.\n"
              "Warning:  Unrecognized node in QelProject.xml file: \"Weight\".\n");
    ASSERT_EQ(f.mids.size(), 1u);
    EXPECT_EQ(f.mids[0].numErrors, -2);
}

TEST(ProjectMultiplexTest, NonDnaSequencesEndTheProcess) {
    // A letter outside the DNA set, or a space, in either Seq or ThreepSeq ends the process.
    for (const char* inner : {"<MID><Seq>ACXZ</Seq></MID>", "<MID><ThreepSeq>AC GT</ThreepSeq></MID>"}) {
        SCOPED_TRACE(inner);
        EXPECT_EXIT(
            {
                Fixture f;
                f.read(inner);
            },
            ExitedWithCode(255), Eq("Error:  Invalid format of QelProject.xml file (invalid DNA multiplex sequence).\n"));
    }
    // The writer checks sequences too and ends the process with its own message.
    EXPECT_EXIT(
        {
            Fixture f;
            f.write({mid("m", "AC!", -2)}, "", false);
        },
        ExitedWithCode(255), Eq("Error:  Invalid format of QelProject.xml file (invalid DNA multipex sequence).\n"));
}

TEST(ProjectMultiplexTest, WrittenForms) {
    Fixture f;
    // An empty MID list writes nothing, even with a scheme and the changed flag.
    EXPECT_EQ(f.write({}, "S", true), "<File/>\n");  // no MIDs: nothing at all
    // An empty scheme is omitted, and Changed is written only when true. Name comes from origName,
    // not the upper-cased name. For the second MID the empty name and the -2 error count are left
    // out, and the empty Seq is written as an empty element.
    EXPECT_EQ(f.write({mid("mid1", "ACGT", 2, "TTAA"), mid("", "", -2)}, "", true),
              "<File>\n\n"
              "  <Multiplex>\n"
              "    <Changed>true</Changed>\n"
              "    <MID>\n"
              "      <Name>mid1</Name>\n"
              "      <Seq>ACGT</Seq>\n"
              "      <Error>2</Error>\n"
              "      <ThreepSeq>TTAA</ThreepSeq>\n"
              "    </MID>\n"
              "    <MID>\n"
              "      <Seq/>\n"
              "    </MID>\n"
              "  </Multiplex>\n\n"
              "</File>\n");
    // With changed false the Changed element is left out, and an error count of 0 is still
    // written.
    EXPECT_EQ(f.write({mid("m", "A", 0)}, "Sch", false),
              "<File>\n\n  <Multiplex>\n    <Scheme>Sch</Scheme>\n    <MID>\n      <Name>m</Name>\n"
              "      <Seq>A</Seq>\n      <Error>0</Error>\n    </MID>\n  </Multiplex>\n\n</File>\n");
}

}  // namespace
