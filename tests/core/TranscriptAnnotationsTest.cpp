/*
 * Tests reading of a reference-link table and a product-name table into per-accession transcript
 * and product records. It also covers the reader's per-accession lookups and fallbacks, the
 * warnings printed when either table is missing, and the attaching of transcript regions to
 * annotated sequences. Project gives each test a temporary directory, its context and a small
 * annotator.
 */
#include "TranscriptAnnotations.h"

#include <gtest/gtest.h>

#include "AnnotTestSupport.h"
#include "InputFileStream.h"

namespace {

using annottest::Project;

// Reference-link columns: gene symbol, product text, mRNA accession, then
// three more, the product id last.
const char* REF_LINK =
    "#symbol\tproduct\tmrna\tprot\tgeneId\tprodId\n"
    "GENE1\tkinase one\tNM_000001\tNP_1\t11\tP1\n"
    "GENE1X\tsecond copy\tNM_000001\tNP_1\t11\tP9\n"
    "RNA1\tnoncoding\tNR_000003\t\t13\tP3\n"
    "NM_SYM\tsymbol named NM_\tXR_000004\t\t14\tP4\n"
    "\tno gene\tNM_000005\t\t15\tP5\n"
    "GENE6\tsix\tNM_000006\t\t16\tP6\n"
    "GENE7\tshort line\tNM_000007\n"
    "GENE8\tno product\tNM_000008\t\t18\tP404\n";

// P1 appears twice, and the first P6 line has no name column.
const char* PRODUCT_NAME =
    "#id\tname\n"
    "P1\tkinase alpha, isoform 2 precursor\n"
    "P1\tlater line\n"
    "P6\n"
    "P6\tsix protein transcript variant 3\n"
    "P7\tseven\n";

// The NR_000003 line and the line with an empty symbol produce no entry, while the XR_ accession
// and the short NM_000007 line do. For the duplicated NM_000001 the first line wins.
TEST(TranscriptAnnotationsTest, ParsersKeepTheFirstLineOfAKey) {
    Project p;
    InputFileStream refLink, prodName;
    refLink.open(p.file("refLink.txt", REF_LINK));
    prodName.open(p.file("productName.txt", PRODUCT_NAME));
    std::map<std::string, TranscriptInfo> tx;
    std::map<std::string, ProdInfo> prod;
    RefLinkParser(&refLink).parse(tx);
    ProdNameParser(&prodName).parse(prod);

    std::vector<std::string> keys;
    for (const auto& e : tx) keys.push_back(e.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"NM_000001", "NM_000006", "NM_000007", "NM_000008", "XR_000004"}));
    const TranscriptInfo& one = tx["NM_000001"];
    EXPECT_EQ(one.geneId, "GENE1");
    EXPECT_EQ(one.geneName, "GENE1");
    EXPECT_EQ(one.txDescription, "kinase one");
    EXPECT_EQ(one.prodId, "P1");
    EXPECT_EQ(tx["NM_000007"].prodId, "");

    ASSERT_EQ(prod.size(), 3u);
    // Stored descriptions are cut short: "kinase alpha, isoform 2 precursor" becomes "kinase
    // alpha, ".
    EXPECT_EQ(prod["P1"].description, "kinase alpha, ");
    // The nameless first P6 line does not claim the key, so the next P6 line supplies it.
    EXPECT_EQ(prod["P6"].description, "six protein ");
    EXPECT_EQ(prod["P7"].description, "seven");
}

TEST(TranscriptAnnotationsTest, ReaderAnswersPerAccession) {
    Project p;
    const std::string path = p.file("refLink.txt", REF_LINK);
    p.file("productName.txt", PRODUCT_NAME);
    // The reader is given only the refLink path and finds productName.txt in the same directory,
    // as the warning path below shows.
    TranscriptAnnotationsReader reader(path, &p.ctx);
    std::vector<std::string> accnos;
    for (std::string a = reader.nextAccno(); !a.empty(); a = reader.nextAccno()) accnos.push_back(a);
    EXPECT_EQ(accnos.size(), 5u);
    // After the last accession, nextAccno keeps returning an empty string.
    EXPECT_EQ(reader.nextAccno(), "");

    EXPECT_EQ(reader.getGeneName("NM_000001"), "GENE1");
    EXPECT_EQ(reader.getGeneId("NM_000001"), "GENE1");
    EXPECT_EQ(reader.getTxDescription("NM_000001"), "kinase one");
    EXPECT_EQ(reader.getGeneDescription("NM_000001"), "kinase alpha, ");
    // P404 has no product line, so its description is empty while its transcript text remains.
    EXPECT_EQ(reader.getGeneDescription("NM_000008"), "");
    EXPECT_EQ(reader.getTxDescription("NM_000008"), "no product");
    // For an unknown accession, the name and id fall back to the accession itself and both
    // descriptions are empty.
    EXPECT_EQ(reader.getGeneName("NM_999"), "NM_999");
    EXPECT_EQ(reader.getGeneId("NM_999"), "NM_999");
    EXPECT_EQ(reader.getTxDescription("NM_999"), "");
    EXPECT_EQ(reader.getGeneDescription("NM_999"), "");
}

TEST(TranscriptAnnotationsTest, MissingTablesWarn) {
    Project p;
    // The none directory does not exist, so opening the table fails.
    const std::string missing = p.tmp.file("none/refLink.txt");
    testing::internal::CaptureStderr();
    TranscriptAnnotationsReader none(missing, &p.ctx);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: Could not open " + missing + ": No such file or directory\n"
              "Annotation data will be unavailable\n");
    EXPECT_EQ(none.nextAccno(), "");

    const std::string path = p.file("refLink.txt", REF_LINK);
    testing::internal::CaptureStderr();
    TranscriptAnnotationsReader noProducts(path, &p.ctx);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: Could not open " + p.tmp.path() + "/productName.txt: No such file or directory\n"
              "Gene descriptions will be unavailable\n");
    // Without the product table, transcript descriptions still come from refLink and only gene
    // descriptions are empty.
    EXPECT_EQ(noProducts.getTxDescription("NM_000006"), "six");
    EXPECT_EQ(noProducts.getGeneDescription("NM_000006"), "");
}

TEST(TranscriptAnnotationsTest, ReferencesGetMrnaRegions) {
    Project p;
    const std::string path = p.file("refLink.txt", REF_LINK);
    p.file("productName.txt", PRODUCT_NAME);
    // The lowercase "nm_000006" still gets GENE6's region, while chr1, which has no refLink line,
    // gets none.
    auto a = p.annotator({{"NM_000001", 2000}, {"chr1", 500}, {"nm_000006", 300}});
    a->readTranscriptAnnotationsData(path);
    EXPECT_EQ(annottest::describe(*a->getAnnotatedSequence(0)->transcriptRegions),
              std::vector<std::string>{"0 1 2000 0 0 36 GENE1;GENE1;kinase one;kinase alpha;;"});
    EXPECT_TRUE(a->getAnnotatedSequence(1)->transcriptRegions->empty());
    EXPECT_EQ(annottest::describe(*a->getAnnotatedSequence(2)->transcriptRegions),
              std::vector<std::string>{"2 1 300 0 0 36 GENE6;GENE6;six;six protein ;;"});
    EXPECT_EQ(a->getGene(0).txDescription, "kinase one");
}

}  // namespace
