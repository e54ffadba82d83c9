// Character-level DNA conventions shared by the whole core: complement and
// IUB tables, the 2-bit seed code, the 3-bit base code, and small sequence
// helpers built on them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "stringbuffer.h"

// Process-wide tables, indexed by the byte as an unsigned value. They are
// constant-initialised, so they are valid before main and in every static
// initialiser; hot loops read them directly instead of calling a function.

// Complement of each byte; IUB letters map case-preserving, "-", "." and "/"
// to themselves, every other byte to "*".
extern const std::array<char, 256> revcomp;
// True for the IUB letters of either case, "-" and ".".
extern const std::array<bool, 256> isIUBChar;
// 2-bit seed code: A 0, T 1, C 2, G 3 (either case), every other byte 255.
// The order is fixed: seed keys and codon indexes are built on it.
extern const std::array<unsigned char, 256> baseEncodedVal;

inline char revcompChar(char c) { return revcomp[(unsigned char)c]; }

class SeqUtil {
public:
    // One-time set-up of the tables that are not constant (the codon table);
    // later calls return at once. Call it on the main thread before workers.
    static void doStaticInit();

    // 3-bit base code: A 0, C 1, G 2, T 3, other letters 4, "-" 5, else 6.
    static int charToThreeBits(char c);
    // Inverse of charToThreeBits: "A", "C", "G", "T", "N", "-", "*".
    static char threeBitsToChar(int code);

    static void revcomplement(stringbuffer& s);
    static void complement(stringbuffer& s);
    static void revcompString(std::string& s);
    static std::string reverseComplement(const std::string& s);
    static std::string complement(const std::string& s);
    static std::string reverse(const std::string& s);

    // Number of characters that are not "-".
    static int countBases(const stringbuffer& s);
    static int countBases(const std::string& s);

    // Moves every gap of two aligned rows that faces a run of equal bases to
    // the right-hand end of that run (A-AT over AAAT becomes AA-T over AAAT).
    static void shiftGaps(stringbuffer& row1, stringbuffer& row2);

    // Hash of seq[pos .. pos+len-1] (strand 0) or of the reverse complement
    // of seq[pos-len+1 .. pos] (strand 1); len 0 means the whole text.
    static uint64_t getHash64(const stringbuffer& seq, int pos, int len, int strand);

    // True when every character is an IUB character; otherwise prints the
    // first offender to standard output and returns false.
    static bool checkDnaSeq(const std::string& s);
    // True when every character is one of "AaCcGgTtNn".
    static bool isDna(const std::string& s);
    static bool isDna(const stringbuffer& s);
    // Copy without white space.
    static std::string cleanDnaSeq(const std::string& s);
    // Lines of `width` characters, each ended by "\n".
    static std::string formatSeq(const std::string& s, int width);
    static std::string formatSeq(const std::string& s);

    static int getBit(int value, int bit);
    static int encodeHp(int len, int flag);
    static int hpLen2Val(int len);
};
