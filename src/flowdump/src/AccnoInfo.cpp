#include "AccnoInfo.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

namespace {

// Base-36 digit: "A".."Z" are 0..25, "0".."9" are 26..35.
uint64_t base36(const char* s, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(toupper(static_cast<unsigned char>(s[i])));
        v = v * 36 + (isdigit(c) ? uint64_t(c - '0' + 26) : uint64_t(c - 'A'));
    }
    return v;
}

bool wellFormed(const char* s, size_t len) {
    if (len != 14 && len != 16) return false;
    if (!isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (size_t i = 1; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        bool digitSlot = i == 7 || i == 8;
        if (digitSlot ? !isdigit(c) : !isalnum(c)) return false;
    }
    char c10 = static_cast<char>(toupper(static_cast<unsigned char>(s[9])));
    return len == 14 ? (c10 >= 'A' && c10 <= 'J') : c10 == 'K';
}

}  // namespace

AccnoInfo accnoDecode(const char* name, size_t len) {
    AccnoInfo info;
    if (!wellFormed(name, len)) return info;
    uint64_t t = base36(name, 6);
    snprintf(info.runPrefix, sizeof info.runPrefix, "R_%04d_%02d_%02d_%02d_%02d_%02d_", int(t / 35942400 + 2000),
             int((t / 2764800) % 13), int((t / 86400) % 32), int((t / 3600) % 24), int((t / 60) % 60),
             int(t % 60));
    info.region = (name[7] - '0') * 10 + (name[8] - '0');
    const bool wide = len == 16;
    const uint64_t w = wide ? 8192 : 4096;
    uint64_t v = wide ? base36(name + 10, 6) : base36(name + 9, 5);
    snprintf(info.location, sizeof info.location, "%04d_%04d", int((v / w) % w), int(v % w));
    info.decoded = true;
    return info;
}
