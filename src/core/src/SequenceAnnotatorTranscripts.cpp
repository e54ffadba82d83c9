/*
 * Gives each reference named by the transcript annotations reader one MRNA_REGION covering it
 * whole, from 1 to its length, with the reader's gene and transcript texts, then prepares the
 * transcript lists; reading stops at the first empty accession.
 */
#include "SequenceAnnotator.h"
#include "TranscriptAnnotations.h"

void SequenceAnnotator::readTranscriptAnnotationsData(const std::string& path) {
    TranscriptAnnotationsReader reader(path, context);
    for (std::string accno = reader.nextAccno(); !accno.empty(); accno = reader.nextAccno()) {
        const int seqId = findSeqId(accno, false);
        // An empty reference has no span to name.
        if (seqId == INTNULL || references[seqId].length == 0) continue;
        getAnnotatedSequence(seqId)->transcriptRegions->push_back(new AnnotatedRegion(
            seqId, 1, references[seqId].length, 0, 0, AnnotatedRegion::MRNA_REGION, reader.getGeneName(accno),
            reader.getGeneId(accno), reader.getTxDescription(accno), reader.getGeneDescription(accno), "", ""));
    }
    setupLists(&AnnotatedSeq::transcriptRegions);
}
