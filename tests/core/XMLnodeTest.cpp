// The project file's XML dialect: reading, writing, escaping, and the
// older recursive parser.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestSupport.h"
#include "XMLnode.h"

using ::testing::Eq;
using ::testing::ExitedWithCode;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// name=value for a leaf, name{children} otherwise, siblings separated by ",".
std::string dump(const XMLnode* node) {
    // Recurses over first-child and next-sibling links; a node with children prints only those
    // children, never its own value.
    std::string out;
    for (const XMLnode* n = node->getFirstChild(); n != nullptr; n = n->getNextSibling()) {
        if (!out.empty()) out += ",";
        out += n->getName();
        if (n->getFirstChild() != nullptr)
            out += "{" + dump(n) + "}";
        else
            out += "=" + n->getValue();
    }
    return out;
}

// The text goes through a temporary file because readXMLFile takes a path. The part before "|" is
// the root's name, which is empty in every case here since top-level elements hang under an
// unnamed root.
std::string readDump(const std::string& text) {
    TempDir dir;
    writeFile(dir.file("d.xml"), text);
    XMLnode* root = readXMLFile(dir.file("d.xml"));
    std::string out = root->getName() + "|" + dump(root);
    deleteTree(root);
    return out;
}

// Laid out exactly as writeXMLFile writes: the declaration, a blank line after the root's start
// tag and after each top-level element, two blanks of indent per level, and "<X/>" for an empty
// element.
const char PROJECT[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
    "<OstrelProject>\n"
    "\n"
    "  <ProjectInformation>\n"
    "    <ProjectType>Assembly</ProjectType>\n"
    "    <ProjectDirectory>/data/p</ProjectDirectory>\n"
    "  </ProjectInformation>\n"
    "\n"
    "  <Config>\n"
    "    <minimumReadLength> 20 </minimumReadLength>\n"
    "    <VectorDatabase/>\n"
    "  </Config>\n"
    "\n"
    "  <ReadFiles>\n"
    "    <File>\n"
    "      <Path>/data/r.fna</Path>\n"
    "      <Multiplex>\n"
    "        <MID>\n"
    "          <Seq>ACGT</Seq>\n"
    "        </MID>\n"
    "      </Multiplex>\n"
    "    </File>\n"
    "  </ReadFiles>\n"
    "\n"
    "</OstrelProject>\n";

TEST(XMLnodeTest, ReadThenWriteGivesTheSameBytes) {
    TempDir dir;
    writeFile(dir.file("in.xml"), PROJECT);
    XMLnode* root = readXMLFile(dir.file("in.xml"));
    ASSERT_NE(root, nullptr);
    // minimumReadLength keeps its blanks as " 20 ", and the empty element reads as an empty value.
    EXPECT_EQ(dump(root),
              "OstrelProject{ProjectInformation{ProjectType=Assembly,ProjectDirectory=/data/p},"
              "Config{minimumReadLength= 20 ,VectorDatabase=},"
              "ReadFiles{File{Path=/data/r.fna,Multiplex{MID{Seq=ACGT}}}}}");
    // Writing starts from the top-level project element, the only child of the unnamed root the
    // reader made.
    writeXMLFile(dir.file("out.xml"), root->getFirstChild());
    deleteTree(root);
    EXPECT_EQ(readFile(dir.file("out.xml")), PROJECT);
}

TEST(XMLnodeTest, ReaderCases) {
    const struct {
        const char* what;
        const char* text;
        const char* tree;
    } CASES[] = {
        {"empty pair reads as an empty leaf", "<a></a>", "|a="},
        {"blanks around a value are kept", "<a>  7 </a>", "|a=  7 "},
        {"empty-element form", "<r><a/><b>x</b></r>", "|r{a=,b=x}"},
        {"two top-level elements", "<a>1</a>junk<b>2</b>", "|a=1,b=2"},
        {"text between children is dropped", "<r>x<a>1</a>y<b>2</b>z</r>", "|r{a=1,b=2}"},
        {"line breaks vanish, tabs stay", "<r>\n<a>1\n2</a>\n\t<b>\tx</b></r>\n", "|r{a=12,b=\tx}"},
        {"declaration and comment lines are dropped whole", "<?xml x?>\n<r>\n<!-- <a>1</a> -->\n<b>2</b></r>",
         "|r{b=2}"},
        {"a comment over several lines loses only its first line", "<r>\n<!-- c\n<a>1</a> -->\n</r>", "|r{a=1}"},
        {"the five entities decode", "<a>&lt;&gt;&amp;&quot;&apos;</a>", "|a=<>&\"'"},
        {"a bare ampersand stays", "<a>A & B &amp;c &unknown;</a>", "|a=A & B &c &unknown;"},
        {"no elements", "plain text", "|"},
    };
    // The cases show that line breaks are removed from values but tabs are kept, so "1\n2" reads
    // as "12". A comment's opening line is dropped without the lines after it, and only the five
    // named entities decode.
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readDump(c.text), c.tree);
    }
}

