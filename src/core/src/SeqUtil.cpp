/*
 * Tables and helpers for nucleotide text: complementing and reverse-complementing bases, coding
 * bases as small integers, counting, checking and formatting sequences, hashing a stretch of a
 * strand and sliding gaps in a pairwise alignment. Three 256-entry lookup tables are built from
 * the one complement-pair list, so complementing, the IUB check and the seed codes all agree on
 * which letters are bases. A fourth table gives the three-bit codes that threeBitsToChar turns
 * back into letters. The tables need no set-up call; doStaticInit only builds the codon table,
 * once.
 */
#include "SeqUtil.h"

#include "CodonTable.h"

#include <cctype>
#include <cstdio>
#include <utility>

#include "Util.h"

namespace {

// Complement pairs, upper case; lower case follows the same pairs.
constexpr const char* COMPLEMENT_PAIRS[][2] = {
    {"A", "T"}, {"C", "G"}, {"G", "C"}, {"T", "A"}, {"R", "Y"}, {"Y", "R"},
    {"M", "K"}, {"K", "M"}, {"S", "S"}, {"W", "W"}, {"H", "D"}, {"B", "V"},
    {"V", "B"}, {"D", "H"}, {"U", "A"}, {"X", "X"}, {"N", "N"},
};

constexpr char lowerOf(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

constexpr std::array<char, 256> makeRevcomp() {
    std::array<char, 256> t{};
    for (auto& c : t) c = '*';
    for (const auto& p : COMPLEMENT_PAIRS) {
        t[(unsigned char)p[0][0]] = p[1][0];
        // Lower case is filled from the same pair, so 'r' maps to 'y' just as 'R' maps to 'Y';
        // every byte not listed stays '*'.
        t[(unsigned char)lowerOf(p[0][0])] = lowerOf(p[1][0]);
    }
    t[(unsigned char)'-'] = '-';
    t[(unsigned char)'.'] = '.';
    t[(unsigned char)'/'] = '/';
    return t;
}

constexpr std::array<bool, 256> makeIUB() {
    std::array<bool, 256> t{};
    for (const auto& p : COMPLEMENT_PAIRS) {
        t[(unsigned char)p[0][0]] = true;
        t[(unsigned char)lowerOf(p[0][0])] = true;
    }
    t[(unsigned char)'-'] = true;
    t[(unsigned char)'.'] = true;
    return t;
}

// A, T, C, G (either case) get codes 0 to 3 in that order; every other byte gets 255.
constexpr std::array<unsigned char, 256> makeSeedCode() {
    std::array<unsigned char, 256> t{};
    for (auto& c : t) c = 255;
    const char order[] = "ATCG";
    for (int i = 0; i < 4; i++) {
        t[(unsigned char)order[i]] = (unsigned char)i;
        t[(unsigned char)lowerOf(order[i])] = (unsigned char)i;
    }
    return t;
}

// Codes: A, C, G, T are 0 to 3; any other letter is 4; '-' is 5; anything else is 6. Through
// THREE_BITS_TO_CHAR, 'R' goes to 4 and comes back as 'N', and '?' goes to 6 and comes back as
// '*'.
constexpr std::array<int, 256> makeThreeBits() {
    std::array<int, 256> t{};
    for (auto& c : t) c = 6;
    for (int c = 'A'; c <= 'Z'; c++) {
        t[c] = 4;
        t[c - 'A' + 'a'] = 4;
    }
    const char order[] = "ACGT";
    for (int i = 0; i < 4; i++) {
        t[(unsigned char)order[i]] = i;
        t[(unsigned char)lowerOf(order[i])] = i;
    }
    t[(unsigned char)'-'] = 5;
    return t;
}

constexpr std::array<int, 256> charToIntTable = makeThreeBits();
constexpr char THREE_BITS_TO_CHAR[] = "ACGTN-*";
// Only these ten letters count as DNA for isDna; IUB ambiguity codes do not.
constexpr char DNA_LETTERS[] = "AaCcGgTtNn";

bool isDnaLetter(char c) {
    for (const char* p = DNA_LETTERS; *p; p++)
        if (*p == c) return true;
    return false;
}

template <class Text>
void revcompInPlace(Text& s, int len) {
    int i = 0, j = len - 1;
    while (i < j) {
        char a = s[i];
        s[i] = revcompChar(s[j]);
        s[j] = revcompChar(a);
        i++;
        j--;
    }
    // With an odd length the two indices meet on the middle base, which is complemented in place
    // and not swapped.
    if (i == j) s[i] = revcompChar(s[i]);
}

}  // namespace

const std::array<char, 256> revcomp = makeRevcomp();
const std::array<bool, 256> isIUBChar = makeIUB();
const std::array<unsigned char, 256> baseEncodedVal = makeSeedCode();

void SeqUtil::doStaticInit() {
    // The base-code tables above need no set-up; this is where tables built
    // at run time (the codon table) are made, once.
    static bool done = false;
    if (done) return;
    done = true;
    initCodonTable();
}

int SeqUtil::charToThreeBits(char c) { return charToIntTable[(unsigned char)c]; }

char SeqUtil::threeBitsToChar(int code) {
    if (code < 0 || code > 6) {
        SAFE_ASSERT(false);
        return '*';
    }
    return THREE_BITS_TO_CHAR[code];
}

void SeqUtil::revcomplement(stringbuffer& s) { revcompInPlace(s, s.getLen()); }

void SeqUtil::complement(stringbuffer& s) {
    char* text = s.getText();
    for (int i = 0; i < s.getLen(); i++) text[i] = revcompChar(text[i]);
}

void SeqUtil::revcompString(std::string& s) { revcompInPlace(s, (int)s.length()); }

std::string SeqUtil::reverseComplement(const std::string& s) {
    std::string r(s);
    revcompString(r);
    return r;
}

std::string SeqUtil::complement(const std::string& s) {
    std::string r(s);
    for (char& c : r) c = revcompChar(c);
    return r;
}

std::string SeqUtil::reverse(const std::string& s) { return std::string(s.rbegin(), s.rend()); }

int SeqUtil::countBases(const stringbuffer& s) {
    int n = 0;
    const char* text = s.getText();
    for (int i = 0; i < s.getLen(); i++)
        if (text[i] != '-') n++;
    return n;
}

int SeqUtil::countBases(const std::string& s) {
    int n = 0;
    for (char c : s)
        if (c != '-') n++;
    return n;
}

void SeqUtil::shiftGaps(stringbuffer& row1, stringbuffer& row2) {
    char* r1 = row1.getText();
    char* r2 = row2.getText();
    int n = row1.getLen();
    if (row2.getLen() < n) n = row2.getLen();
    // Each swap moves a gap to the right, so the passes end.
    bool changed = true;
    while (changed) {
        changed = false;
        // A column moves only when both rows hold the same base on both sides of the gap: row1
        // "-A" over row2 "AA" becomes "A-" over "AA", so the gap ends as far right as it can go
        // without changing the alignment.
        for (int i = 1; i < n; i++) {
            char b = r1[i];
            if (r1[i - 1] == '-' && r2[i] == b && r2[i - 1] == b) {
                if (b == '-') continue;  // a gap over a gap: nothing to move
                std::swap(r1[i - 1], r1[i]);
                changed = true;
            } else if (r2[i - 1] == '-' && r2[i] == b && r1[i - 1] == b) {
                if (b == '-') continue;
                std::swap(r2[i - 1], r2[i]);
                changed = true;
            }
        }
    }
}

uint64_t SeqUtil::getHash64(const stringbuffer& seq, int pos, int len, int strand) {
    // A len of 0 hashes the whole sequence from pos.
    if (len == 0) len = seq.getLen();
    SAFE_ASSERT((strand == 0 && pos >= 0 && pos + len - 1 < seq.getLen()) ||
                (strand == 1 && pos - len + 1 >= 0 && pos < seq.getLen()));
    uint64_t h = 5381;
    const char* text = seq.getText();
    for (int k = 0; k < len; k++) {
        // On strand 1 the stretch is read backwards from pos and complemented, so a stretch hashes
        // the same whether it is read forward or as the reverse complement of the opposite strand.
        char c = strand == 0 ? text[pos + k] : revcompChar(text[pos - k]);
        // The signed char cast sign-extends bytes above 127 before the xor, so those bytes change
        // all the high bits of the hash.
        h = (h * 33) ^ (uint64_t)(int64_t)(signed char)c;
    }
    return h;
}

bool SeqUtil::checkDnaSeq(const std::string& s) {
    for (size_t i = 0; i < s.length(); i++) {
        // Accepts the complement-table letters in either case plus '-' and '.'; '/' has a
        // complement but fails here.
        if (!isIUBChar[(unsigned char)s[i]]) {
            printf("Error:  SeqUtil::checkDnaSeq : non-IUB char: (%c) at position %d .\n", s[i], (int)i);
            return false;
        }
    }
    return true;
}

bool SeqUtil::isDna(const std::string& s) {
    for (char c : s)
        if (!isDnaLetter(c)) return false;
    return true;
}

bool SeqUtil::isDna(const stringbuffer& s) {
    const char* text = s.getText();
    for (int i = 0; i < s.getLen(); i++)
        if (!isDnaLetter(text[i])) return false;
    return true;
}

std::string SeqUtil::cleanDnaSeq(const std::string& s) {
    std::string r;
    r.reserve(s.length());
    for (char c : s)
        if (!isspace((unsigned char)c)) r += c;
    return r;
}

std::string SeqUtil::formatSeq(const std::string& s, int width) {
    std::string r;
    r.reserve(s.length() + s.length() / width + 1);
    // Every line, the last and possibly shorter one included, ends in a newline; an empty input
    // gives an empty result.
    for (size_t i = 0; i < s.length(); i += width) {
        r.append(s, i, width);
        r += '\n';
    }
    return r;
}

std::string SeqUtil::formatSeq(const std::string& s) { return formatSeq(s, 60); }

int SeqUtil::getBit(int value, int bit) { return (value & (1 << bit)) >> bit; }

// Only the two low bits of len are kept: len 3 with flag 1 gives 4 + 2 + 1 = 7, and len 5 with
// flag 0 gives 2, the same as len 1 with flag 0 gives 2.
int SeqUtil::encodeHp(int len, int flag) { return 4 * getBit(len, 1) + 2 * getBit(len, 0) + flag; }

int SeqUtil::hpLen2Val(int len) { return len == 1 ? 0 : 1; }
