#include "AccnoInfo.h"

#include <cstdint>
#include <cstring>

namespace {

// ASCII classes by hand: the C library's per-call locale lookups show up in
// the profile of every FASTA view.
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isAlpha(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
unsigned char upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

// Base-36 digit: "A".."Z" are 0..25, "0".."9" are 26..35. Six digits fit
// 32 bits.
uint32_t base36(const char* s, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = upper(static_cast<unsigned char>(s[i]));
        v = v * 36 + (isDigit(c) ? uint32_t(c - '0' + 26) : uint32_t(c - 'A'));
    }
    return v;
}

bool wellFormed(const char* s, size_t len) {
    if (len != 14 && len != 16) return false;
    if (!isAlpha(static_cast<unsigned char>(s[0]))) return false;
    for (size_t i = 1; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        bool digitSlot = i == 7 || i == 8;
        if (digitSlot ? !isDigit(c) : !(isDigit(c) || isAlpha(c))) return false;
    }
    char c10 = static_cast<char>(upper(static_cast<unsigned char>(s[9])));
    return len == 14 ? (c10 >= 'A' && c10 <= 'J') : c10 == 'K';
}

// `v` in at least `width` digits, zero-filled (printf "%0*u"), then `sep`.
char* padded(char* out, uint32_t v, int width, char sep) {
    // Every field of an accession fits its width: no loop for those.
    if (width == 2 && v < 100) {
        out[0] = char('0' + v / 10);
        out[1] = char('0' + v % 10);
        out[2] = sep;
        return out + 3;
    }
    if (width == 4 && v < 10000) {
        out[0] = char('0' + v / 1000);
        out[1] = char('0' + v / 100 % 10);
        out[2] = char('0' + v / 10 % 10);
        out[3] = char('0' + v % 10);
        out[4] = sep;
        return out + 5;
    }
    char digits[10];
    int n = 0;
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    for (int i = n; i < width; ++i) *out++ = '0';
    while (n) *out++ = digits[--n];
    *out++ = sep;
    return out;
}

}  // namespace

AccnoInfo accnoDecode(const char* name, size_t len) {
    AccnoInfo info;
    if (!wellFormed(name, len)) return info;
    // The reads of a file mostly come from one run: its prefix is made
    // once and reused while the time stamp stays the same.
    static char lastStamp[6] = {0};
    static char lastPrefix[sizeof info.runPrefix] = {0};
    if (memcmp(name, lastStamp, 6) != 0) {
        const uint32_t t = base36(name, 6);
        // "R_yyyy_mm_dd_hh_mm_ss_": at most 22 characters for a 6-digit stamp.
        char* p = lastPrefix;
        *p++ = 'R';
        *p++ = '_';
        p = padded(p, t / 35942400 + 2000, 4, '_');
        p = padded(p, (t / 2764800) % 13, 2, '_');
        p = padded(p, (t / 86400) % 32, 2, '_');
        p = padded(p, (t / 3600) % 24, 2, '_');
        p = padded(p, (t / 60) % 60, 2, '_');
        p = padded(p, t % 60, 2, '_');
        *p = '\0';
        memcpy(lastStamp, name, 6);
    }
    memcpy(info.runPrefix, lastPrefix, sizeof info.runPrefix);
    char* p;
    info.region = (name[7] - '0') * 10 + (name[8] - '0');
    const bool wide = len == 16;
    const uint32_t w = wide ? 8192 : 4096;
    const uint32_t v = wide ? base36(name + 10, 6) : base36(name + 9, 5);
    p = padded(info.location, (v / w) % w, 4, '_');
    p = padded(p, v % w, 4, '\0');
    info.decoded = true;
    return info;
}
