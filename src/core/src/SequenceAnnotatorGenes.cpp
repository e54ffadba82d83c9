/*
 * Reads tab-separated gene tables into the annotator's transcript region lists, and checks gene
 * and reference-link tables before they are used. A gene table's column layout is fixed once per
 * file. startGeneTable assumes a leading bin column, and checkGoldenPathGeneFileLine drops it if
 * the first data line's first column holds a letter, so startGeneTable must run before each file.
 * Each well-formed gene line on a known reference yields one gene region plus one coding region
 * per coding exon, clipped to the coding range, with starts raised by one. Faulty lines are
 * reported and skipped.
 */
#include <cctype>
#include <climits>
#include <cstdio>
#include <map>

#include "AnnotationLines.h"
#include "Context.h"
#include "InputFileStream.h"
#include "PathNames.h"
#include "SequenceAnnotator.h"
#include "TranscriptAnnotations.h"
#include "stringbuffer.h"

// With a bin column every index moves one to the right, e.g. the coding start sits in column 6
// rather than 5; columns 10, 12 and 13 of the unshifted layout are never read.
SequenceAnnotator::GeneColumns::GeneColumns(bool binColumn) {
    const int shift = binColumn ? 1 : 0;
    accnoIndex = 0 + shift;
    chrNameIndex = 1 + shift;
    strandIndex = 2 + shift;
    txStartIndex = 3 + shift;
    txEndIndex = 4 + shift;
    cdsStartIndex = 5 + shift;
    cdsEndIndex = 6 + shift;
    exonCountIndex = 7 + shift;
    exonStartsIndex = 8 + shift;
    exonEndsIndex = 9 + shift;
    geneNameIndex = 11 + shift;
    exonFramesIndex = 14 + shift;
}

// Resets to the bin-column layout and reopens the decision, so the next table's first data line
// chooses its own layout.
void SequenceAnnotator::startGeneTable() {
    geneColumns = GeneColumns(true);
    geneLayoutDecided = false;
}

bool SequenceAnnotator::checkGoldenPathGeneFileLine(const std::vector<std::string>& cols, unsigned& cdsStart,
                                                    unsigned& cdsEnd, unsigned& txStart, unsigned& txEnd) {
    // A table has a leading bin column unless its accessions come first;
    // the first data line tells which. An indented "#" line is no evidence.
    if (!geneLayoutDecided && !cols.empty() && cols[0].compare(0, 1, "#") != 0) {
        geneLayoutDecided = true;
        // Any letter anywhere in the first column means there is no bin column; an all-digit first
        // column keeps the default layout.
        for (char c : cols[0])
            if (isalpha((unsigned char)c)) {
                geneColumns = GeneColumns(false);
                break;
            }
    }
    const GeneColumns& c = geneColumns;
    // Only columns through the coding end are required here, and the caller checks the later
    // columns; any of the four numbers failing to parse rejects the line.
    if ((int)cols.size() < c.cdsEndIndex + 1) return false;
    return annotlines::parseUnsigned(cols[c.cdsStartIndex].c_str(), cdsStart) &&
           annotlines::parseUnsigned(cols[c.cdsEndIndex].c_str(), cdsEnd) &&
           annotlines::parseUnsigned(cols[c.txStartIndex].c_str(), txStart) &&
           annotlines::parseUnsigned(cols[c.txEndIndex].c_str(), txEnd);
}

namespace {

// Reads the data lines of the open file in turn, split at tabs; lineNo
// counts every line read.
class TableLines {
public:
    explicit TableLines(FILE* file) : file(file), buffer(128) {}
    bool next() {
        while (buffer.getline(file)) {
            ++lineNo;
            char* line = buffer.getText();
            // Lines that trimSpaces rejects are skipped but still counted in lineNo.
            if (!annotlines::trimSpaces(&line)) continue;
            cols.clear();
            split(line, '\t', cols);
            return true;
        }
        return false;
    }
    std::vector<std::string> cols;
    int lineNo = 0;

private:
    FILE* file;
    stringbuffer buffer;
};

}  // namespace

bool SequenceAnnotator::checkGoldenPathGeneFile(const std::string& path) {
    startGeneTable();
    if (!openFile(path)) return false;
    TableLines lines(file);
    bool ok = true;
    while (lines.next()) {
        unsigned cdsStart, cdsEnd, txStart, txEnd;
        if (!checkGoldenPathGeneFileLine(lines.cols, cdsStart, cdsEnd, txStart, txEnd)) {
            ok = false;
            break;
        }
        if (lines.lineNo >= 1001) break;
    }
    closeFile();
    return ok;
}

