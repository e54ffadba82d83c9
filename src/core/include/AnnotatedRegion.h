// One annotated interval of a reference sequence (a target, gene, coding
// part, mRNA or SNP), and the sorted list of them that overlap lookups walk.
// Coordinates are 1-based and inclusive.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "Failure.h"
#include "SeqUtil.h"
#include "Util.h"

class AnnotatedRegion {
public:
    static constexpr int INTNULL = -2;

    enum RegionType {
        NO_REGION = 0,
        CHROMOSOME_REGION = 1,
        TARGET_REGION = 10,
        EXT_TARGET_REGION = 15,
        VARIATION_REGION = 20,
        GENE_REGION = 30,
        TX_REGION = 31,
        EXON_REGION = 32,
        CDS_REGION = 33,
        STOP_CODON_REGION = 34,
        START_CODON_REGION = 35,
        MRNA_REGION = 36,
        OTHER_REGION = 255
    };

    // Fields of the ";"-joined annotation. A variation keeps three: the SNP
    // name, the reference allele and the observed alleles.
    enum GeneAnnotation {
        GENE_NAME = 0,
        GENE_ID = 1,
        TX_DESCRIPTION = 2,
        GENE_DESCRIPTION = 3,
        EXTRA_FIELD_4 = 4,
        EXTRA_FIELD_5 = 5
    };

    // Relation of interval x to interval y.
    enum Relation {
        REL_BEFORE = 1,
        REL_AFTER = 2,
        REL_OVERLAPS_START = 4,
        REL_OVERLAPS_END = 8,
        REL_CONTAINS = 16,
        REL_INSIDE = 32,
        REL_SAME = 64
    };

    typedef std::pair<unsigned, unsigned> Interval;

    AnnotatedRegion(int seqId, unsigned start, unsigned end, unsigned char strand, unsigned char frame,
                    unsigned char type, const std::string& f0, const std::string& f1, const std::string& f2,
                    const std::string& f3, const std::string& f4, const std::string& f5)
        : seqId(seqId), windowStart(0), start(start), end(end), strand(strand), frame(frame), type(type) {
        if (type == VARIATION_REGION) {
            std::string alleles = cutField(f2);
            if (strand == 1) {
                std::vector<std::string> parts;
                split(alleles.c_str(), '/', parts);
                for (std::string& a : parts) a = SeqUtil::reverseComplement(a);
                join(parts, '/', alleles);
            }
            annotation = cutField(f0) + ";" + cutField(f1) + ";" + alleles;
        } else {
            annotation = cutField(f0) + ";" + cutField(f1) + ";" + cutField(f2) + ";" + cutField(f3) + ";" +
                         cutField(f4) + ";" + cutField(f5);
        }
        SAFE_ASSERT(start <= end);
        SAFE_ASSERT(strand <= 1);
        SAFE_ASSERT(frame <= 2);
        SAFE_ASSERT(isKnownType(type));
    }

    // Field n of the annotation; empty when it has no field n.
    std::string getGeneAnnotation(GeneAnnotation n) const {
        std::vector<std::string> fields;
        split(annotation.c_str(), ';', fields);
        return (size_t)n < fields.size() ? fields[n] : std::string();
    }

    static bool isKnownType(unsigned type) {
        switch (type) {
            case NO_REGION: case CHROMOSOME_REGION: case TARGET_REGION: case EXT_TARGET_REGION:
            case VARIATION_REGION: case GENE_REGION: case TX_REGION: case EXON_REGION: case CDS_REGION:
            case STOP_CODON_REGION: case START_CODON_REGION: case MRNA_REGION: case OTHER_REGION:
                return true;
            default:
                return false;
        }
    }

    static int compare(Interval x, Interval y) {
        const unsigned xs = x.first, xe = x.second, ys = y.first, ye = y.second;
        if (xs == ys && xe == ye) return REL_SAME;
        if (xe < ys) return REL_BEFORE;
        if (ye < xs) return REL_AFTER;
        if (xs < ys && xe < ye) return REL_OVERLAPS_START;
        if (ys < xs && xs <= ye && ye < xe) return REL_OVERLAPS_END;
        if (ys <= xs && xe <= ye) return REL_INSIDE;
        if (xs <= ys && ye <= xe) return REL_CONTAINS;
        SAFE_ASSERT(false);
        return 0;
    }

