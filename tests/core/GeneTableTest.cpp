/*
 * Checks how SequenceAnnotator reads a tab-separated gene table. Each test writes table text into
 * a Project's files, built from Gene rows whose defaults form one valid line. It then calls
 * checkGoldenPathGeneFile or readGoldenPathGeneFile and compares the transcript regions that
 * annottest::describe gives for a sequence against expected strings. The cases cover both layouts
 * (with or without a leading bin column), faulty rows that warn on stderr with their line number,
 * targeted regions that filter what is stored, long rows, and every prefix of a table.
 */
#include <gtest/gtest.h>

#include "AnnotTestSupport.h"

namespace {

using annottest::Project;
typedef std::vector<std::string> Lines;

// Column values of one gene row, kept as strings so a test can put text or out-of-range numbers
// into any column; the defaults describe a forward-strand transcript with four exons, whose
// reading is traced in WORKED.
struct Gene {
    std::string accno = "NM_000001", chrom = "chr1", strand = "+";
    // Starts are 0-based and ends stay as they are: txStart 99 is reported as 100, while txEnd 200
    // stays 200.
    std::string txStart = "99", txEnd = "200", cdsStart = "109", cdsEnd = "150";
    // Once read, the four exons are 100-120, 126-180, 152-160 and 191-200; the last two start
    // after the coding end 150 and give no coding region, which is why the log counts 2 exon CDS
    // regions.
    std::string count = "4", starts = "99,125,151,190,", ends = "120,180,160,200,";
    std::string name = "GENE1";
    // One frame per exon; the list is the last column and is written only when withFrames is set.
    std::string frames = "0,1,-1,2,";
    bool withFrames = true;

    // One table line, with the leading bin column or without it.
    std::string line(bool bin) const {
        // The constant "0" and the two "cmpl" entries fill columns that no test varies.
        std::vector<std::string> cols = {accno, chrom,  strand, txStart, txEnd, cdsStart, cdsEnd,
                                         count, starts, ends,   "0",     name,  "cmpl",   "cmpl"};
        if (withFrames) cols.push_back(frames);
        // The reader is given no flag for the layout, so it must tell the two apart by itself,
        // file by file (see EachFileDecidesItsOwnLayout).
        if (bin) cols.insert(cols.begin(), "585");
        std::string text;
        join(cols, '\t', text);
        // Each row ends in a newline so that rows can be concatenated into a multi-line file.
        return text + "\n";
    }
};

// Lists the regions stored for the sequence at index seqId, in the order the sequences were given
// to annotator; the first number in each string is that index, as the chr2 expectation "1 100 200
// ..." shows.
Lines transcripts(SequenceAnnotator& a, int seqId) {
    return annottest::describe(*a.getAnnotatedSequence(seqId)->transcriptRegions);
}

// The exact text of the per-row warning, with the row's 1-based line number in the file.
std::string lineWarning(const std::string& path, int lineNo) {
    return "Warning:  Unknown line format in gene annotation file:  " + path + ", line #" + std::to_string(lineNo) +
           ".  Skipping...\n";
}

// Expected description of one default Gene on sequence 0: the transcript first, then its two
// coding parts in order.
const Lines WORKED = {
    "0 100 200 0 0 30 GENE1;;;;;",  // transcript 99-200 read 1-based
    "0 110 120 0 0 33 GENE1;;;;;",  // exon 100-120 cut to the coding start 110
    "0 126 150 0 1 33 GENE1;;;;;",  // exon 126-180 cut to the coding end 150
};

// Runs the default gene through check and read once per layout; the comment line and blank line
// before it are accepted by both, and the logged summary counts 1 gene and 2 coding parts.
TEST(GeneTableTest, BothLayoutsGiveTheWorkedExample) {
    for (bool bin : {true, false}) {
        SCOPED_TRACE(bin ? "bin column" : "no bin column");
        Project p;
        auto a = p.annotator({{"chr1", 1000}});
        const std::string path = p.file("genes.txt", "#header line\n\n" + Gene().line(bin));
        EXPECT_TRUE(a->checkGoldenPathGeneFile(path));
        EXPECT_TRUE(a->readGoldenPathGeneFile(path));
        EXPECT_EQ(transcripts(*a, 0), WORKED);
        EXPECT_EQ(p.log.str(), "  -> 1 of 1 known genes, 2 exon CDS regions.\n");
        // Neither the check nor the read leaves the table file open.
        EXPECT_FALSE(a->isFileOpen());
    }
}

// Reads a file without a bin column and then one with it into the same annotator, showing that the
// layout is not carried over from one file to the next.
TEST(GeneTableTest, EachFileDecidesItsOwnLayout) {
    Project p;
    auto a = p.annotator({{"chr1", 1000}, {"chr2", 1000}});
    Gene second;
    second.chrom = "chr2";
    const std::string noBin = p.file("a.txt", Gene().line(false));
    // An indented comment is a faulty data line, and no evidence of layout.
    const std::string bin = p.file("b.txt", "  # indented words\n" + second.line(true));
    EXPECT_TRUE(a->readGoldenPathGeneFile(noBin));
    testing::internal::CaptureStderr();
    // The faulty first line makes the read return false, yet the chr2 gene on the next line is
    // still stored, as the checks below show.
    EXPECT_FALSE(a->readGoldenPathGeneFile(bin));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), lineWarning(bin, 1));
    EXPECT_EQ(transcripts(*a, 0), WORKED);
    EXPECT_EQ(transcripts(*a, 1).size(), 3u);
    // Checking is stricter than reading: one faulty line rejects the whole file, while the same
    // gene row on its own passes.
    EXPECT_TRUE(a->checkGoldenPathGeneFile(bin) == false);
    EXPECT_TRUE(a->checkGoldenPathGeneFile(p.file("c.txt", second.line(true))));
}