bool SequenceAnnotator::checkGoldenPathRefLinkFile(const std::string& path) {
    if (!openFile(path)) return false;
    TableLines lines(file);
    bool ok = true;
    while (lines.next()) {
        unsigned value;
        bool pass = lines.cols.size() == 8;
        for (int i = 4; pass && i < 8; ++i) pass = annotlines::parseUnsigned(lines.cols[i].c_str(), value);
        if (!pass) {
            ok = false;
            break;
        }
        if (lines.lineNo >= 1001) break;
    }
    closeFile();
    return ok;
}

// Appends to exons without clearing it, and may already have appended some exons when it fails.
// Starts "100,300", ends "200,400" and frames "0,2" give 101..200 with frame 0 and 301..400 with
// frame 2; without frames each frame is INTNULL.
bool SequenceAnnotator::parseExons(const std::string& starts, const std::string& ends, const std::string& frames,
                                   char separator, ExonList& exons) {
    std::vector<std::string> s, e, f;
    split(starts.c_str(), separator, s);
    split(ends.c_str(), separator, e);
    if (!frames.empty()) split(frames.c_str(), separator, f);
    if (s.empty() || e.size() != s.size() || (!frames.empty() && f.size() != s.size())) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned start, end;
        int frame = INTNULL;
        // UINT_MAX is refused because adding one would wrap to 0.
        if (!annotlines::parseUnsigned(s[i].c_str(), start) || !annotlines::parseUnsigned(e[i].c_str(), end) ||
            start == UINT_MAX)
            return false;
        if (!frames.empty() && sscanf(f[i].c_str(), "%d", &frame) != 1) return false;
        exons.emplace_back(std::make_pair(start + 1, end), frame);
    }
    return true;
}

namespace {

// Gene descriptions come from the reference-link and product-name tables
// beside the gene table.
void readGeneDescriptions(const std::string& path, std::map<std::string, TranscriptInfo>& transcripts,
                          std::map<std::string, ProdInfo>& products) {
    const std::string dir = pathDirectory(path);
    InputFileStream refLink, prodName;
    // If opening refLink.txt throws, productName.txt is not tried; each table is parsed only if
    // its stream is open, so a missing table just leaves its map empty.
    try {
        refLink.open(dir + "/refLink.txt");
        prodName.open(dir + "/productName.txt");
    } catch (const std::ios_base::failure& e) {
        warn("Warning: %s\nGene descriptions will be unavailable\n", annotlines::failureMessage(e).c_str());
    }
    if (refLink.stream.is_open()) RefLinkParser(&refLink).parse(transcripts);
    if (prodName.stream.is_open()) ProdNameParser(&prodName).parse(products);
}

}  // namespace

