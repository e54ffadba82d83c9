/*
 * Finds open reading frames in all six frames of a sequence and prints them aligned under it.
 * findOrfs scans each strand and frame codon by codon and records start ('M') and stop ('*')
 * codons with their codon ordinal. pairFrame then pairs each run of starts with the next stop, and
 * addOrf turns each pair into an OrfInfo with 0-based inclusive base bounds, dropping short ones.
 * The list may be sorted with OrfInfoSortFn. printOrfAlign takes the ORFs with a parallel vector
 * of protein strings and prints each block of the sequence with every ORF's amino acids under
 * their codons.
 */
#include "OpenReadingFrames.h"

#include <algorithm>
#include <cctype>

#include "CodonTable.h"
#include "SeqUtil.h"
#include "Util.h"

// sortType 1 orders by start, then by end. sortType 2 puts longer ORFs first and breaks ties with
// fewer starts first. Any other value trips the assertion.
bool OrfInfoSortFn::operator()(const OrfInfo& a, const OrfInfo& b) const {
    if (sortType == 1) {
        if (a.start != b.start) return a.start < b.start;
        return a.end < b.end;
    }
    if (sortType == 2) {
        if (a.end - a.start != b.end - b.start) return a.end - a.start > b.end - b.start;
        return a.numStarts < b.numStarts;
    }
    SAFE_ASSERT(false);
    return false;
}

// A start of -2 means no start codon, so the ORF begins at the frame's first base. A stop of -2
// means no stop, so it runs to the frame's last whole codon. Returns whether the ORF was kept.
bool addOrf(std::vector<OrfInfo>& orfs, int minLen, int start, int stop, int seqLen, int strand, int frame,
            int numStarts) {
    if (start == -2) start = strand == 0 ? frame : seqLen - 1 - frame;
    if (stop != -2) {
        // Positions are a codon's first base in scan order: forward codons run p..p+2 and reverse
        // ones p..p-2.
        stop += strand == 0 ? 2 : -2;  // to the stop codon's last base
    } else if (strand == 0) {
        // Example: seqLen 10, frame 1, start 1 gives stop = 1 + 3*(9/3) - 1 = 9.
        stop = start + 3 * ((seqLen - start) / 3) - 1;  // last base of the last whole codon
    } else {
        // Example: seqLen 10, frame 0 on the reverse strand starts at 9, and (9+1)%3 = 1 ends the
        // codons 9..7, 6..4 and 3..1 at base 1.
        stop = (start + 1) % 3;  // smallest k with start + 1 - k divisible by 3
    }
    OrfInfo orf;
    orf.numStarts = numStarts;
    // Frames are stored as +1..+3 forward and -1..-3 reverse.
    orf.frame = static_cast<int8_t>(strand == 0 ? frame + 1 : -(frame + 1));
    // Reverse ORFs are swapped so that start <= end always holds.
    orf.start = strand == 0 ? start : stop;
    orf.end = strand == 0 ? stop : start;
    // The length compared here is end - start, one less than the base count.
    if (orf.end - orf.start < minLen) return false;
    orfs.push_back(orf);
    return true;
}

namespace {

// Pairs the starts and stops of one frame (positions in scan order) into ORFs.
void pairFrame(std::vector<OrfInfo>& orfs, int minLen, const std::vector<int>& startOrd,
               const std::vector<int>& startPos, const std::vector<int>& stopOrd, const std::vector<int>& stopPos,
               int seqLen, int strand, int frame) {
    const int numStarts = static_cast<int>(startPos.size());
    // With no starts, no stops, or neither, the frame yields a single ORF: from the frame's start
    // to the first stop (numStarts 0), from the first start to the frame's end, or the whole
    // frame.
    if (startPos.empty() || stopPos.empty()) {
        addOrf(orfs, minLen, startPos.empty() ? -2 : startPos[0], stopPos.empty() ? -2 : stopPos[0], seqLen, strand,
               frame, numStarts);
        return;
    }
    // A stop before the first start makes an ORF from the frame's beginning to that stop, with no
    // start codon.
    if (stopOrd[0] < startOrd[0]) addOrf(orfs, minLen, -2, stopPos[0], seqLen, strand, frame, 0);
    size_t s = 0, t = 0;
    // Stops before start s are skipped, then every start before stop t joins one ORF that begins
    // at the first of them. Example: starts at ordinals 2 and 5 with a stop at 7 give one ORF from
    // 2 to 7 with numStarts 2.
    while (s < startPos.size()) {
        while (t < stopPos.size() && stopOrd[t] < startOrd[s]) t++;
        if (t == stopPos.size()) {
            // Starts with no stop after them make one ORF to the frame's end, counting all
            // remaining starts.
            addOrf(orfs, minLen, startPos[s], -2, seqLen, strand, frame, numStarts - static_cast<int>(s));
            return;
        }
        size_t next = s;
        while (next < startPos.size() && startOrd[next] < stopOrd[t]) next++;
        addOrf(orfs, minLen, startPos[s], stopPos[t], seqLen, strand, frame, static_cast<int>(next - s));
        s = next;
    }
}

}  // namespace