// Single-row variants that read without any warning; each runs in a fresh Project so that regions
// from one case do not reach the next.
TEST(GeneTableTest, ExonAndStrandCases) {
    Gene reverse;
    reverse.strand = "-";
    Gene other;
    other.strand = "x";
    Gene noFrames;
    noFrames.withFrames = false;
    Gene outside;  // one coding exon past the coding end
    outside.count = "1";
    // Read as 161-170, wholly after the coding end 150, so only the transcript line is stored.
    outside.starts = "160";
    outside.ends = "170";
    outside.frames = "0";
    Gene bareLists;  // lists without a final comma
    // Only two exons are listed; the default's other two add nothing to WORKED anyway, so the
    // result is unchanged.
    bareLists.count = "2";
    bareLists.starts = "99,125";
    bareLists.ends = "120,180";
    bareLists.frames = "0,1";
    // In the reverse case only the fourth number of each region changes, from 0 to 1; without the
    // frame column the transcript is stored with no name and no coding parts.
    const struct {
        const char* name;
        Gene gene;
        Lines regions;
    } CASES[] = {
        {"reverse strand", reverse,
         {"0 100 200 1 0 30 GENE1;;;;;", "0 110 120 1 0 33 GENE1;;;;;", "0 126 150 1 1 33 GENE1;;;;;"}},
        {"other strand text is forward", other, WORKED},
        {"no frame column", noFrames, {"0 100 200 0 0 30 ;;;;;"}},
        {"exon outside the coding range", outside, {"0 100 200 0 0 30 GENE1;;;;;"}},
        {"lists without final comma", bareLists, WORKED},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        Project p;
        auto a = p.annotator({{"chr1", 1000}});
        testing::internal::CaptureStderr();
        EXPECT_TRUE(a->readGoldenPathGeneFile(p.file("g.txt", c.gene.line(false))));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(transcripts(*a, 0), c.regions);
    }
}