// Returns false when the file cannot be opened or any line was faulty; regions from good lines are
// kept either way.
bool SequenceAnnotator::readGoldenPathGeneFile(const std::string& path) {
    startGeneTable();
    if (!openFile(path)) return false;

    std::map<std::string, TranscriptInfo> transcripts;
    std::map<std::string, ProdInfo> products;
    // Outside cDNA mapping against a reference genome, every gene region gets an empty
    // description.
    const bool descriptions = cDNAMapping() && context->referenceMode == ContextOptions::REFERENCE_GENOME;
    if (descriptions) readGeneDescriptions(path, transcripts, products);

    const bool targets = targetsInForce();
    // Each cache remembers its own reference: a shared one would let the
    // coding-part cache answer for the previous reference's target.
    int txCacheSeqId = INTNULL, cdsCacheSeqId = INTNULL;
    unsigned txCacheStart = (unsigned)INTNULL, txCacheEnd = (unsigned)INTNULL;
    unsigned cdsCacheStart = (unsigned)INTNULL, cdsCacheEnd = (unsigned)INTNULL;

    annotlines::FaultyLines faulty(
        "Warning:  Unknown line format in gene annotation file:  %s, line #%d.  Skipping...\n",
        "Warning:  Gene annotation file contains many lines with unknown formatting.\n");
    // wellFormed counts lines passing the column check, including lines on unknown references,
    // which are dropped without a report.
    int wellFormed = 0, genes = 0, cdsParts = 0;
    TableLines lines(file);
    ExonList exons;
    while (lines.next()) {
        const std::vector<std::string>& cols = lines.cols;
        unsigned cdsStart, cdsEnd, txStart, txEnd;
        if (!checkGoldenPathGeneFileLine(cols, cdsStart, cdsEnd, txStart, txEnd)) {
            faulty.report(path, lines.lineNo);
            continue;
        }
        const GeneColumns& c = geneColumns;
        ++wellFormed;
        const int seqId = findSeqId(cols[c.chrNameIndex], false);
        if (seqId == INTNULL) continue;
        // The largest start has no 1-based position ("-1" reads as it too).
        if (txStart == UINT_MAX || cdsStart == UINT_MAX) {
            faulty.report(path, lines.lineNo);
            continue;
        }
        // txStart 1000 and txEnd 2000 become the span 1001..2000.
        ++txStart;
        ++cdsStart;
        // A line failing the target test is skipped before its span is checked, so it is never
        // reported.
        if (targets && !isInTargetedRegion(seqId, txStart, txEnd, txCacheSeqId, txCacheStart, txCacheEnd)) continue;
        // An empty transcript span cannot be a region.
        if (txStart > txEnd) {
            faulty.report(path, lines.lineNo);
            continue;
        }
        const unsigned char strand = cols[c.strandIndex] == "-" ? 1 : 0;
        int exonCount;
        // The read stops only if this report is exactly the eleventh fault; faults reported
        // elsewhere never stop it.
        if ((int)cols.size() <= c.exonCountIndex || !str2int(cols[c.exonCountIndex], exonCount)) {
            faulty.report(path, lines.lineNo);
            if (faulty.count() == 11) break;
            continue;
        }
        // Gene names are taken only when the frames column exists: 15 columns, or 16 with a bin
        // column.
        const bool hasFrames = (int)cols.size() > c.exonFramesIndex;
        const std::string geneName = hasFrames ? cols[c.geneNameIndex] : std::string();
        std::string description;
        // The accession leads to a transcript, its product id to a product description; any
        // missing link leaves the description empty.
        if (descriptions) {
            auto tx = transcripts.find(cols[c.accnoIndex]);
            if (tx != transcripts.end()) {
                auto product = products.find(tx->second.prodId);
                if (product != products.end()) description = product->second.description;
            }
        }
        // The gene region is added before the exons are checked, so it stays even if the exon
        // columns are faulty.
        AnnotRegionList* list = getAnnotatedSequence(seqId)->transcriptRegions;
        list->push_back(new AnnotatedRegion(seqId, txStart, txEnd, strand, 0, AnnotatedRegion::GENE_REGION,
                                            geneName, "", "", description, "", ""));
        ++genes;

        exons.clear();
        // The exon lists must parse and match the declared count; exonCount 3 with two starts
        // reports the line and adds no coding parts.
        if ((int)cols.size() <= c.exonEndsIndex ||
            !parseExons(cols[c.exonStartsIndex], cols[c.exonEndsIndex], hasFrames ? cols[c.exonFramesIndex] : "",
                        ',', exons) ||
            (int)exons.size() != exonCount) {
            faulty.report(path, lines.lineNo);
            continue;
        }
        for (const auto& exon : exons) {
            const int frame = exon.second;
            // Exons with a negative frame add no coding part and are not reported.
            if (frame < 0) continue;
            // Empty exon or coding ranges and frames above 2 cannot make a
            // coding part.
            if (frame > 2 || exon.first.first > exon.first.second || cdsStart > cdsEnd) {
                faulty.report(path, lines.lineNo);
                continue;
            }
            const AnnotatedRegion::Interval cds(cdsStart, cdsEnd);
            // Only exons that overlap the coding range count, clipped to it: exon 101..200 with
            // coding range 151..300 gives the part 151..200.
            const int rel = AnnotatedRegion::compare(exon.first, cds);
            if (rel == AnnotatedRegion::REL_BEFORE || rel == AnnotatedRegion::REL_AFTER) continue;
            const AnnotatedRegion::Interval part = AnnotatedRegion::getIntersection(exon.first, cds);
            if (targets &&
                !isInTargetedRegion(seqId, part.first, part.second, cdsCacheSeqId, cdsCacheStart, cdsCacheEnd))
                continue;
            list->push_back(new AnnotatedRegion(seqId, part.first, part.second, strand, (unsigned char)frame,
                                                AnnotatedRegion::CDS_REGION, geneName, "", "", "", "", ""));
            ++cdsParts;
        }
    }
    closeFile();
    // Lists are prepared once after all lines, even when faulty lines were met.
    setupLists(&AnnotatedSeq::transcriptRegions);
    if (faulty.count() == 0)
        logSummary("  -> %d of %d known genes, %d exon CDS regions.\n", genes, wellFormed, cdsParts);
    return faulty.count() == 0;
}
