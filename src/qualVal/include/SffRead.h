// The predictor values of every base of one flowgram read: position, how
// cleanly nearby signals fall on whole bases, how well the read separates
// empty from one-base flows, homopolymer length and neighbour signals.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "EvaluateFlow.h"

class SffRead {
public:
    SffRead(std::vector<char>* vbases, std::vector<unsigned char>* vquals, std::string name,
            std::vector<uint16_t>* vflows, std::vector<uint16_t>* vcorrespondence, short leftClip,
            short rightClip);
    // An unbound read, to be given one with Reset.
    SffRead();

    // Binds the object to another read, dropping the caches but keeping
    // their storage, so one object serves read after read without allocating.
    void Reset(std::vector<char>* vbases, std::vector<unsigned char>* vquals, const std::string& name,
               std::vector<uint16_t>* vflows, std::vector<uint16_t>* vcorrespondence, short leftClip,
               short rightClip);

    void GetPredictors(std::vector<float>& predictors, int pos);
    std::pair<short, short> Clips();
    void PushCafie(std::vector<float>& predictors, int pos);
    void PushOther(std::vector<float>& predictors, int pos);
    float MaxFlowAlign(int pos, int width);
    float MeanFlowAlign(int pos, int width);
    void CacheFlowAlign();
    float SeparationScore(unsigned startFlow, unsigned endFlow, unsigned iterations);

    const std::vector<uint16_t>* Flows() const { return vflows; }
    const std::vector<char>* Bases() const { return vbases; }
    const std::string& Name() const { return m_name; }

private:
    int _numBases() const { return int(vbases->size()); }
    int _numFlows() const { return int(vflows->size()); }
    // Rounded signal (in bases) of a flow.
    float _rounded(int flow) const { return float(((*vflows)[flow] + 50) / 100); }

    std::vector<char>* vbases = nullptr;
    std::vector<unsigned char>* vquals = nullptr;
    std::string m_name;
    std::vector<uint16_t>* vflows = nullptr;
    std::vector<uint16_t>* m_correspondence = nullptr;
    short m_leftClip = -1, m_rightClip = -1, m_leftClip2 = -1, m_rightClip2 = -1;
    std::vector<uint16_t> m_baseFlows;  // 0-based flow of each base
    std::vector<float> m_flowAlign;     // per flow, distance from a whole number of bases
    std::vector<float> m_baseAlign;     // per base, alignment of the flows around it
    std::vector<float> m_readScores;    // the negated separation score, once computed
    // Scratch of the separation score and the smoothing, kept across reads.
    std::vector<normal_distribution> m_dists;
    std::vector<double> m_cutoffs;
    std::vector<float> m_smoothed;
};

std::ostream& operator<<(std::ostream& out, SffRead& read);

// Centred moving mean: output k is the mean of inputs max(0, k - width) to
// min(n - 1, k + width), from a running sum in extended precision.
template <typename InIt, typename OutIt>
void MeanWindow(InIt first, InIt last, OutIt out, int width)
{
    const long n = long(last - first);
    if (n <= 0)
        return;
    const long w = width < 0 ? 0 : width;
    long double sum = 0.0L;
    for (long i = 0; i <= w && i < n; ++i)
        sum += first[i];
    for (long k = 0; k < n; ++k) {
        long lo = k > w ? k - w : 0;
        long hi = k + w < n - 1 ? k + w : n - 1;
        *out = float(sum / (long double)(hi - lo + 1));
        ++out;
        if (k + w + 1 < n)
            sum += first[k + w + 1];
        if (k >= w)
            sum -= first[k - w];
    }
}