// parseExons turns the lists into (start, end) pairs, each with a frame, adding 1 to every start:
// "20" and "30" give (21, 30).
TEST(GeneTableTest, ParsesExonLists) {
    Project p;
    auto a = p.annotator({{"chr1", 10}});
    SequenceAnnotator::ExonList exons;
    EXPECT_TRUE(a->parseExons("10,20,", "15,30,", "", ',', exons));
    ASSERT_EQ(exons.size(), 2u);
    EXPECT_EQ(exons[1].first, std::make_pair(21u, 30u));
    // An empty frame list leaves each exon's frame as INTNULL rather than 0.
    EXPECT_EQ(exons[1].second, SequenceAnnotator::INTNULL);
    exons.clear();
    // Lists without a final comma parse the same way, and frames are kept as given, -1 included.
    EXPECT_TRUE(a->parseExons("10,20", "15,30", "2,-1", ',', exons));
    EXPECT_EQ(exons[0].second, 2);
    EXPECT_EQ(exons[1].second, -1);
    // Failing inputs, each with the number of exons left in the list: mismatched start and end
    // counts, empty lists and a frame list of the wrong length add none, while a bad second start
    // keeps the first exon already parsed.
    const struct {
        const char *starts, *ends, *frames;
        size_t kept;
    } FAILS[] = {
        {"10,20,", "15,", "", 0}, {"", "", "", 0}, {"10,20", "15,30", "0", 0}, {"10,x", "15,30", "", 1},
    };
    for (const auto& f : FAILS) {
        SCOPED_TRACE(std::string(f.starts) + " / " + f.ends + " / " + f.frames);
        // Cleared each time because a failed parse can leave exons behind, as the last case shows.
        exons.clear();
        EXPECT_FALSE(a->parseExons(f.starts, f.ends, f.frames, ',', exons));
        EXPECT_EQ(exons.size(), f.kept);
    }
}

// The first row lists two starts but one end, the second has four columns, the third has the empty
// transcript 201-200, the fourth has frame 3, and the fifth names a chromosome the annotator
// lacks; the first four rows warn and the fifth is passed over silently.
TEST(GeneTableTest, FaultyLinesWarnAndKeepWhatWasRead) {
    Project p;
    auto a = p.annotator({{"chr1", 1000}});
    Gene twoStartsOneEnd;
    twoStartsOneEnd.count = "2";
    twoStartsOneEnd.starts = "99,125,";
    twoStartsOneEnd.ends = "120,";
    Gene emptySpan;
    emptySpan.txStart = "200";
    Gene badFrame;
    badFrame.frames = "0,3,-1,2,";
    Gene elsewhere;
    elsewhere.chrom = "chrUnknown";
    const std::string path = p.file("g.txt", twoStartsOneEnd.line(false) + "NM_2\tchr1\t+\t1\n" +
                                                 emptySpan.line(false) + badFrame.line(false) +
                                                 elsewhere.line(false));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(a->readGoldenPathGeneFile(path));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              lineWarning(path, 1) + lineWarning(path, 2) + lineWarning(path, 3) + lineWarning(path, 4));
    // A faulty row keeps what was stored before its fault: the first row's transcript, and the
    // fourth row's transcript and first coding exon, which come before its out-of-range frame.
    EXPECT_EQ(transcripts(*a, 0), (Lines{"0 100 200 0 0 30 GENE1;;;;;", "0 100 200 0 0 30 GENE1;;;;;",
                                         "0 110 120 0 0 33 GENE1;;;;;"}));
    // With the read failing, no summary line is logged.
    EXPECT_EQ(p.log.str(), "");
}

// "%u" reads "-1" as the largest number, whose 1-based position wraps to 0.
TEST(GeneTableTest, StartsWithoutA1BasedPositionAreFaulty) {
    // Each case puts the bad value into one start column; a bad transcript or coding start stores
    // nothing, while a bad exon start keeps only the transcript line.
    const struct {
        const char* what;
        Gene gene;
        Lines regions;
    } CASES[] = {
        {"transcript start", [] { Gene g; g.txStart = "-1"; return g; }(), {}},
        {"coding start", [] { Gene g; g.cdsStart = "4294967295"; return g; }(), {}},
        {"exon start", [] { Gene g; g.starts = "99,125,151,-1,"; return g; }(), {"0 100 200 0 0 30 GENE1;;;;;"}},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        Project p;
        auto a = p.annotator({{"chr1", 1000}});
        const std::string path = p.file("g.txt", c.gene.line(false));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(a->readGoldenPathGeneFile(path));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), lineWarning(path, 1));
        EXPECT_EQ(transcripts(*a, 0), c.regions);
    }
}

