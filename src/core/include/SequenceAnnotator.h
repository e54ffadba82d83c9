// The annotation of every reference sequence of one read store: per
// reference four region lists (targets, transcripts, variations, extended
// targets), the accession lookup that places table lines on references, and
// the readers of targeted regions, transcript descriptions, gene tables and
// SNP tables. Owned by the project Context; used by one thread at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "AnnotatedRegion.h"

class Context;
class SeqCache;

// What getGene answers; the location part is always left at its defaults.
struct GeneRecord {
    std::string name;
    std::string id;
    std::string txDescription;
    std::string geneDescription;
    std::string locationChrom;
    char locationStrand = ' ';
    unsigned locationStart = 0;
    unsigned locationEnd = 0;
    std::vector<std::pair<unsigned, unsigned>> locationExons;
    int locationFrame = 0;
};

class SequenceAnnotator {
public:
    static constexpr int INTNULL = AnnotatedRegion::INTNULL;

    // A reference of the read store as the annotator sees it.
    struct Reference {
        std::string accno;
        unsigned length;  // stored length
    };

    struct AnnotatedSeq {
        AnnotatedSeq()
            : targetedRegions(new AnnotRegionList), transcriptRegions(new AnnotRegionList),
              variationRegions(new AnnotRegionList), extTargetRegions(new AnnotRegionList) {}
        // Each region lies in exactly one list, which releases it.
        ~AnnotatedSeq() {
            for (AnnotRegionList* list : {targetedRegions, transcriptRegions, variationRegions, extTargetRegions})
                for (AnnotatedRegion* r : *list) delete r;
            delete targetedRegions;
            delete transcriptRegions;
            delete variationRegions;
            delete extTargetRegions;
        }
        AnnotatedSeq(const AnnotatedSeq&) = delete;
        AnnotatedSeq& operator=(const AnnotatedSeq&) = delete;

        AnnotRegionList* targetedRegions;
        AnnotRegionList* transcriptRegions;
        AnnotRegionList* variationRegions;
        AnnotRegionList* extTargetRegions;
    };

    // (1-based start, end) and frame of one exon; frame INTNULL without a
    // frame list, -1 for a non-coding exon.
    typedef std::vector<std::pair<std::pair<unsigned, unsigned>, int>> ExonList;

    // Takes the read store's context and its references (ids 0 to n-1).
    explicit SequenceAnnotator(SeqCache* seqCache);
    ~SequenceAnnotator();
    SequenceAnnotator(const SequenceAnnotator&) = delete;
    SequenceAnnotator& operator=(const SequenceAnnotator&) = delete;

    // Reference id of an accession (case ignored), or INTNULL; `partial`
    // also accepts a reference whose accession contains it.
    int findSeqId(std::string accno, bool partial);

    AnnotatedSeq* getAnnotatedSequence(int seqId) {
        SAFE_ASSERT(0 <= seqId && seqId < (int)seqList.size());
        SAFE_ASSERT(seqList.at(seqId) != __null);
        return seqList[seqId];
    }

    GeneRecord getGene(int seqId);
    // Append the reference's regions of that list; `out` is not emptied.
    void getTargetedRegions(int seqId, std::vector<AnnotatedRegion*>& out);
    void getExtendedTargetRegions(int seqId, std::vector<AnnotatedRegion*>& out);
    uint64_t getNumTargetedRegionBases();
    // The last three arguments are the caller's cache for one pass: start
    // them at INTNULL and pass the same ones on every call.
    bool isInTargetedRegion(int seqId, unsigned start, unsigned end, int& lastSeqId, unsigned& lastStart,
                            unsigned& lastEnd);
    // Names a whole reference: a region [1, length] in its transcript list.
    void setGeneName(int seqId, int length, unsigned char type, const std::string& name);

    // To standard output; seqId -2 prints every reference. kind 0 prints the
    // targeted, transcript and variation lists, kind 1 the transcript list,
    // kind 2 the variation list, any other kind none.
    void printAnnotations(int seqId, bool tabular, unsigned char kind);

    bool postReadCheck(const std::string& path, int, int);
    bool readGoldenPathAccnoFile(const std::string& path);

    // Targeted regions from the project option: a file of regions, or one
    // 'accno:#-#' region string.
    bool readTargetedRegionsOption(const std::string& option);
    bool parseRegionString(const char* text, int& seqId, unsigned& start, unsigned& end, std::string& accno);

    // Reference-link table (with the product-name table beside it).
    void readTranscriptAnnotationsData(const std::string& path);

    // Gene tables.
    bool checkGoldenPathGeneFileLine(const std::vector<std::string>& cols, unsigned& cdsStart, unsigned& cdsEnd,
                                     unsigned& txStart, unsigned& txEnd);
    bool checkGoldenPathGeneFile(const std::string& path);
    bool checkGoldenPathRefLinkFile(const std::string& path);
    bool parseExons(const std::string& starts, const std::string& ends, const std::string& frames, char separator,
                    ExonList& exons);
    bool readGoldenPathGeneFile(const std::string& path);

    // SNP tables.
    bool readGoldenPathSnpFile(const std::string& path);

    // The readers' single file slot.
    bool openFile(const std::string& path);
    bool isFileOpen() const { return file != nullptr; }

    static AnnotRegionList* type2container(AnnotatedSeq* seq, unsigned char type);
    static const char* type2Name(unsigned char type);

protected:
    // The references are fixed once the annotator exists, so both
    // constructors take them, with the context, at once.
    SequenceAnnotator(SeqCache* seqCache, Context* context, const std::vector<Reference>& references);

private:
    // Column numbers of a gene table: with the leading bin column, or
    // without it when the table's accessions start in column 0.
    struct GeneColumns {
        explicit GeneColumns(bool binColumn);
        int accnoIndex, chrNameIndex, strandIndex, txStartIndex, txEndIndex, cdsStartIndex, cdsEndIndex,
            exonCountIndex, exonStartsIndex, exonEndsIndex, geneNameIndex, exonFramesIndex;
    };

    bool cDNAMapping() const;
    bool targetsInForce() const;
    void logSummary(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void closeFile();
    void setupLists(AnnotRegionList* AnnotatedSeq::*list);
    // Each gene table starts with the bin layout; its first data line
    // decides (see checkGoldenPathGeneFileLine).
    void startGeneTable();

    SeqCache* seqCache;  // not owned
    Context* context;    // the read store's; not owned
    FILE* file;
    std::vector<AnnotatedSeq*> seqList;
    std::map<std::string, int> accnoIdMap;
    std::vector<Reference> references;  // by reference id

    // Last successful findSeqId: the accession asked, the answer, and
    // whether it came from a substring match.
    std::string lastAccno;
    int lastSeqId;
    bool lastWasPartial;

    GeneColumns geneColumns;
    bool geneLayoutDecided;
};
