// The read-only face of an alignment: the text dump in column blocks and
// the queries between columns, rows, reads and sequence positions.
#include <algorithm>
#include <cstdio>

#include "Alignment.h"
#include "Failure.h"
#include "SeqCache.h"
#include "SeqUtil.h"
#include "Sequence.h"

namespace {

// Half-open span: startCol covered, endCol not.
bool covers(const AlignRow& r, int col) { return r.startCol <= col && col < r.endCol; }

void blanks(FILE* fp, int n) {
    for (int i = 0; i < n; i++) fputc(' ', fp);
}

}  // namespace

void Alignment::print(FILE* fp, int startCol, int endCol, int width, int refPos) {
    if (!fp) return;
    int start = std::max(startCol, 0);
    // A negative endCol means through the last column; the start is clamped to 0.
    int end = endCol < 0 ? numCols : std::min(endCol, numCols);
    // Only a mapping project marks a reference position; -1: no marker.
    int markCol = -1;
    // refPos -2 means no position. When the lookup fails the marker sits at startCol; the window
    // is width/2 columns on each side of the marker, clamped to the alignment.
    if (refPos != -2 && isMapping) {
        int found;
        markCol = getColFromRefPos(refPos, startCol, found) ? found : startCol;
        start = std::min(std::max(markCol - width / 2, 0), numCols);
        end = std::min(std::max(markCol + width / 2, 0), numCols);
    }
    // Blocks are at most width columns; each later block is preceded by a dashed separator.
    const int blockWidth = std::min(end - start, width);
    if (blockWidth <= 0) return;
    for (int b = start; b < end; b += blockWidth) {
        const int blockEnd = b + blockWidth;
        const int last = std::min(blockEnd, end);
        if (b != start) fputs("--------------------------\n\n", fp);
        if (markCol >= 0 && b < markCol && markCol < blockEnd) {
            fprintf(fp, "%28s", "->");
            blanks(fp, markCol - b - 1);
            fprintf(fp, "V  [%d]:%d\n", markCol, refPos);
        }
        // The head shows the block's first column 1-based; the tail shows last, which is the
        // 1-based number of the block's last column, so columns 0..59 print "1" and "60".
        fprintf(fp, " %-15s %9d  ", "Consensus:", b + 1);
        for (int c = b; c < last; c++) fputc(cols[c].consBase, fp);
        fprintf(fp, " %d\n", last);

        for (int i = 0; i < numRows; i++) {
            const AlignRow& r = rows[i];
            if (!(r.startCol < blockEnd && b < r.endCol)) continue;
            const int step = r.isReverse ? -1 : 1;
            // pos starts at seqStart and moves one step per base before the block, backwards for
            // reverse reads, so it holds the position of the next base printed.
            int pos = r.seqStart;
            for (int c = r.startCol; c < b && c < end; c++)
                if (cells[i][c].base != '-') pos += step;
            const char strand = r.isReverse ? '-' : '+';
            if (r.seq)
                fprintf(fp, " %-15.15s %9d%c ", r.seq->accno.c_str(), pos, strand);
            else
                fprintf(fp, " %-15d %9d%c ", r.seqId, pos, strand);
            for (int c = b; c < last; c++) {
                if (!covers(r, c)) {
                    fputc(' ', fp);
                    continue;
                }
                const char base = cells[i][c].base;
                fputc(base, fp);
                if (base != '-') pos += step;
            }
            // After the loop pos is one step past the last base printed, so pos - step is that
            // base's position.
            fprintf(fp, " %d\n", pos - step);
        }
        fputc('\n', fp);
    }
}

std::pair<int, int> Alignment::getAlignedSeq(int row, stringbuffer& out, int from, int to) const {
    const AlignRow& r = rows[row];
    // Clips the inclusive range [from, to] to the row's span and returns the clipped bounds; when
    // they do not overlap, first exceeds last and nothing is appended.
    const int first = std::max(from, r.startCol);
    const int last = std::min(to, r.endCol - 1);
    for (int c = first; c <= last; c++) out.append(cells[row][c].base);
    return std::make_pair(first, last);
}

bool Alignment::getRowAccNo(int row, stringbuffer& out) const {
    const Sequence* seq = rows[row].seq;
    // out is left untouched when the row has no sequence object.
    if (!seq) return false;
    out.clear();
    out.append(seq->accno.getText(), seq->accno.getLen());
    return true;
}

const char* Alignment::getRefAccNo() {
    if (!hasRefRow()) return "NONE";
    if (rows[0].seq) return rows[0].seq->accno.c_str();
    // Without a sequence object the accession comes from the cache and is replaced by its new name
    // when the rename table holds it.
    const char* accno = seqCache->getAccno(rows[0].seqId);
    auto it = seqCache->renameTable.find(accno);
    return it != seqCache->renameTable.end() ? it->second.newAccno.c_str() : accno;
}

int Alignment::getRefSeqId() const { return hasRefRow() ? rows[0].seqId : -2; }

