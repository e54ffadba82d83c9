// Small helpers of the quality-value library: its own exit path, a Phred
// value from counts, and big-endian byte readers kept local so the library
// stands on its own.
#pragma once

#include <cstdint>
#include <vector>

// Ends the process with `status` at once (exit status is status modulo 256).
[[noreturn]] void safeExitQV(int status);

// True when every element equals the first (also for no or one element).
bool AllEqual(const std::vector<int>& values);

// Phred value of an error rate estimated from a right and b wrong calls.
float QualScoreFloat(int a, int b);

uint8_t getuint8QV(const unsigned char* b);
uint16_t getuint16QV(const unsigned char* b);
uint32_t getuint32QV(const unsigned char* b);
uint32_t getuint4_255QV(const unsigned char* b);  // four base-255 digits
uint64_t getuint64QV(const unsigned char* b);