// Nine rows of plain text followed by three rows with a non-numeric exon count make twelve faulty
// rows. The first ten each warn, and the eleventh triggers the summary warning and ends the read,
// so the good row after them is never stored.
TEST(GeneTableTest, EleventhBadExonCountStopsReading) {
    Project p;
    auto a = p.annotator({{"chr1", 1000}});
    Gene badCount;
    badCount.count = "many";
    std::string text;
    for (int i = 0; i < 9; ++i) text += "bad\n";
    text += badCount.line(false) + badCount.line(false) + badCount.line(false) + Gene().line(false);
    const std::string path = p.file("g.txt", text);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(a->readGoldenPathGeneFile(path));
    std::string expected;
    for (int i = 1; i <= 10; ++i) expected += lineWarning(path, i);
    expected += "Warning:  Gene annotation file contains many lines with unknown formatting.\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
    EXPECT_TRUE(transcripts(*a, 0).empty());
}

// Targets restrict what is stored. The default gene's transcript 100-200 holds the target 115-118,
// so it is kept along with its coding part 110-120 only. The gene at 500-600 and the one on chr2,
// which has no target, are dropped, and the log still counts all 3 genes read.
TEST(GeneTableTest, TargetsFilterTranscriptsAndCodingParts) {
    Project p;
    p.ctx.targetedRegionFile = "targets";
    auto a = p.annotator({{"chr1", 1000}, {"chr2", 1000}});
    // Here the option is given the region text itself rather than a file name.
    a->readTargetedRegionsOption("chr1:115-118");
    Gene away;
    away.txStart = "499";
    away.txEnd = "600";
    away.cdsStart = "499";
    away.cdsEnd = "600";
    away.count = "1";
    away.starts = "499";
    away.ends = "600";
    away.frames = "0";
    Gene onChr2;
    onChr2.chrom = "chr2";
    EXPECT_TRUE(a->readGoldenPathGeneFile(p.file("g.txt", Gene().line(false) + away.line(false) + onChr2.line(false))));
    EXPECT_EQ(transcripts(*a, 0), (Lines{"0 100 200 0 0 30 GENE1;;;;;", "0 110 120 0 0 33 GENE1;;;;;"}));
    EXPECT_TRUE(transcripts(*a, 1).empty());
    // Looked for anywhere in the log rather than matched against all of it.
    EXPECT_NE(p.log.str().find("  -> 1 of 3 known genes, 1 exon CDS regions.\n"), std::string::npos);
}

// Both genes lie at 100-200, one on chr1 and one on chr2. chr2's target 190-200 overlaps its
// transcript but neither of its coding parts (110-120, 126-150), while 110-120 does overlap chr1's
// target 115-118. The chr2 coding parts must therefore be judged against chr2's targets only.
TEST(GeneTableTest, CodingPartTargetCacheKeepsToItsReference) {
    Project p;
    p.ctx.targetedRegionFile = "targets";
    auto a = p.annotator({{"chr1", 1000}, {"chr2", 1000}});
    // Here the option names a file of targets, one region per line.
    a->readTargetedRegionsOption(p.file("targets.txt", "chr1:115-118\nchr2:190-200\n"));
    Gene onChr2;
    onChr2.chrom = "chr2";
    // The chr2 transcript touches its target; its coding parts, at the
    // positions of chr1's target, do not.
    EXPECT_TRUE(a->readGoldenPathGeneFile(p.file("g.txt", Gene().line(false) + onChr2.line(false))));
    EXPECT_EQ(transcripts(*a, 0), (Lines{"0 100 200 0 0 30 GENE1;;;;;", "0 110 120 0 0 33 GENE1;;;;;"}));
    EXPECT_EQ(transcripts(*a, 1), Lines{"1 100 200 0 0 30 GENE1;;;;;"});
}

