#include "SFFTransform.h"

#include <cstring>
#include <vector>

#include "RTUtil.h"
#include "Util.h"
#include "QualValProxy.h"

namespace {

// Decoded data section of one record. Working storage is reused from read
// to read and grows to the largest read seen, so no size is too large.
struct DecodedRead {
    std::vector<int> flowgram;
    std::vector<int> flowIndex;  // cumulative, 1-based
    std::vector<char> bases;
    std::vector<unsigned char> quals;
};

DecodedRead& scratch() {
    static DecodedRead decoded;
    return decoded;
}

// Decodes F signals, B cumulative flow numbers, B bases and B qualities.
// The flow signals are 2 bytes each whatever `bytesPerFlow` says beyond the
// stride: only 2 is ever passed.
void decode(const unsigned char* rec, int H, int D, int B, int F, int bytesPerFlow, DecodedRead& d) {
    d.flowgram.resize(F);
    d.flowIndex.resize(B);
    d.bases.resize(B);
    d.quals.resize(B);
    const unsigned char* p = rec + H;
    for (int i = 0; i < F; i++, p += bytesPerFlow) d.flowgram[i] = (int)getuint16(p);
    int flow = 0;
    for (int i = 0; i < B; i++) {
        flow += *p++;
        d.flowIndex[i] = flow;
    }
    if (B > 0) {
        memcpy(d.bases.data(), p, B);
        p += B;
        memcpy(d.quals.data(), p, B);
        p += B;
    }
    int reached = (int)(p - rec);
    if (reached != H + D) {
        fprintf(stderr, "Error:  Offset %d, but entry length %d\n", reached, H + D);
        doExit(-1);
    }
}

}  // namespace

unsigned long convertedRecordCapacity(int H, int numBases, int targetFlows) {
    return (unsigned long)H + 2UL * (unsigned long)targetFlows + 3UL * (unsigned long)numBases + 8UL;
}

int _convertToFlows(unsigned char* rec, int H, int D, int B, int F, int bytesPerFlow, int T) {
    DecodedRead& d = scratch();
    decode(rec, H, D, B, F, bytesPerFlow, d);

    // Keep the leading bases called within the first T flows.
    int n = B;
    if (T < F)
        while (n > 0 && d.flowIndex[n - 1] > T) n--;
    if (n < B) {
        setuint32(rec + 4, (unsigned)n);
        for (int at = 8; at <= 14; at += 2) {
            int clip = (int)getuint16(rec + at);
            if (clip != 0 && clip > n) setuint16(rec + at, (unsigned)n);
        }
    }

    unsigned char* p = rec + H;
    for (int i = 0; i < T; i++, p += bytesPerFlow) {
        memset(p, 0, bytesPerFlow);
        setuint16(p, i < F ? (unsigned)d.flowgram[i] : 0);
    }
    int prev = 0;
    for (int i = 0; i < n; i++) {
        *p++ = (unsigned char)(d.flowIndex[i] - prev);
        prev = d.flowIndex[i];
    }
    if (n > 0) {
        memcpy(p, d.bases.data(), n);
        p += n;
        memcpy(p, d.quals.data(), n);
        p += n;
    }
    while ((p - rec) % 8 != 0) *p++ = 0;
    return (int)(p - rec);
}

void _rescoreBases(unsigned char* rec, int H, int D, int B, int F, int bytesPerFlow) {
    DecodedRead& d = scratch();
    decode(rec, H, D, B, F, bytesPerFlow, d);
    if (B == 0) return;  // nothing to score; the library wants at least one base
    qualRescoreRead(F, B, d.bases.data(), d.quals.data(), d.flowgram.data(), d.flowIndex.data());
    memcpy(rec + H + (long)bytesPerFlow * F + 2L * B, d.quals.data(), B);
}
