/*
 * Prints the annotation lists of one reference, or of every reference when seqId is -2, either as
 * tab-separated rows or as nested brace blocks.
 */
#include <cstdio>

#include "SequenceAnnotator.h"

namespace {

// Pairs a printed label with a member pointer that selects one of AnnotatedSeq's region lists; the
// array order gives the list numbers 0 to 2.
struct PrintedList {
    const char* name;
    AnnotRegionList* SequenceAnnotator::AnnotatedSeq::*list;
};

const PrintedList PRINTED_LISTS[] = {
    {"TargetedRegion", &SequenceAnnotator::AnnotatedSeq::targetedRegions},
    {"TranscriptRegion", &SequenceAnnotator::AnnotatedSeq::transcriptRegions},
    {"VariationRegion", &SequenceAnnotator::AnnotatedSeq::variationRegions},
};

// Kind 0 prints every list above; kinds 1 and 2 the list of that number.
bool printsList(unsigned char kind, int listNo) { return kind == 0 || kind == listNo; }

}  // namespace

void SequenceAnnotator::printAnnotations(int seqId, bool tabular, unsigned char kind) {
    if (!tabular) printf("SequenceAnnotator {\n");
    for (int i = 0; i < (int)seqList.size(); ++i) {
        if (seqId != -2 && i != seqId) continue;
        const char* accno = references[i].accno.c_str();
        if (!tabular) printf("\tAnnotatedSeq {\n\t\tseqId = %d, %s;\n", i, accno);
        // Kind 1 prints only transcript regions and kind 2 only variation regions; the targeted
        // list appears only under kind 0.
        for (int l = 0; l < 3; ++l) {
            if (!printsList(kind, l)) continue;
            const PrintedList& printed = PRINTED_LISTS[l];
            for (const AnnotatedRegion* r : *(seqList[i]->*printed.list)) {
                // Strand 0 prints as F and any other value as R.
                const char strand = r->strand == 0 ? 'F' : 'R';
                const std::string name = r->getGeneAnnotation(AnnotatedRegion::GENE_NAME);
                if (tabular) {
                    // Thirteen columns per region, the fourth always empty.
                    printf("%d\t%s\t%s\t%s\t%s\t%d\t%s\t%d\t%u\t%u\t%c\t%d\t%d\n", i, accno, printed.name, "",
                           name.c_str(), r->seqId, type2Name(r->type), r->type, r->start, r->end, strand, r->frame,
                           r->windowStart);
                } else {
                    printf("\t\t%s%s {\n", printed.name, "");
                    printf("\t\t\tname = %s;\n", name.c_str());
                    printf("\t\t\tsequence = %d, %d, %s %d;\n", r->seqId, r->frame, type2Name(r->type), r->type);
                    printf("\t\t\tregion   = %u..%u %c WS:%d;\n", r->start, r->end, strand, r->windowStart);
                    printf("\t\t}\n");
                }
            }
        }
        if (!tabular) printf("\t}\n\n");
    }
    if (!tabular) printf("}\n");
}