TEST(XMLnodeTest, MalformedDocumentsStopWithTheReadersMessages) {
    // EXPECT_EXIT runs the read in a child process and compares its whole error output; here a
    // start tag never reaches its '>'.
    EXPECT_EXIT(readDump("<a>1</a>  <b"), ExitedWithCode(255),
                Eq("Error:  Invalid format of XML file.\nCan't find end of start tag:    <b\n"));
    // An attribute makes the whole text the name; its end tag never appears.
    EXPECT_EXIT(readDump("<a x=\"1\">v</a>"), ExitedWithCode(255),
                Eq("Error:  Invalid format of XML file.\nError:  Cannot find endtag </a x=\"1\"> in v</a>\n"));
    // An element holding a descendant of its own name ends at the first end tag.
    EXPECT_EXIT(readDump("<a><b><a>1</a></b></a>"), ExitedWithCode(255),
                Eq("Error:  Invalid format of XML file.\nError:  Cannot find endtag </b> in <a>1\n"));
}

TEST(XMLnodeTest, UnreadableFileGivesNoTree) {
    TempDir dir;
    // A missing file gives nullptr, whereas text with no elements still gives an unnamed root.
    EXPECT_EQ(readXMLFile(dir.file("missing.xml")), nullptr);
}

TEST(XMLnodeTest, WriterForms) {
    XMLnode* root = new XMLnode("R");
    // The third argument is written as a comment attribute, but only on a leaf: S has children, so
    // "lost" never appears. A childless node with an empty value is written as "<Empty/>".
    XMLnode* section = new XMLnode("S", "", "lost");
    section->addChild(new XMLnode("Empty"));
    section->addChild(new XMLnode("V", "1", "note"));
    root->addChild(section);
    root->addChild(new XMLnode("T", "x"));
    TempDir dir;
    writeXMLFile(dir.file("o.xml"), root);
    deleteTree(root);
    EXPECT_EQ(readFile(dir.file("o.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
              "<R>\n\n"
              "  <S>\n"
              "    <Empty/>\n"
              "    <V comment=\"note\">1</V>\n"
              "  </S>\n\n"
              "  <T>x</T>\n\n"
              "</R>\n");
    // An unopenable path writes nothing and says nothing.
    XMLnode* lone = new XMLnode("A", "1");
    writeXMLFile(dir.file("no/such/dir.xml"), lone);
    deleteTree(lone);
    EXPECT_FALSE(testsupport::pathExists(dir.file("no/such/dir.xml")));
}

TEST(XMLnodeTest, SpecialCharactersAreEscapedAndComeBackUnchanged) {
    // Holds every character the writer escapes, plus the entity text "&amp;". That text must be
    // written as "&amp;amp;" and come back literally, not decoded twice.
    const std::string nasty = "/data/a<b>&c \"q\" 'x' &amp;";
    XMLnode* root = new XMLnode("R");
    XMLnode* s = new XMLnode("S");
    s->addChild(new XMLnode("Path", nasty));
    s->addChild(new XMLnode("Desc", "R&D", "a<\"b\">"));
    root->addChild(s);
    TempDir dir;
    writeXMLFile(dir.file("o.xml"), root);
    deleteTree(root);
    EXPECT_EQ(readFile(dir.file("o.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n<R>\n\n  <S>\n"
              "    <Path>/data/a&lt;b&gt;&amp;c &quot;q&quot; &apos;x&apos; &amp;amp;</Path>\n"
              "    <Desc comment=\"a&lt;&quot;b&quot;&gt;\">R&amp;D</Desc>\n"
              "  </S>\n\n</R>\n");

    // This tree leaves out Desc, because a comment attribute makes the reader take the whole tag
    // text as the name and stop.
    XMLnode* back = new XMLnode("R");
    XMLnode* b = new XMLnode("S");
    b->addChild(new XMLnode("Path", nasty));
    back->addChild(b);
    writeXMLFile(dir.file("p.xml"), back);
    deleteTree(back);
    XMLnode* read = readXMLFile(dir.file("p.xml"));
    EXPECT_EQ(dump(read), "R{S{Path=" + nasty + "}}");
    deleteTree(read);

    // A standard parser reads the file and sees the same values.
    if (std::system("python3 -c 'pass' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not available";
    // ElementTree parses o.xml, and the script exits 0 only if Desc's text, Desc's comment and
    // Path's text all match. nasty arrives as argv[2] inside shell single quotes, with each
    // apostrophe spelled '\''.
    const std::string cmd = "python3 -c \"import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot();"
                            " sys.exit(0 if r.find('S/Desc').text == 'R&D' and r.find('S/Desc').get('comment') == "
                            "'a<\\\"b\\\">' and r.find('S/Path').text == sys.argv[2] else 1)\" " +
                            dir.file("o.xml") + " '/data/a<b>&c \"q\" '\\''x'\\'' &amp;'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST(XMLnodeTest, AddChildAppendsAndCutsTheSiblingChain) {
    XMLnode parent("P");
    XMLnode* a = new XMLnode("a");
    XMLnode* b = new XMLnode("b");
    XMLnode stray("stray");
    // stray is linked after b before b is added; addChild must cut that link so the chain ends at
    // b.
    b->setNextSibling(&stray);
    parent.addChild(a);
    parent.addChild(b);
    EXPECT_EQ(parent.getFirstChild(), a);
    EXPECT_EQ(a->getNextSibling(), b);
    EXPECT_EQ(b->getNextSibling(), nullptr);
    delete a;
    delete b;
}

TEST(XMLnodeTest, OlderParser) {
    // getNextTag returns the index of the first '>' or blank after the '<', so "<ab c>" gives 3,
    // the blank. A '/' does not stop it, so "<ab/>" gives 4.
    EXPECT_EQ(getNextTag("<ab>", 0), 3);
    EXPECT_EQ(getNextTag("<ab/>", 0), 4);
    EXPECT_EQ(getNextTag("<ab c>", 0), 3);
    EXPECT_EQ(getSubTag("no tags"), "");
    // getSubTag returns the first whole element with its end tag, or a self-closing tag, and ""
    // when there is none.
    EXPECT_EQ(getSubTag("x<a/>y"), "<a/>");
    EXPECT_EQ(getSubTag("x<a>1</a><b>2</b>"), "<a>1</a>");
    EXPECT_TRUE(noFurtherSubtags("<a>"));

    XMLnode node;
    // parse fills the given node itself with the outer element r and hangs a and b under it,
    // keeping the blank in "x y".
    EXPECT_EQ(parse(&node, "<r><a>1</a><b>x y</b></r>", 0, 0), 0);
    EXPECT_EQ(node.getName(), "r");
    EXPECT_EQ(dump(&node), "a=1,b=x y");

    XMLnode empty;
    parse(&empty, "<e/>", 0, 0);
    EXPECT_EQ(empty.getName(), "e");
    EXPECT_EQ(empty.getFirstChild(), nullptr);

    XMLnode open;
    testing::internal::CaptureStdout();
    // Without an end tag, parse prints to stdout rather than exiting and keeps what it read as the
    // value.
    parse(&open, "<a>1", 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "XML parsing error:  unable to find tag end.\n");
    EXPECT_EQ(open.getValue(), "1");
    // Only node gained children. next is saved before deleteTree frees each child, and the stack
    // nodes themselves go at scope end.
    for (XMLnode* n : {&node}) {
        XMLnode* c = n->getFirstChild();
        while (c) {
            XMLnode* next = c->getNextSibling();
            deleteTree(c);
            c = next;
        }
    }
}

}  // namespace
