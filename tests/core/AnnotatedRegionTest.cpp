/*
 * Tests AnnotatedRegion and AnnotRegionList. Construction keeps each annotation field up to its
 * first separator and joins the kept fields with ';'. Variation alleles are rewritten when the
 * strand is 1. Bad positions, strands, frames and types hit assertions. Intervals are classified
 * against each other and intersected. setupList sorts a list and sets each region's windowStart,
 * which the overlap queries then use. region() heap-allocates gene regions, and OwnedList deletes
 * the regions it holds when a test ends.
 */
#include "AnnotatedRegion.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

typedef AnnotatedRegion::Interval I;
// Marker returned as both ends of an intersection when two intervals share nothing.
const unsigned NUL = (unsigned)AnnotatedRegion::INTNULL;

// Caller owns the returned region; all fields are blank and seqId, strand and frame are 0.
AnnotatedRegion* region(unsigned s, unsigned e, unsigned char type = AnnotatedRegion::GENE_REGION) {
    return new AnnotatedRegion(0, s, e, 0, 0, type, "", "", "", "", "", "");
}

// Owns the regions of a list for the length of a test.
struct OwnedList : AnnotRegionList {
    // The list holds raw pointers, so the regions are deleted here and not by the base list.
    ~OwnedList() {
        for (AnnotatedRegion* r : *this) delete r;
    }
};

std::vector<std::string> spans(const std::vector<AnnotatedRegion*>& regions) {
    std::vector<std::string> out;
    for (const AnnotatedRegion* r : regions) out.push_back(std::to_string(r->start) + "-" + std::to_string(r->end));
    return out;
}

// A field is cut at its first ';', ',' or ':', so ":leading" keeps nothing. The stored annotation
// is that text followed by five ';', one between each of the six fields.
TEST(AnnotatedRegionTest, FieldsAreCutAtTheFirstSeparator) {
    const struct {
        const char* field;
        const char* kept;
    } CASES[] = {
        {"BRCA;more text", "BRCA"}, {":leading", ""}, {"plain name", "plain name"},
        {"a,b", "a"},               {"x:y;z", "x"},   {"", ""},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.field);
        AnnotatedRegion r(3, 1, 5, 0, 0, AnnotatedRegion::GENE_REGION, c.field, "", "", "", "", "");
        EXPECT_EQ(r.annotation, std::string(c.kept) + ";;;;;");
        EXPECT_EQ(r.getGeneAnnotation(AnnotatedRegion::GENE_NAME), c.kept);
    }
}

// Every field is empty, so only the five separators are stored, and windowStart is 0 because
// setupList has not run.
TEST(AnnotatedRegionTest, TargetAnnotationIsFiveSeparators) {
    AnnotatedRegion r(0, 100, 200, 0, 0, AnnotatedRegion::TARGET_REGION, "", "", "", "", "", "");
    EXPECT_EQ(r.annotation, ";;;;;");
    EXPECT_EQ(r.windowStart, 0);
    for (int n = 0; n <= 5; ++n) EXPECT_EQ(r.getGeneAnnotation((AnnotatedRegion::GeneAnnotation)n), "");
}

TEST(AnnotatedRegionTest, MrnaFieldsAnswerByName) {
    AnnotatedRegion r(0, 1, 2000, 0, 0, AnnotatedRegion::MRNA_REGION, "GENE1", "ID1", "a product", "a gene", "", "");
    EXPECT_EQ(r.getGeneAnnotation(AnnotatedRegion::GENE_NAME), "GENE1");
    EXPECT_EQ(r.getGeneAnnotation(AnnotatedRegion::GENE_ID), "ID1");
    EXPECT_EQ(r.getGeneAnnotation(AnnotatedRegion::TX_DESCRIPTION), "a product");
    EXPECT_EQ(r.getGeneAnnotation(AnnotatedRegion::GENE_DESCRIPTION), "a gene");
    EXPECT_EQ(r.getGeneAnnotation(AnnotatedRegion::EXTRA_FIELD_5), "");
}

// On strand 1 the single-base alleles become their pairs (A↔T, C↔G) in their original order, while
// "-/AT" is stored unchanged; strand 0 keeps the alleles. Text after ';' in the allele field is
// dropped. Only three fields are stored, so the fourth field reads back empty.
TEST(AnnotatedRegionTest, VariationAllelesFollowTheStrand) {
    const struct {
        unsigned char strand;
        const char* alleles;
        const char* stored;
    } CASES[] = {
        {1, "A/G", "T/C"}, {1, "A/C/G", "T/G/C"}, {0, "A/C/G", "A/C/G"}, {1, "A/G;junk", "T/C"}, {1, "-/AT", "-/AT"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.alleles);
        AnnotatedRegion r(0, 5, 5, c.strand, 0, AnnotatedRegion::VARIATION_REGION, "rs1", "A", c.alleles, "x", "y",
                          "z");
        EXPECT_EQ(r.annotation, std::string("rs1;A;") + c.stored);
        EXPECT_EQ(r.getGeneAnnotation(AnnotatedRegion::GENE_DESCRIPTION), "");
    }
}

