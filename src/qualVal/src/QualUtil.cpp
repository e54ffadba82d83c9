/*
 * Small helpers: a process exit, an all-equal test, a Phred-style score from two counts, and
 * big-endian readers of unsigned integers from byte buffers, one of which reads base-255 digits.
 */
#include "QualUtil.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>

void safeExitQV(int status)
{
    // Messages go to the unbuffered standard error before this; flushing
    // standard output here keeps what the program already printed.
    std::exit(status);
}

bool AllEqual(const std::vector<int>& values)
{
    // Empty and one-element vectors give true.
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i] != values[0])
            return false;
    return true;
}

float QualScoreFloat(int a, int b)
{
    // One is added to both counts so that zero counts still give p in (0, 1]: a=9, b=0 gives p=0.1
    // and a score of 10.
    double p = (double(b) + 1.0) / (double(a) + double(b) + 1.0);
    assert(p > 0.0 && p <= 1.0);
    return float(-10.0 * std::log10(p));
}

uint8_t getuint8QV(const unsigned char* b) { return b[0]; }

uint16_t getuint16QV(const unsigned char* b) { return uint16_t(b[0] << 8 | b[1]); }

uint32_t getuint32QV(const unsigned char* b)
{
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

uint32_t getuint4_255QV(const unsigned char* b)
{
    // Each byte is a base-255 digit (16581375 is 255 cubed, 65025 is 255 squared): bytes 0,0,1,2
    // give 257.
    return uint32_t(b[0]) * 16581375u + uint32_t(b[1]) * 65025u + uint32_t(b[2]) * 255u + b[3];
}

uint64_t getuint64QV(const unsigned char* b)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | b[i];
    return v;
}