// In cDNA mode with a genome reference, reading the table also looks for refLink.txt in the
// project directory; without that file the read still succeeds, with a warning that descriptions
// are unavailable.
TEST(GeneTableTest, DescriptionsInCdnaMappingOfAGenome) {
    Project p;
    p.ctx.cDNAMode = true;
    p.ctx.referenceMode = ContextOptions::REFERENCE_GENOME;
    // The sequence is named CHR1 while the table says chr1, yet the transcript is still stored on
    // it in this mode.
    auto a = p.annotator({{"CHR1", 1000}});
    const std::string path = p.file("genes.txt", Gene().line(true));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(a->readGoldenPathGeneFile(path));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: Could not open " + p.tmp.path() + "/refLink.txt: No such file or directory\n"
              "Gene descriptions will be unavailable\n");

    // The refLink row ties the accession NM_000001 to product P1, and productName.txt gives P1's
    // text; the stored description is that text without its "isoform 2" ending.
    p.file("refLink.txt", "GENE1\tkinase one\tNM_000001\tNP_1\t11\tP1\n");
    p.file("productName.txt", "P1\tkinase alpha isoform 2\n");
    auto b = p.annotator({{"CHR1", 1000}});
    EXPECT_TRUE(b->readGoldenPathGeneFile(path));
    EXPECT_EQ(transcripts(*b, 0).at(0), "0 100 200 0 0 30 GENE1;;;kinase alpha ;;");
}

// A 40000-character column in each of two rows must be read whole: no warning is given, and both
// genes yield their three regions, six in all.
TEST(GeneTableTest, LongLinesStayWhole) {
    Project p;
    auto a = p.annotator({{"chr1", 1000}});
    std::string line = Gene().line(false);
    // A long optional column before the frames column.
    const std::string marker = "\tcmpl\tcmpl\t";
    // Inserted just after the tab, so the first "cmpl" column becomes the long text followed by
    // "cmpl".
    line.insert(line.find(marker) + 1, std::string(40000, 'x'));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(a->readGoldenPathGeneFile(p.file("g.txt", line + line)));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(transcripts(*a, 0).size(), 6u);
}

// The checks look only at a file's opening lines. A bad row after 1001 good ones goes unseen, and
// a bad second row fails the check. An eight-column reference-link row passes only its own check,
// and fails it with text in the sixth column. An empty file passes both checks.
TEST(GeneTableTest, SniffsTablesByTheirFirstLines) {
    Project p;
    auto a = p.annotator({{"chr1", 1000}});
    std::string many;
    for (int i = 0; i < 1001; ++i) many += Gene().line(false);
    const std::string refLinkLine = "GENE1\tkinase\tNM_1\tNP_1\t1\t2\t3\t4\n";
    const struct {
        const char* name;
        std::string text;
        bool gene, refLink;
    } CASES[] = {
        {"gene table", Gene().line(true), true, false},
        {"good first thousand lines", many + "bad\n", true, false},
        {"bad line early", Gene().line(false) + "bad\n", false, false},
        {"reference-link table", refLinkLine, false, true},
        {"reference-link table, text in a number column", "G\tk\tNM_1\tNP_1\t1\tx\t3\t4\n", false, false},
        {"empty file", "", true, true},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        const std::string path = p.file("t.txt", c.text);
        EXPECT_EQ(a->checkGoldenPathGeneFile(path), c.gene);
        EXPECT_EQ(a->checkGoldenPathRefLinkFile(path), c.refLink);
        EXPECT_FALSE(a->isFileOpen());
    }
    // A missing file fails both checks and the read.
    EXPECT_FALSE(a->checkGoldenPathGeneFile(p.tmp.file("missing")));
    EXPECT_FALSE(a->checkGoldenPathRefLinkFile(p.tmp.file("missing")));
    EXPECT_FALSE(a->readGoldenPathGeneFile(p.tmp.file("missing")));
}

// Reads every prefix of a two-row table, from empty to whole, including cuts inside a row;
// whatever the outcome, the file must be closed afterwards, and no more than the six regions of
// the two genes may be stored.
TEST(GeneTableTest, EveryCutOfATableReadsSafely) {
    Project p;
    Gene second;
    second.strand = "-";
    const std::string text = Gene().line(true) + second.line(true);
    for (size_t n = 0; n <= text.size(); ++n) {
        auto a = p.annotator({{"chr1", 1000}});
        testing::internal::CaptureStderr();
        // The result and the warnings vary with the cut, so neither is checked.
        a->readGoldenPathGeneFile(p.file("cut.txt", text.substr(0, n)));
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(a->isFileOpen());
        EXPECT_LE(transcripts(*a, 0).size(), 6u);
    }
}

}  // namespace