// Each call breaks one constructor check: start after end, strand 2, frame 3, or type 7.
TEST(AnnotatedRegionDeathTest, InvariantsAreInternalErrors) {
    EXPECT_DEATH(region(9, 8), "start <= end");
    EXPECT_DEATH(new AnnotatedRegion(0, 1, 2, 2, 0, 30, "", "", "", "", "", ""), "strand <= 1");
    EXPECT_DEATH(new AnnotatedRegion(0, 1, 2, 0, 3, 30, "", "", "", "", "", ""), "frame <= 2");
    EXPECT_DEATH(region(1, 2, 7), "isKnownType");
}

// compare gives where x lies against y. Sharing a start counts as inside when x is shorter and as
// contains when x is longer. Touching at one point, such as 4-5 against 5-20, overlaps the start
// with intersection 5-5. Disjoint intervals intersect to the NUL pair.
TEST(AnnotatedRegionTest, CompareAndIntersect) {
    const struct {
        I x, y;
        int rel;
        I common;
    } CASES[] = {
        {{5, 10}, {5, 10}, AnnotatedRegion::REL_SAME, {5, 10}},
        {{1, 4}, {5, 20}, AnnotatedRegion::REL_BEFORE, {NUL, NUL}},
        {{21, 30}, {5, 20}, AnnotatedRegion::REL_AFTER, {NUL, NUL}},
        {{1, 10}, {5, 20}, AnnotatedRegion::REL_OVERLAPS_START, {5, 10}},
        {{8, 30}, {5, 20}, AnnotatedRegion::REL_OVERLAPS_END, {8, 20}},
        {{6, 9}, {5, 20}, AnnotatedRegion::REL_INSIDE, {6, 9}},
        {{5, 9}, {5, 20}, AnnotatedRegion::REL_INSIDE, {5, 9}},
        {{1, 30}, {5, 20}, AnnotatedRegion::REL_CONTAINS, {5, 20}},
        {{5, 30}, {5, 20}, AnnotatedRegion::REL_CONTAINS, {5, 20}},
        {{4, 5}, {5, 20}, AnnotatedRegion::REL_OVERLAPS_START, {5, 5}},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(std::to_string(c.x.first) + "-" + std::to_string(c.x.second));
        EXPECT_EQ(AnnotatedRegion::compare(c.x, c.y), c.rel);
        EXPECT_EQ(AnnotatedRegion::getIntersection(c.x, c.y), c.common);
    }
}

// setupList sorts by start, then by end. windowStart is the index where an overlap scan begins.
// For 50-60 it is 1: 1-10 ends before 50, while 2-100 still reaches it. Every other region is
// still reached by 1-10, so it gets 0.
TEST(AnnotRegionListTest, SetupSortsAndBoundsTheScan) {
    OwnedList empty;
    empty.setupList();
    EXPECT_TRUE(empty.empty());
    std::vector<AnnotatedRegion*> found;
    empty.getOverlappingRegions(0, 1, 100, found);
    EXPECT_TRUE(found.empty());

    OwnedList one;
    one.push_back(region(5, 8));
    one.setupList();
    EXPECT_EQ(one[0]->windowStart, 0);

    OwnedList list;
    for (I span : {I(50, 60), I(3, 4), I(2, 100), I(5, 8), I(1, 10), I(5, 6)})
        list.push_back(region(span.first, span.second));
    list.setupList();
    std::vector<AnnotatedRegion*> all(list.begin(), list.end());
    EXPECT_EQ(spans(all), (std::vector<std::string>{"1-10", "2-100", "3-4", "5-6", "5-8", "50-60"}));
    std::vector<int> windows;
    for (const AnnotatedRegion* r : list) windows.push_back(r->windowStart);
    EXPECT_EQ(windows, (std::vector<int>{0, 0, 0, 0, 0, 1}));
}

// Ends are inclusive: query 10-10 finds 1-10 and query 4-4 finds 3-4. Results come in sorted list
// order, and firstOverlappingRegion returns the first of them.
TEST(AnnotRegionListTest, OverlapQueries) {
    OwnedList list;
    for (I span : {I(1, 10), I(2, 100), I(3, 4), I(50, 60)}) list.push_back(region(span.first, span.second));
    list.setupList();
    EXPECT_EQ(list[3]->windowStart, 1);
    const struct {
        unsigned qs, qe;
        std::vector<std::string> found;
    } CASES[] = {
        {55, 55, {"2-100", "50-60"}},
        {11, 49, {"2-100"}},
        {101, 200, {}},
        {10, 10, {"1-10", "2-100"}},
        {4, 4, {"1-10", "2-100", "3-4"}},
        {1, 1000, {"1-10", "2-100", "3-4", "50-60"}},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(std::to_string(c.qs) + "-" + std::to_string(c.qe));
        std::vector<AnnotatedRegion*> found;
        list.getOverlappingRegions(0, c.qs, c.qe, found);
        EXPECT_EQ(spans(found), c.found);
        AnnotatedRegion* first = list.firstOverlappingRegion(0, c.qs, c.qe);
        EXPECT_EQ(first, found.empty() ? nullptr : found[0]);
    }

    // A single region that starts at 100 is missed by a query ending at 99 and found by one
    // starting at its last position, 200.
    OwnedList later;
    later.push_back(region(100, 200));
    later.setupList();
    std::vector<AnnotatedRegion*> found;
    later.getOverlappingRegions(0, 1, 99, found);
    EXPECT_TRUE(found.empty());
    later.getOverlappingRegions(0, 200, 300, found);
    EXPECT_EQ(spans(found), std::vector<std::string>{"100-200"});
}

}  // namespace
