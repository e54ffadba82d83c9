/*
 * Loads a tab-separated transcript table and an optional product table beside it into maps, then
 * answers per-accession lookups and hands out accessions one at a time in sorted map order.
 * Transcript rows are keyed by column 2 and carry a product id that getGeneDescription follows
 * into the product map.
 */
#include "TranscriptAnnotations.h"

#include <vector>

#include "AnnotationLines.h"
#include "InputFileStream.h"
#include "PathNames.h"
#include "Util.h"

namespace {

// Column i, or empty text when the line is shorter.
const std::string& column(const std::vector<std::string>& cols, size_t i) {
    // A function-local static, so the returned reference outlives the call.
    static const std::string none;
    return i < cols.size() ? cols[i] : none;
}

}  // namespace

void RefLinkParser::parse(std::map<std::string, TranscriptInfo>& map) {
    std::string line;
    while (std::getline(stream->stream, line)) {
        // Only lines containing "NM_" anywhere are read; blank lines and comment lines are
        // skipped.
        if (line.empty() || line[0] == '#' || line.find("NM_") == std::string::npos) continue;
        std::vector<std::string> cols;
        split(line.c_str(), '\t', cols);
        const std::string& accno = column(cols, 2);
        if (accno.empty() || column(cols, 0).empty()) continue;
        // Duplicate accessions keep the first row seen.
        if (map.count(accno)) continue;
        // cols[0] is in range here because column 0 was just checked to be non-empty; it fills two
        // fields.
        map.emplace(accno, TranscriptInfo{accno, cols[0], cols[0], column(cols, 1), column(cols, 5)});
    }
}

void ProdNameParser::parse(std::map<std::string, ProdInfo>& map) {
    std::string line;
    while (std::getline(stream->stream, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cols;
        split(line.c_str(), '\t', cols);
        if (cols.size() < 2) continue;
        std::string description = cols[1];
        // Cuts at the first "isoform", then at the first "transcript variant"; a missing word
        // keeps the whole text, and "kinase isoform 2" becomes "kinase " with its trailing blank.
        description = description.substr(0, description.find("isoform"));
        description = description.substr(0, description.find("transcript variant"));
        if (!map.count(cols[0])) map.emplace(cols[0], ProdInfo{cols[0], description});
    }
}

TranscriptAnnotationsReader::TranscriptAnnotationsReader(const std::string& path, Context* context)
    : context(context), cursor(transcripts.end()), cursorEnd(transcripts.end()) {
    processAnnotationData(path);
}

void TranscriptAnnotationsReader::processAnnotationData(const std::string& path) {
    const std::string dir = pathDirectory(path);
    InputFileStream refLink, prodName;
    try {
        refLink.open(path);
    } catch (const std::ios_base::failure& e) {
        warn("Warning: %s\nAnnotation data will be unavailable\n", annotlines::failureMessage(e).c_str());
        return;
    }
    bool haveProducts = true;
    try {
        // The product table is looked up as productName.txt in the same directory as path, and it
        // may be absent.
        prodName.open(dir + "/productName.txt");
    } catch (const std::ios_base::failure& e) {
        warn("Warning: %s\nGene descriptions will be unavailable\n", annotlines::failureMessage(e).c_str());
        haveProducts = false;
    }
    RefLinkParser(&refLink).parse(transcripts);
    cursor = transcripts.begin();
    cursorEnd = transcripts.end();
    if (haveProducts) ProdNameParser(&prodName).parse(products);
}

std::string TranscriptAnnotationsReader::nextAccno() {
    // Empty text marks exhaustion; parse never stores an empty accession, so it cannot be confused
    // with one.
    if (cursor == cursorEnd) return std::string();
    return (cursor++)->first;
}

std::string TranscriptAnnotationsReader::getGeneId(const std::string& accno) const {
    auto it = transcripts.find(accno);
    // Unknown accessions fall back to the accession itself, while the description getters give
    // empty text.
    return it == transcripts.end() ? accno : it->second.geneId;
}

std::string TranscriptAnnotationsReader::getGeneName(const std::string& accno) const {
    auto it = transcripts.find(accno);
    return it == transcripts.end() ? accno : it->second.geneName;
}

std::string TranscriptAnnotationsReader::getTxDescription(const std::string& accno) const {
    auto it = transcripts.find(accno);
    return it == transcripts.end() ? std::string() : it->second.txDescription;
}

std::string TranscriptAnnotationsReader::getGeneDescription(const std::string& accno) const {
    auto it = transcripts.find(accno);
    if (it == transcripts.end()) return std::string();
    auto product = products.find(it->second.prodId);
    return product == products.end() ? std::string() : product->second.description;
}