int Alignment::getRowSeqId(int row) const { return rows[row].seq ? rows[row].seq->getId() : rows[row].seqId; }

int Alignment::getRowNum(int seqId) const {
    for (int i = 0; i < numRows; i++)
        if (rows[i].seqId == seqId) return i;
    return -1;
}

void Alignment::getRowNums(const std::vector<int>& seqIds, std::vector<int>& out, bool byDuplicate) const {
    // seqIds must be sorted ascending for binary_search. Rows are appended to out, and only the
    // newly appended part is reordered.
    const size_t from = out.size();
    for (int i = 0; i < numRows; i++)
        if (std::binary_search(seqIds.begin(), seqIds.end(), rows[i].seqId)) out.push_back(i);
    if (!byDuplicate) return;
    // Groups rows by representative, then fewest numDiffs first; the stable sort keeps row order
    // on equal keys.
    std::stable_sort(out.begin() + (long)from, out.end(), [this](int a, int b) {
        if (rows[a].dupIdx != rows[b].dupIdx) return rows[a].dupIdx < rows[b].dupIdx;
        return rows[a].numDiffs < rows[b].numDiffs;
    });
}

void Alignment::getSeqIdsCoveringCol(int col, std::vector<int>& out, bool all) const {
    const AlignColumn& c = cols[col];
    if (c.firstRow == -2) return;
    // With all false only representatives, rows whose dupIdx is their own index, are listed.
    for (int i = c.firstRow; i < c.lastRowEnd; i++)
        if (covers(rows[i], col) && (all || rows[i].dupIdx == i)) out.push_back(rows[i].seqId);
}

int Alignment::getSeqPos(int row, int col, int mode) const {
    const AlignRow& r = rows[row];
    const int S = r.startCol, E = r.endCol, P0 = r.seqStart, P1 = r.seqEnd;
    const bool rev = r.isReverse != 0;
    const int d = rev ? -1 : 1;
    // Mode 0 returns 0 outside [S, E], one past seqEnd in the read's direction at E, else the
    // cell's own position.
    if (mode == 0) {
        if (col < S || col > E) return 0;
        if (col == E) return P1 + d;
        return cells[row][col].seqPos;
    }
    // Other modes clamp to seqStart before the row and seqEnd after it; mode 1 on a gap gives the
    // base before it (seqPos - 1 forward, + 1 reverse), bounded by seqStart.
    if (col < S) return P0;
    if (col >= E) return P1;
    const AlignCell& cell = cells[row][col];
    if (mode == 1 && cell.base == '-') return rev ? std::min(cell.seqPos + 1, P0) : std::max(cell.seqPos - 1, P0);
    return rev ? std::max(cell.seqPos, P1) : std::min(cell.seqPos, P1);
}

int Alignment::getReferencePos(int col) const {
    if (!hasRefRow()) return 0;
    // Columns past the reference's end map to its end column, where mode 0 gives one past seqEnd.
    return getSeqPos(0, std::min(col, rows[0].endCol), 0);
}

bool Alignment::getColFromRefPos(int refPos, int startCol, int& col) const {
    if (startCol < 0 || startCol >= numCols) return false;
    // refPos must lie between the positions of the first and last columns.
    if (refPos < getReferencePos(0) || refPos > getReferencePos(numCols - 1)) return false;
    int c = startCol, p = getReferencePos(c);
    while (p < refPos) {
        // Jumps ahead by the remaining distance in positions; gaps make the jump fall short, so it
        // repeats. From column 0 at 100 seeking 105 with a gap at column 3: column 5 reads 104,
        // column 6 reads 105. A jump that makes no progress fails.
        const int c2 = c + (refPos - p);
        const int p2 = getReferencePos(c2);
        if (p2 <= p && c2 <= c) return false;
        c = c2;
        p = p2;
    }
    col = c;
    return true;
}

bool Alignment::getNucFreqs(int col, std::vector<std::pair<int, int> >& freqs) const {
    for (int i = 0; i < numRows; i++) {
        const AlignRow& r = rows[i];
        if (r.isRef || !covers(r, col)) continue;
        // freqs needs at least six entries; counts are added to what it holds, first for forward
        // reads and second for reverse.
        const int n = SeqUtil::charToThreeBits(cells[i][col].base);
        SAFE_ASSERT(0 <= n && n <= 5);
        if (r.isReverse)
            freqs.at((size_t)n).second++;
        else
            freqs.at((size_t)n).first++;
    }
    return true;
}

void Alignment::getSignalList(int col, std::string& out) const {
    for (int i = 0; i < numRows; i++) {
        const AlignRow& r = rows[i];
        // Stops at the first row starting after col, so it relies on rows ordered by startCol.
        if (r.startCol > col) break;
        if (!covers(r, col)) continue;
        const AlignCell& cell = cells[i][col];
        // Cells with flowIdx 0 or outside their end homopolymer give no signal; the rest are
        // joined with commas.
        if (cell.flowIdx == 0 || cell.outsideEndNmer()) continue;
        if (!out.empty()) out += ",";
        out += std::to_string(cell.signal);
    }
}
