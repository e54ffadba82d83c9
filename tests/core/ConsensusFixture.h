// Small alignments built cell by cell for the consensus and variant tests,
// without a chord graph: each row is a text over the columns, ' ' outside
// the row and '-' for a gap.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Alignment.h"
#include "SeqUtil.h"
#include "Threshold.h"

namespace consfix {

// Row i gets seqId 100 + i and is its own duplicate representative. Each
// homopolymer run of a row is one flow, with a signal of 100 per base on
// every cell of the run; bases count 1, 2, ... and a gap carries the
// position of the next base. Qualities are 20. Call finish() after any
// changes to the cells to group the columns and classify the cells.
struct Grid {
    Alignment a;

    Grid(const std::vector<std::string>& text, bool withRef, int mode) {
        const int n = (int)text.size(), w = (int)text[0].size();
        a.alignMode = mode;
        a.allocMatrix(n, w);
        a.allocTrueCells(n, w);
        a.numRows = n;
        a.numCols = w;
        a.totalAlignLen = w;
        for (int i = 0; i < n; ++i) a.cells[i] = a.trueCells[i];
        for (int c = 0; c < w; ++c) {
            AlignColumn& col = a.cols[c];
            memset(&col, 0, sizeof col);
            col.firstRow = col.lastRowEnd = -2;
            col.colId = 1000 + c;
            col.chordBase = 'N';
        }
        for (int i = 0; i < n; ++i) layRow(i, text[i], withRef && i == 0);
        for (int c = 0; c < w; ++c)  // the chord's character: the first base laid there
            for (int i = 0; i < n; ++i)
                if (covers(i, c) && a.cells[i][c].base != '-') {
                    a.cols[c].chordBase = a.cells[i][c].base;
                    break;
                }
    }

    bool covers(int r, int c) const { return a.rows[r].startCol <= c && c < a.rows[r].endCol; }

    void layRow(int i, const std::string& t, bool isRef) {
        AlignRow& r = a.rows[i];
        memset(&r, 0, sizeof r);
        r.unused = -2;
        r.seqId = 100 + i;
        r.dupIdx = i;
        r.dupCount = 1;
        r.isRef = isRef;
        r.startCol = (int)t.find_first_not_of(' ');
        r.endCol = (int)t.find_last_not_of(' ') + 1;
        r.seqStart = r.seqEnd = -2;
        int pos = 0, flow = 0;
        char prev = 0;
        for (int c = r.startCol; c < r.endCol; ++c) {
            AlignCell& cell = a.cells[i][c];
            memset(&cell, 0, sizeof cell);
            cell.base = t[c];
            cell.rowNmerStart = -2;
            cell.nmerCall = -2;
            if (t[c] != '-') {
                ++pos;
                if (t[c] != prev) ++flow;
                prev = t[c];
                cell.seqPos = pos;
                cell.flowIdx = isRef ? 0 : flow;
                if (r.seqStart == -2) r.seqStart = pos;
                r.seqEnd = pos;
            }
            if (!isRef) {
                cell.setQuality(20);
                cell.setExpQuality(20);
            }
            AlignColumn& col = a.cols[c];
            ++col.depth;
            ++col.baseCounts[SeqUtil::charToThreeBits(t[c])];
            if (!isRef) {
                if (col.firstRow == -2) col.firstRow = i;
                col.lastRowEnd = i + 1;
            }
        }
        // Gaps take the next base's position; signals span each run.
        int next = pos + 1;
        for (int c = r.endCol - 1; c >= r.startCol; --c) {
            AlignCell& cell = a.cells[i][c];
            if (cell.base == '-')
                cell.seqPos = next;
            else
                next = cell.seqPos;
        }
        if (isRef) return;
        for (int c = r.startCol; c < r.endCol;) {
            int e = c;
            int bases = 0;
            while (e < r.endCol && (a.cells[i][e].flowIdx == a.cells[i][c].flowIdx || a.cells[i][e].base == '-')) {
                if (a.cells[i][e].base != '-') ++bases;
                ++e;
            }
            for (int k = c; k < e; ++k)
                if (a.cells[i][k].base != '-') a.cells[i][k].signal = (uint16_t)(100 * bases);
            c = e;
        }
    }

    void finish() {
        a.setNmerCols();
        a.setConsSnpMode(1);
    }

    AlignCell& cell(int r, int c) { return a.cells[r][c]; }
    // The weight a read gives a group in the signal and multiflow modes.
    void setWeight(int r, int first, int last, int q) {
        cell(r, first).setExpQuality(q);
        cell(r, last).setExpQuality(q);
    }
    std::string consensus() const {
        std::string s;
        for (int c = 0; c < a.numCols; ++c) s += a.cols[c].consBase;
        return s;
    }
    std::vector<int> scores(int first, int last) const {
        std::vector<int> v;
        for (int c = first; c <= last; ++c) v.push_back(a.cols[c].consScore);
        return v;
    }
    std::string groups() const {  // "[first,last]" per group
        std::string s;
        for (int c = 0; c < a.numCols; c = a.cols[c].nmerEndCol + 1)
            s += "[" + std::to_string(c) + "," + std::to_string(a.cols[c].nmerEndCol) + "]";
        return s;
    }
};

// Thresholds 0.5, 1.5, 2.5, ...: the plain scale of an empty histogram.
inline Threshold& plainScale() {
    static Threshold t;
    static bool computed = false;
    if (!computed) t.computeDistribution();
    computed = true;
    return t;
}

// Rows of the same text.
inline std::vector<std::string> copies(const std::string& t, int n) { return std::vector<std::string>(n, t); }

inline std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace consfix