    // The common part, or (INTNULL, INTNULL) for disjoint intervals.
    static Interval getIntersection(Interval x, Interval y) {
        const int rel = compare(x, y);
        if (rel == REL_BEFORE || rel == REL_AFTER) return Interval((unsigned)INTNULL, (unsigned)INTNULL);
        return Interval(std::max(x.first, y.first), std::min(x.second, y.second));
    }

    int seqId;
    int windowStart;  // list index from which an overlap walk must scan
    unsigned start;
    unsigned end;
    unsigned char strand;  // 0 forward, 1 reverse
    unsigned char frame;   // reading frame of a coding part, else 0
    unsigned char type;
    std::string annotation;

private:
    // Only the text before the first ";", "," or ":" is kept, so a field can
    // never add fields to the annotation.
    static std::string cutField(const std::string& f) { return f.substr(0, f.find_first_of(";,:")); }
};

class AnnotRegionList : public std::vector<AnnotatedRegion*> {
public:
    AnnotRegionList() { reserve(1000); }

    static bool regionSortFn(const AnnotatedRegion* a, const AnnotatedRegion* b) {
        if (a->seqId != b->seqId) return a->seqId < b->seqId;
        if (a->start != b->start) return a->start < b->start;
        return a->end < b->end;
    }

    // Lower-bound test: true while the region lies on a sequence before id.
    struct seqIdTestFnctr {
        bool operator()(const AnnotatedRegion* r, int id) const { return r->seqId < id; }
    };

    // Lower-bound test: true while (seqId, start, end) of the region orders
    // before (id, start, end).
    struct startTestFnctr {
        startTestFnctr(unsigned start, unsigned end) : start(start), end(end) {}
        bool operator()(const AnnotatedRegion* r, int id) const {
            if (r->seqId != id) return r->seqId < id;
            if (r->start != start) return r->start < start;
            return r->end < end;
        }
        unsigned start;
        unsigned end;
    };

    // Sorts the list and gives each region the index from which a search
    // for regions overlapping it has to scan: every region before it ends
    // before the region starts. Open regions are dropped only from the head
    // of the queue, so the bound is safe, not tight.
    void setupList() {
        std::sort(begin(), end(), regionSortFn);
        std::deque<std::pair<int, unsigned>> open;
        for (int i = 0; i < (int)size(); ++i) {
            AnnotatedRegion* r = (*this)[i];
            while (!open.empty() && ((*this)[open.front().first]->seqId != r->seqId ||
                                     (long long)open.front().second < (long long)r->start))
                open.pop_front();
            r->windowStart = open.empty() ? i : open.front().first;
            open.emplace_back(i, r->end);
        }
    }

    // Appends the regions overlapping [qs, qe], in list order. The list must
    // be set up.
    void getOverlappingRegions(int seqId, unsigned qs, unsigned qe, std::vector<AnnotatedRegion*>& out) const {
        const int first = firstScanIndex(seqId, qs, qe);
        for (int i = first; i < (int)size(); ++i) {
            const AnnotatedRegion* r = (*this)[i];
            if (r->seqId > seqId || (r->seqId == seqId && r->start > qe)) break;
            if (r->seqId == seqId && r->start <= qe && r->end >= qs) out.push_back((*this)[i]);
        }
    }

    // The first region overlapping [qs, qe] in list order, or null; the same
    // walk as getOverlappingRegions without collecting.
    AnnotatedRegion* firstOverlappingRegion(int seqId, unsigned qs, unsigned qe) const {
        for (int i = firstScanIndex(seqId, qs, qe); i < (int)size(); ++i) {
            AnnotatedRegion* r = (*this)[i];
            if (r->seqId > seqId || (r->seqId == seqId && r->start > qe)) break;
            if (r->seqId == seqId && r->start <= qe && r->end >= qs) return r;
        }
        return nullptr;
    }

private:
    int firstScanIndex(int seqId, unsigned qs, unsigned qe) const {
        if (empty()) return 0;
        const_iterator p = std::lower_bound(begin(), end(), seqId, startTestFnctr(qs, qe));
        if (p != begin()) --p;
        return (*p)->windowStart;
    }
};
