// The project file: a written file reads back to the same bytes, the reading
// rules and defaults of every section, and what the writer records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <string>

#include "Context.h"
#include "InputFile.h"
#include "ProjectFile.h"
#include "ProjectTestSupport.h"
#include "TestSupport.h"
#include "XMLnode.h"

using ::testing::Eq;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Opening text that every file the writer produces starts with: the declaration, the root start
// tag and one blank line. Tests join it to section strings so that the output can be compared byte
// for byte.
const char HEAD[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n<OstrelProject>\n\n";

// Builds the ProjectInformation section. Only the directory and the modified date vary. The writer
// records the resolved project directory and replaces dateModified with the clock's time, while
// dateCreated is kept from the file. softwareVersionText is the text the writer emits, so a
// read-back matches it.
std::string info(const std::string& dir, const std::string& modified) {
    return "  <ProjectInformation>\n"
           "    <ProjectType>Assembly</ProjectType>\n"
           "    <ProjectDirectory>" + dir + "</ProjectDirectory>\n"
           "    <dateCreated>Mon Feb  2 10:00:00 2009</dateCreated>\n"
           "    <dateModified>" + modified + "</dateModified>\n"
           "    <SoftwareVersion>" + softwareVersionText + "</SoftwareVersion>\n"
           "  </ProjectInformation>\n\n";
}

// Every key away from its default where it can be.
const char CONFIG[] =
    "  <Config>\n"
    "    <minimumReadLength>30</minimumReadLength>\n"
    "    <overlapSeedStep>10</overlapSeedStep>\n"
    "    <overlapSeedLength>20</overlapSeedLength>\n"
    "    <overlapMinSeedCount>2</overlapMinSeedCount>\n"
    "    <overlapSeedHitLimit>60</overlapSeedHitLimit>\n"
    "    <overlapHitPositionLimit>5000</overlapHitPositionLimit>\n"
    "    <overlapMinMatchLength>80%</overlapMinMatchLength>\n"
    "    <overlapMinMatchIdentity>95</overlapMinMatchIdentity>\n"
    "    <overlapMatchIdentScore>3</overlapMatchIdentScore>\n"
    "    <overlapMatchDiffScore>-4</overlapMatchDiffScore>\n"
    "    <overlapMatchUniqueThresh>11</overlapMatchUniqueThresh>\n"
    "    <isogroupThresh>400</isogroupThresh>\n"
    "    <isotigThresh>90</isotigThresh>\n"
    "    <isotigContigCountThresh>80</isotigContigCountThresh>\n"
    "    <isotigContigLengthThresh>4</isotigContigLengthThresh>\n"
    "    <isotigDepthSplit>true</isotigDepthSplit>\n"
    "    <aceMode>Consed16</aceMode>\n"
    "    <aceReadMode>Raw</aceReadMode>\n"
    "    <pairAlignMode>Tab</pairAlignMode>\n"
    "    <alignInfoMode>True</alignInfoMode>\n"
    "    <nucleotideFreqTable>true</nucleotideFreqTable>\n"
    "    <mapMinContigDepth>2</mapMinContigDepth>\n"
    "    <allContigThresh>90</allContigThresh>\n"
    "    <largeContigThresh>400</largeContigThresh>\n"
    "    <expectedDepth>30</expectedDepth>\n"
    "    <cDNAMode>true</cDNAMode>\n"
    "    <referenceMode>cDNA</referenceMode>\n"
    "    <largeGenome>true</largeGenome>\n"
    "    <multiplexMode>true</multiplexMode>\n"
    "    <minSampleVariantFreqPct>5</minSampleVariantFreqPct>\n"
    "    <maxSampleVariantFreqPct>95</maxSampleVariantFreqPct>\n"
    "    <ripMode>true</ripMode>\n"
    "    <heterozygoteMode>true</heterozygoteMode>\n"
    "    <scaffoldLengthThreshold>1000</scaffoldLengthThreshold>\n"
    "    <assemblerBatchSize>7</assemblerBatchSize>\n"
    "    <numCPU>8</numCPU>\n"
    "    <showSingleReadVariations>true</showSingleReadVariations>\n"
    "    <tellarinMappingMode>true</tellarinMappingMode>\n"
    "    <backwardCompatibleContigging>true</backwardCompatibleContigging>\n"
    "    <finishMode>true</finishMode>\n"
    "    <autoTrimming>false</autoTrimming>\n"
    "    <VectorDatabase>/db/vec tors.fna</VectorDatabase>\n"
    "    <screeningDatabase>/db/screen.fna</screeningDatabase>\n"
    "    <haplotypeFile>/db/hap.txt</haplotypeFile>\n"
    "    <targetedRegionFile/>\n"
    "    <annotationFile>/db/genes.txt</annotationFile>\n"
    "    <knownSNPFile/>\n"
    "    <accessionRenameFile>/db/R&amp;D &lt;renames&gt;.txt</accessionRenameFile>\n"
    "    <filterExcludeFile/>\n"
    "    <filterIncludeFile/>\n"
    "    <UseSerialIO>true</UseSerialIO>\n"
    "    <SerialIOMinimizeDisk>true</SerialIOMinimizeDisk>\n"
    "    <SerialIOMemLimit>500</SerialIOMemLimit>\n"
    "  </Config>\n\n";

// The reference and read file sections, followed by the closing root tag. Child elements appear in
// the order the writer lays them out, so the round trip can compare bytes. The second MID has only
// a Seq, which tests the defaults for a missing Name, Error and ThreepSeq.
const char FILES[] =
    "  <ReferenceFiles>\n"
    "    <SetRefCount>2</SetRefCount>\n"
    "    <File>\n"
    "      <Path>/refs/genome.fna</Path>\n"
    "      <Type>Fasta</Type>\n"
    "    </File>\n"
    "    <File>\n"
    "      <Path>/refs/more.fastq</Path>\n"
    "      <Type>Fastq</Type>\n"
    "    </File>\n"
    "  </ReferenceFiles>\n\n"
    "  <ReadFiles>\n"
    "    <SetReadCount>3</SetReadCount>\n"
    "    <File>\n"
    "      <SFFDirFilename>R_2009_01_01</SFFDirFilename>\n"
    "      <Path>/runs/R_2009_01_01/sff/A1.sff</Path>\n"
    "      <Type>SFF</Type>\n"
    "      <RunName>R_2009_01_01</RunName>\n"
    "      <Region>1</Region>\n"
    "      <IsPairedEnd>true</IsPairedEnd>\n"
    "      <Library>lib&amp;1</Library>\n"
    "      <Rescore>true</Rescore>\n"
    "      <RescoreConfigFile>/cfg/rescore.cfg</RescoreConfigFile>\n"
    "      <removeFlag>false</removeFlag>\n"
    "      <Multiplex>\n"
    "        <Changed>true</Changed>\n"
    "        <Scheme>VQMIDS</Scheme>\n"
    "        <MID>\n"
    "          <Name>mid1</Name>\n"
    "          <Seq>CGAATGCTGC</Seq>\n"
    "          <Error>2</Error>\n"
    "          <ThreepSeq>GCAGCATTCG</ThreepSeq>\n"
    "        </MID>\n"
    "        <MID>\n"
    "          <Seq>ATCCACTGTG</Seq>\n"
    "        </MID>\n"
    "      </Multiplex>\n"
    "    </File>\n"
    "    <File>\n"
    "      <Path>/reads/a.fna</Path>\n"
    "      <Type>Fasta</Type>\n"
    "      <IsPairedEnd>false</IsPairedEnd>\n"
    "      <Rescore>false</Rescore>\n"
    "      <removeFlag>true</removeFlag>\n"
    "    </File>\n"
    "    <File>\n"
    "      <Path>/reads/SRR012345_1.fastq</Path>\n"
    "      <Type>Fastq</Type>\n"
    "      <FastqScoreType>Illumina</FastqScoreType>\n"
    "      <FastqAccnoType>SRA-Qel</FastqAccnoType>\n"
    "      <IsPairedEnd>false</IsPairedEnd>\n"
    "      <Rescore>false</Rescore>\n"
    "      <removeFlag>false</removeFlag>\n"
    "    </File>\n"
    "  </ReadFiles>\n\n"
    "</OstrelProject>\n";

const time_t WRITE_TIME = 1234567890;  // Fri Feb 13 23:31:30 2009 UTC
// The text the writer puts in a date field for WRITE_TIME. It only matches because Project sets TZ
// to UTC before any write.
const char WRITE_CTIME[] = "Fri Feb 13 23:31:30 2009";

// Fixture for an on-disk project that has both mapping and assembly directories, with a fake host
// whose clock the tests set. Its members initialise in declaration order, so tmp exists before dir
// is built inside it.
struct Project {
    TempDir tmp;
    std::string dir = projecttest::makeProject(tmp, true, true);
    // Its constructor registers it as the host and its destructor unregisters it, so the context's
    // clock reads return host.clock for as long as the Project lives.
    projecttest::FakeHost host;
    Project() {
        // Forces local time to UTC and reloads it, so the writer formats WRITE_TIME as WRITE_CTIME
        // on any machine.
        setenv("TZ", "UTC", 1);
        tzset();
        host.clock = WRITE_TIME;
        // An empty lock file is put in the assembly directory before any Context loads the
        // project.
        writeFile(dir + "/assembly/.ProjectLock", "");
    }
    // The directory as testsupport::resolved gives it. The writer records this form in
    // ProjectDirectory, so expected texts are built from it.
    std::string realDir() const { return testsupport::resolved(dir); }
    std::string projectFile() const { return dir + "/assembly/QelAssemblyProject.xml"; }
    // Replaces the whole project file with the given text.
    void write(const std::string& body) { writeFile(projectFile(), body); }
    // The sections after the project information, as a file body.
    void writeSections(const std::string& sections) { write(std::string(HEAD) + sections + "</OstrelProject>\n"); }
};

// A file read and written back comes out identical except for dateModified. A second read and
// write changes only that date again. An XML parser outside the program accepts the result.
TEST(ProjectFileTest, AWrittenFileReadsBackToTheSameBytes) {
    Project p;
    // The input's dateModified differs from WRITE_CTIME. Equality further down therefore shows the
    // writer stamps the clock time rather than copying the read value.
    const std::string original = HEAD + info(p.realDir(), "Tue Feb  3 11:00:00 2009") + CONFIG + FILES;
    p.write(original);
    {
        // With the third argument true, the existing project file is read. Tests below that pass
        // false start from fresh values instead.
        Context ctx(p.dir, "assembly", true, false, false);
        EXPECT_NE(ctx.projectLockFd, -1);  // loading took the lock
        EXPECT_TRUE(ctx.serialize());
        // Released here because the destructor keeps the lock, and the second Context below loads
        // the same project.
        EXPECT_TRUE(ctx.releaseProjectLock());  // the destructor leaves it held
    }
    // Every Config key, every empty element and every escaped entity comes back unchanged and in
    // order. dateCreated is kept as read.
    EXPECT_EQ(readFile(p.projectFile()), HEAD + info(p.realDir(), WRITE_CTIME) + CONFIG + FILES);

    // Once more: reading what the writer wrote changes nothing but the date.
    p.host.clock = WRITE_TIME + 60;
    // The clock moved 60 seconds, so this write's dateModified is one minute later. That shows the
    // date is taken from the clock on each serialize.
    Context again(p.dir, "assembly", true, false, false);
    again.serialize();
    EXPECT_EQ(readFile(p.projectFile()), HEAD + info(p.realDir(), "Fri Feb 13 23:32:30 2009") + CONFIG + FILES);

    // The well-formedness check needs python3; without it the rest of the test is skipped rather
    // than failed.
    if (std::system("python3 -c 'pass' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not available";
    // The script exits 0 only if three things hold: the root tag is right, the escaped rename path
    // decodes to its plain text, and exactly three read File elements are present.
    const std::string check =
        "python3 -c \"import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); "
        "sys.exit(0 if r.tag == 'OstrelProject' and r.find('Config/accessionRenameFile').text == "
        "'/db/R&D <renames>.txt' and len(r.findall('ReadFiles/File')) == 3 else 1)\" " + p.projectFile();
    EXPECT_EQ(std::system(check.c_str()), 0);
}

// Loading the full sample file fills the context's fields and each file's settings with the
// decoded values.
TEST(ProjectFileTest, LoadedValuesAndPerFileSettings) {
    Project p;
    p.write(HEAD + info(p.realDir(), "Tue Feb  3 11:00:00 2009") + CONFIG + FILES);
    Context ctx(p.dir, "assembly", true, false, false);
    EXPECT_EQ(ctx.dateCreated, "Mon Feb  2 10:00:00 2009");
    EXPECT_EQ(ctx.dateModified, "Tue Feb  3 11:00:00 2009");
    EXPECT_EQ(ctx.minimumReadLength, 30);
    // "80%" is split into the number 80 and a flag saying it is a percentage.
    EXPECT_EQ(ctx.overlapMinMatchLength, 80);
    EXPECT_TRUE(ctx.overlapMinMatchLengthIsPercent);
    // The aceMode word becomes a number and a flag; "Consed16" gives 4 with aceConsed16 set.
    EXPECT_EQ(ctx.aceMode, 4);
    EXPECT_TRUE(ctx.aceConsed16);
    // A non-empty haplotypeFile element sets hasHaplotypeFile.
    EXPECT_TRUE(ctx.hasHaplotypeFile);
    // Entities in element text are decoded on reading.
    EXPECT_EQ(ctx.accessionRenameFile, "/db/R&D <renames>.txt");
    EXPECT_EQ(ctx.numCPU, 8);

    EXPECT_EQ(ctx.refSetCount, 2);
    ASSERT_EQ(ctx.refFiles.size(), 2u);
    EXPECT_TRUE(ctx.refFiles[0]->isRefSeq());
    EXPECT_TRUE(ctx.refFiles[0]->isFastaFile());
    EXPECT_FALSE(ctx.refFiles[0]->hasQual());
    // displayName is the last component of Path.
    EXPECT_EQ(ctx.refFiles[0]->displayName, "genome.fna");
    EXPECT_TRUE(ctx.refFiles[1]->isFastqFile());

    EXPECT_EQ(ctx.readSetCount, 3);
    ASSERT_EQ(ctx.readFiles.size(), 3u);
    const InputFile* sff = ctx.readFiles[0];
    EXPECT_TRUE(sff->isFlowset());
    // For an SFF entry, projectFilePath is built from ctx.sffDir and SFFDirFilename, while path
    // keeps the Path text as written.
    EXPECT_EQ(sff->projectFilePath, ctx.sffDir + "/R_2009_01_01");
    EXPECT_EQ(sff->projectFileName, "R_2009_01_01");
    EXPECT_EQ(sff->path, "/runs/R_2009_01_01/sff/A1.sff");
    EXPECT_EQ(sff->runName, "R_2009_01_01");
    EXPECT_EQ(sff->region, "1");
    EXPECT_TRUE(sff->pairedEnd);
    EXPECT_EQ(sff->library, "lib&1");
    EXPECT_TRUE(sff->rescore);
    EXPECT_EQ(sff->rescoreConfigFile, "/cfg/rescore.cfg");
    EXPECT_FALSE(sff->removeFlag);
    EXPECT_TRUE(sff->hasMIDs);
    EXPECT_TRUE(sff->multiplexChanged);
    EXPECT_EQ(sff->midScheme, "VQMIDS");
    ASSERT_EQ(sff->midList.size(), 2u);
    // The MID name is upper-cased, while origName keeps the text as written.
    EXPECT_EQ(sff->midList[0].name, "MID1");
    EXPECT_EQ(sff->midList[0].origName, "mid1");
    // A MID with no Error gets -2, and one with no ThreepSeq has hasThreepSeq false.
    EXPECT_EQ(sff->midList[1].numErrors, -2);
    EXPECT_FALSE(sff->midList[1].hasThreepSeq);

    EXPECT_TRUE(ctx.readFiles[1]->isFastaFile());
    EXPECT_FALSE(ctx.readFiles[1]->isRefSeq());
    EXPECT_TRUE(ctx.readFiles[1]->removeFlag);
    EXPECT_FALSE(ctx.readFiles[1]->hasMIDs);
    const InputFile* fq = ctx.readFiles[2];
    EXPECT_TRUE(fq->isFastqFile());
    // The score and accession words are mapped to InputFile's enum values.
    EXPECT_EQ(fq->fastqScoreType, InputFile::ILLUMINA_SCORES);
    EXPECT_EQ(fq->fastqAccnoType, InputFile::SRA_QEL_ACCNO);
}

// type holds fileType as an int. In these cases Fasta gives 1, Fastq gives 2, and a deciding
// SFFDirFilename gives 0. score and accno are the FASTQ enums as ints, where 1 is the non-Standard
// score and 2 and 3 are the SRA and Illumina accession words.
TEST(ProjectFileTest, ReadFileReadingRules) {
    const struct {
        const char* what;
        const char* children;
        int type;
        bool pairedEnd, rescore, removeFlag;
        int score, accno;
    } CASES[] = {
        {"the last of SFFDirFilename and Type decides", "<SFFDirFilename>R</SFFDirFilename><Type>Fasta</Type>", 1,
         false, false, false, 0, 0},
        {"Type before SFFDirFilename", "<Type>Fasta</Type><SFFDirFilename>R</SFFDirFilename>", 0, false, false,
         false, 0, 0},
        {"flags in any case, removeFlag only in lower case",
         "<Type>Fasta</Type><IsPairedEnd>TRUE</IsPairedEnd><Rescore>True</Rescore><removeFlag>TRUE</removeFlag>", 1,
         true, true, false, 0, 0},
        {"lower-case fasta means FASTQ", "<Type>fasta</Type>", 2, false, false, false, 0, 0},
        {"FASTQ defaults", "<Type>Fastq</Type>", 2, false, false, false, 0, 0},
        {"any score word but Standard is Illumina", "<Type>Fastq</Type><FastqScoreType>x</FastqScoreType>", 2, false,
         false, false, 1, 0},
        {"accession words", "<Type>Fastq</Type><FastqAccnoType>SRA</FastqAccnoType>", 2, false, false, false, 0, 2},
        {"Illumina names", "<Type>Fastq</Type><FastqAccnoType>Illumina</FastqAccnoType>", 2, false, false, false, 0,
         3},
        {"unknown accession word", "<Type>Fastq</Type><FastqAccnoType>sra</FastqAccnoType>", 2, false, false, false,
         0, 0},
        {"no type at all", "<Path>/x</Path>", 1, false, false, false, 0, 0},
    };
    // Each case gets a fresh project, so files from earlier cases never accumulate.
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        Project p;
        // The body holds only a ReadFiles section with one File. With no ProjectInformation or
        // Config present, everything else keeps its default.
        p.writeSections(std::string("  <ReadFiles>\n    <File>") + c.children + "</File>\n  </ReadFiles>\n");
        Context ctx(p.dir, "assembly", true, false, false);
        ASSERT_EQ(ctx.readFiles.size(), 1u);
        const InputFile* f = ctx.readFiles[0];
        // The enums are cast to int to compare with the table's numbers.
        EXPECT_EQ((int)f->fileType, c.type);
        EXPECT_EQ(f->pairedEnd, c.pairedEnd);
        EXPECT_EQ(f->rescore, c.rescore);
        EXPECT_EQ(f->removeFlag, c.removeFlag);
        EXPECT_EQ((int)f->fastqScoreType, c.score);
        EXPECT_EQ((int)f->fastqAccnoType, c.accno);
    }
}

// A FASTA read file of a project finds its quality file as an input of a
// run does: a first name that is a loop of links is none, and the stem's
// quality file is taken.
TEST(ProjectFileTest, AReadFileFindsItsQualityFileAsAnInputDoes) {
    TempDir files;
    writeFile(files.file("in.fna"), ">r\nACGT\n");
    writeFile(files.file("in.qual"), ">r\n20 20 20 20\n");
    // The link's relative target is its own name, so opening it loops; the first quality candidate
    // cannot be opened.
    ASSERT_EQ(symlink("in.fna.qual", files.file("in.fna.qual").c_str()), 0);
    Project p;
    p.writeSections("  <ReadFiles>\n    <File><Path>" + files.file("in.fna") +
                    "</Path><Type>Fasta</Type></File>\n  </ReadFiles>\n");
    Context ctx(p.dir, "assembly", true, false, false);
    ASSERT_EQ(ctx.readFiles.size(), 1u);
    const InputFile* f = ctx.readFiles[0];
    EXPECT_TRUE(f->hasQual());
    EXPECT_EQ(f->qualPath, files.file("in.qual"));
    // Falling past the looping candidate leaves no error recorded.
    EXPECT_EQ(f->qualError, 0);
}

// Sections may appear more than once and in any order. Each unknown element at any depth produces
// one warning and is otherwise ignored.
TEST(ProjectFileTest, SectionsRepeatAndUnknownElementsAreWarnedAbout) {
    Project p;
    p.writeSections(
        "<ReferenceFiles><SetRefCount>1</SetRefCount><File><Path>/a</Path><Type>FASTQ</Type><Size>1</Size></File>"
        "<Extra/></ReferenceFiles>"
        "<Unknown><x>1</x></Unknown>"
        "<ProjectInformation><dateCreated>d1</dateCreated><Owner>me</Owner></ProjectInformation>"
        "<ReferenceFiles><SetRefCount>x</SetRefCount><File><Path>/b</Path></File></ReferenceFiles>"
        "<ProjectInformation><dateCreated>d2</dateCreated></ProjectInformation>"
        "<ReadFiles><SetReadCount>4</SetReadCount><Odd/><File><Path>/r</Path><Colour>red</Colour></File></ReadFiles>"
        "<Config><numCPU>6</numCPU></Config>");
    // Only the load's stderr is captured, so the comparison sees just its warnings.
    testing::internal::CaptureStderr();
    Context ctx(p.dir, "assembly", true, false, false);
    // Warnings come in document order: inside File, inside a section, at top level and inside
    // ProjectInformation. A known element with an unreadable value, such as SetRefCount "x", gives
    // no warning.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning:  Unrecognized node in QelProject.xml file: \"Size\".\n"
              "Warning:  Unrecognized node in QelProject.xml file: \"Extra\".\n"
              "Warning:  Unrecognized node in QelProject.xml file: \"Unknown\".\n"
              "Warning:  Unrecognized node in QelProject.xml file: \"Owner\".\n"
              "Warning:  Unrecognized node in QelProject.xml file: \"Odd\".\n"
              "Warning:  Unrecognized node in QelProject.xml file: \"Colour\".\n");
    // A later ProjectInformation overrides an earlier one.
    EXPECT_EQ(ctx.dateCreated, "d2");
    EXPECT_EQ(ctx.refSetCount, 1);  // "x" does not scan: unchanged
    // File entries from both ReferenceFiles sections are appended into one list.
    ASSERT_EQ(ctx.refFiles.size(), 2u);
    EXPECT_TRUE(ctx.refFiles[0]->isFastqFile());  // type words ignore case
    // A reference File without a Type is read as FASTA.
    EXPECT_TRUE(ctx.refFiles[1]->isFastaFile());
    // The stored count is SetReadCount's value, not checked against the single File element
    // present.
    EXPECT_EQ(ctx.readSetCount, 4);
    EXPECT_EQ(ctx.readFiles.size(), 1u);
    EXPECT_EQ(ctx.numCPU, 6);
}

// Each bad file ends the process with code 255. EXPECT_EXIT runs the load in a child so the test
// can go on.
TEST(ProjectFileTest, LoadingFailures) {
    Project p;
    p.writeSections("<ReferenceFiles><File><Type>Genbank</Type></File></ReferenceFiles>");
    // The message quotes the rejected Type word and the accepted ones.
    EXPECT_EXIT(Context(p.dir, "assembly", true, false, false), ExitedWithCode(255),
                Eq("Error:  Unrecognized fasta file type in the QelProject.xml file.\n"
                   "   The value in the project file is Genbank\n"
                   "   The allowed values are Fasta or Fastq (case-insensitive).\n"));

    // A root element with another name fails the load assertion.
    p.write("<SomethingElse></SomethingElse>\n");
    EXPECT_EXIT(Context(p.dir, "assembly", true, false, false), ExitedWithCode(255),
                HasSubstr("Assertion:  project != nullptr && project->getName() == OSTREL_PROJECT"));
    // An empty file yields no tree at all, which fails the assertion's first half.
    p.write("");
    EXPECT_EXIT(Context(p.dir, "assembly", true, false, false), ExitedWithCode(255),
                HasSubstr("Assertion:  project != nullptr"));

    // With the file removed, the error names it by the resolved project path.
    unlink(p.projectFile().c_str());
    EXPECT_EXIT(Context(p.dir, "assembly", true, false, false), ExitedWithCode(255),
                Eq("Error:  Unable to read the project file:  " + p.realDir() +
                   "/assembly/QelAssemblyProject.xml\n"));
}

// The first write stamps dateCreated from the clock, and later writes keep it while updating only
// dateModified.
TEST(ProjectFileTest, CreationDateIsSetOnceAndKept) {
    Project p;
    // A mapping project opened with the third argument false, so no project file is read and the
    // first serialize supplies the creation date.
    Context ctx(p.dir, "mapping", false, false, false);
    ctx.serialize();
    const std::string first = readFile(ctx.projectXMLPath);
    EXPECT_THAT(first, HasSubstr("    <ProjectType>Mapping</ProjectType>\n"));
    EXPECT_THAT(first, HasSubstr(std::string("    <dateCreated>") + WRITE_CTIME + "</dateCreated>\n"
                                 "    <dateModified>" + WRITE_CTIME + "</dateModified>\n"));
    EXPECT_EQ(ctx.dateCreated, WRITE_CTIME);
    // The modified date is only written out; the Context's own field stays empty after a write.
    EXPECT_TRUE(ctx.dateModified.empty());  // not stored

    // An hour later the second write changes dateModified but keeps dateCreated.
    p.host.clock = WRITE_TIME + 3600;
    ctx.serialize();
    EXPECT_THAT(readFile(ctx.projectXMLPath),
                HasSubstr(std::string("    <dateCreated>") + WRITE_CTIME + "</dateCreated>\n"
                          "    <dateModified>Sat Feb 14 00:31:30 2009</dateModified>\n"));
}

// A changed flag and a scheme without any MIDs still write no Multiplex element for the file.
TEST(ProjectFileTest, FilesWithoutMIDsWriteNoMultiplexSection) {
    Project p;
    Context ctx(p.dir, "assembly", false, false, false);
    InputFile* f = new InputFile(false, "/r.fastq", InputFile::FASTQ_FILE, InputFile::STANDARD_SCORES,
                                 InputFile::ILLUMINA_ACCNO, false);
    // These would be written if the writer keyed on them; the expected text shows it keys on the
    // MID list.
    f->multiplexChanged = true;
    f->midScheme = "S";
    ctx.readFiles.push_back(f);
    // Set by hand to match the single file added.
    ctx.readSetCount = 1;
    ctx.serialize();
    EXPECT_THAT(readFile(ctx.projectXMLPath),
                HasSubstr("  <ReadFiles>\n"
                          "    <SetReadCount>1</SetReadCount>\n"
                          "    <File>\n"
                          "      <Path>/r.fastq</Path>\n"
                          "      <Type>Fastq</Type>\n"
                          "      <FastqScoreType>Standard</FastqScoreType>\n"
                          "      <FastqAccnoType>Illumina</FastqAccnoType>\n"
                          "      <IsPairedEnd>false</IsPairedEnd>\n"
                          "      <Rescore>false</Rescore>\n"
                          "      <removeFlag>false</removeFlag>\n"
                          "    </File>\n"
                          "  </ReadFiles>\n"));
}

// The writer ends the process if a non-FASTA/FASTQ file sits in the reference list or a
// reference-sequence file sits in the read list.
TEST(ProjectFileTest, WriterRefusesMisplacedFiles) {
    Project p;
    EXPECT_EXIT(
        {
            Context ctx(p.dir, "assembly", false, false, false);
            ctx.refFiles.push_back(new InputFile("/x.sff", "/x.sff", "", "", false));
            ctx.serialize();
        },
        ExitedWithCode(255), HasSubstr("Assertion:  f->isFastaFile() || f->isFastqFile()"));
    EXPECT_EXIT(
        {
            Context ctx(p.dir, "assembly", false, false, false);
            ctx.readFiles.push_back(new InputFile("/r.fna", InputFile::FASTA_FILE, true));
            ctx.serialize();
        },
        ExitedWithCode(255), HasSubstr("Assertion:  !f->isRefSeq()"));
}

}  // namespace