// Appends to orfs without clearing it, and returns true when any codon translates to 'X'. A
// sequence under 3 bases has no codon, so it returns false and adds nothing.
bool findOrfs(stringbuffer& seq, std::vector<OrfInfo>& orfs, int minLen, int sortType) {
    const int length = seq.getLen();
    if (length < 3) return false;
    const char* text = seq.getText();
    bool unknown = false;
    std::vector<int> startOrd, startPos, stopOrd, stopPos;
    char codon[4] = {0, 0, 0, 0};
    for (int strand = 0; strand < 2; strand++) {
        for (int frame = 0; frame < 3; frame++) {
            startOrd.clear();
            startPos.clear();
            stopOrd.clear();
            stopPos.clear();
            // ordinal counts codons in scan order, so ordinals compare the order of starts and
            // stops along the strand.
            int ordinal = 0;
            // Reverse frames start frame bases from the sequence's end and step down while a whole
            // codon p, p-1, p-2 remains.
            for (int p = strand == 0 ? frame : length - 1 - frame; strand == 0 ? p <= length - 3 : p >= 2;
                 p += strand == 0 ? 3 : -3, ordinal++) {
                for (int i = 0; i < 3; i++) {
                    // Bases are uppercased before translation; reverse codons read downward and
                    // complement each base through revcomp.
                    const char base = static_cast<char>(toupper(static_cast<unsigned char>(text[strand == 0 ? p + i : p - i])));
                    codon[i] = strand == 0 ? base : revcomp[static_cast<unsigned char>(base)];
                }
                const char code = aaCode(codon);
                if (code == 'M') {
                    startOrd.push_back(ordinal);
                    startPos.push_back(p);
                } else if (code == '*') {
                    stopOrd.push_back(ordinal);
                    stopPos.push_back(p);
                } else if (code == 'X') {
                    unknown = true;
                }
            }
            // Pairing runs per frame, so the order in orfs before sorting is strand 0 frames 0..2,
            // then strand 1.
            pairFrame(orfs, minLen, startOrd, startPos, stopOrd, stopPos, length, strand, frame);
        }
    }
    // sortType 0 keeps the discovery order.
    if (sortType != 0 && !orfs.empty()) std::sort(orfs.begin(), orfs.end(), OrfInfoSortFn(sortType));
    return unknown;
}

namespace {

// Decimal digits of n, for example 12345 gives 5; any n under 10 gives 1.
int digitCount(int n) {
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        digits++;
    }
    return digits;
}

}  // namespace

// proteins[i] must hold the translation of orfs[i], since .at throws when it is missing. Nothing
// is printed when there are no ORFs or the width is not positive.
void printOrfAlign(FILE* out, std::string& name, stringbuffer& seq, std::vector<OrfInfo>& orfs,
                   std::vector<std::string>& proteins, int width) {
    if (orfs.empty() || width <= 0) return;
    const int length = seq.getLen();
    const int digits = digitCount(length);
    // Labels get at least 15 columns, widening for long coordinates. For example, a length of
    // 1000000 has 7 digits, giving 19.
    const int labelWidth = std::max(15, 2 * digits + 5);

    size_t longest = 0;
    // The first of equally long ORFs wins, and the star marking it appears only when there are at
    // least two ORFs.
    for (size_t i = 1; i < orfs.size(); i++)
        if (orfs[i].end - orfs[i].start > orfs[longest].end - orfs[longest].start) longest = i;
    std::vector<std::string> labels;
    for (size_t i = 0; i < orfs.size(); i++) {
        char label[64];
        snprintf(label, sizeof label, orfs.size() >= 2 && i == longest ? "%+d:%d..%d*" : "%+d:%d..%d", orfs[i].frame,
                 orfs[i].start + 1, orfs[i].end + 1);
        labels.push_back(label);
    }
    // Amino acids printed so far, per ORF, across blocks.
    std::vector<size_t> printed(orfs.size(), 0);

    // Each block's header line shows the name, the 1-based first position, up to width bases, and
    // the last position.
    for (int blockStart = 0; blockStart < length; blockStart += width) {
        const int blockEnd = std::min(blockStart + width, length) - 1;
        const int columns = blockEnd - blockStart + 1;
        fprintf(out, "%-*s %*d %.*s %*d\n", labelWidth, name.c_str(), digits, blockStart + 1, columns,
                seq.getText() + blockStart, digits, blockEnd + 1);
        for (size_t i = 0; i < orfs.size(); i++) {
            const OrfInfo& orf = orfs[i];
            // Only ORFs overlapping this block get a row.
            if (orf.end < blockStart || orf.start > blockEnd) continue;
            const std::string& protein = proteins.at(i);
            const bool forward = orf.frame > 0;
            const size_t total = protein.size();
            // Forward rows start with the 1-based number of the next amino acid, capped at the
            // protein's length. Reverse rows start with the count still to be printed. For
            // example, 4 of 10 printed gives 5 forward and 6 reverse.
            const int leading = forward ? static_cast<int>(std::min(printed[i] + 1, total)) : static_cast<int>(total - printed[i]);
            std::string row;
            for (int c = blockStart; c <= blockEnd; c++) {
                // Codon indexes count from orf.start for both strands. Positions past the
                // protein's length print blank.
                const int phase = c - orf.start;
                const size_t codon = static_cast<size_t>(phase / 3);
                if (c < orf.start || c > orf.end || codon >= total) {
                    row += ' ';
                } else if (phase % 3 == (forward ? 0 : 2)) {
                    // Forward proteins run left to right, reverse ones from their end.
                    row += forward ? protein[codon] : protein[total - 1 - codon];
                    // The count carries into the next block, where the row resumes from it.
                    printed[i] = codon + 1;
                } else {
                    row += '.';
                }
            }
            // The closing number is the last amino acid printed; for reverse rows it is counted
            // back from the protein's end.
            const int trailing = forward ? static_cast<int>(printed[i]) : static_cast<int>(total - printed[i] + 1);
            fprintf(out, "%-*s %*d %s %*d\n", labelWidth, labels[i].c_str(), digits, leading, row.c_str(), digits,
                    trailing);
        }
        // Blocks are separated by dashes, and the last block is closed with equals signs.
        fprintf(out, "%s\n", std::string(static_cast<size_t>(labelWidth), blockEnd + 1 < length ? '-' : '=').c_str());
    }
}
