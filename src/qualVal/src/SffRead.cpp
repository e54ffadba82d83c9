/*
 * Wraps caller-owned vectors of bases, qualities, flow signals and 1-based base-to-flow indexes,
 * and computes one predictor vector per base for quality lookup. Reset stores the pointers,
 * converts flows and clips to 0-based, and clears the caches. GetPredictors computes a read-wide
 * separation score once and CacheFlowAlign fills per-base alignment values once; later calls reuse
 * both until the next Reset. The order and count of the predictors come from the static
 * SffPredictorParameters settings, so they match PredictorCount. The vectors must outlive every
 * call made before the next Reset.
 */
#include "SffRead.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "QualUtil.h"
#include "SffPredictorParameters.h"

typedef SffPredictorParameters P;

SffRead::SffRead() {}

SffRead::SffRead(std::vector<char>* vbases, std::vector<unsigned char>* vquals, std::string name,
                 std::vector<uint16_t>* vflows, std::vector<uint16_t>* vcorrespondence, short leftClip,
                 short rightClip)
{
    // Shares Reset's asserts that every vector is non-empty.
    Reset(vbases, vquals, name, vflows, vcorrespondence, leftClip, rightClip);
}

void SffRead::Reset(std::vector<char>* bases, std::vector<unsigned char>* quals, const std::string& name,
                    std::vector<uint16_t>* flows, std::vector<uint16_t>* correspondence, short leftClip,
                    short rightClip)
{
    assert(bases && !bases->empty());
    assert(quals && !quals->empty());
    assert(flows && !flows->empty());
    assert(correspondence && !correspondence->empty());
    vbases = bases;
    vquals = quals;
    m_name = name;
    vflows = flows;
    m_correspondence = correspondence;
    m_baseFlows.resize(correspondence->size());
    for (size_t i = 0; i < correspondence->size(); ++i)
        m_baseFlows[i] = uint16_t((*correspondence)[i] - 1);
    m_leftClip = m_leftClip2 = short(leftClip - 1);
    m_rightClip = m_rightClip2 = short(rightClip - 1);
    m_flowAlign.clear();
    m_baseAlign.clear();
    m_readScores.clear();
}

// Takes the larger left clip, with anything below 1 becoming 0. A right clip of -1 means the whole
// read, and the smaller right clip wins. rescoreRead's clips 1 and 10 on a 10-base read give (0,
// 9).
std::pair<short, short> SffRead::Clips()
{
    int left = m_leftClip > m_leftClip2 ? m_leftClip : m_leftClip2;
    if (left < 1)
        left = 0;
    unsigned n = unsigned(_numBases());
    unsigned r1 = m_rightClip == -1 ? n : unsigned(m_rightClip);
    unsigned r2 = m_rightClip2 == -1 ? n : unsigned(m_rightClip2);
    unsigned right = r1 < r2 ? r1 : r2;
    assert(int(right) >= left);
    return std::make_pair(short(left), short(right));
}

void SffRead::GetPredictors(std::vector<float>& predictors, int pos)
{
    if (m_readScores.empty()) {
        std::pair<short, short> clips = Clips();
        unsigned startFlow = m_baseFlows[clips.first];
        // Right clip 9 on a 10-base read is not numBases, so the end flow is the flow of base 9.
        unsigned endFlow = clips.second == _numBases() ? unsigned(_numFlows()) : m_baseFlows[clips.second];
        // End flow 0 stands for the whole flowgram. A read whose bases share
        // one later flow leaves no range to score: treat it as a read whose
        // empty and one-base flows cannot be told apart.
        unsigned effectiveEnd = endFlow == 0 ? unsigned(_numFlows()) : endFlow;
        float score = startFlow < effectiveEnd ? SeparationScore(startFlow, endFlow, 2)
                                               : float(EvaluateFlow::BAD_MEANS);
        // Stored negated; every base of the read shares this one score.
        m_readScores.push_back(-score);
    }
    predictors.clear();
    int d;
    // With posStart 35, base 40 (posType 0) gives distance 5. posType 1 measures from the base's
    // flow instead, and any other value ends the process.
    if (P::posType_ == 0)
        d = P::posStart_ - pos;
    else if (P::posType_ == 1)
        d = P::posStart_ - int(m_baseFlows[pos]);
    else {
        fprintf(stderr, "Unknown posType_ %d", P::posType_);
        safeExitQV(-1);
    }
    predictors.push_back(float(d < 0 ? -d : d));
    predictors.push_back(MaxFlowAlign(pos, P::flowalignMaxRadius_));
    predictors.push_back(m_readScores[0]);
    // The fourth predictor is _rounded of the base's 0-based flow.
    predictors.push_back(_rounded(m_baseFlows[pos]));
    PushCafie(predictors, pos);
    PushOther(predictors, pos);
}

void SffRead::PushCafie(std::vector<float>& predictors, int pos)
{
    // Neighbours outside the flowgram count as 0.
    int f = m_baseFlows[pos];
    // Flows repeat in cycles of four: f - 4 and f + 4 carry f's nucleotide.
    float previous = f >= 4 ? _rounded(f - 4) : 0.0f;
    float next = f + 4 < _numFlows() ? _rounded(f + 4) : 0.0f;
    switch (P::cafieValue_) {
    case 0: predictors.push_back(previous); break;
    case 1: predictors.push_back(next); break;
    case 2: predictors.push_back(previous + next); break;
    case 3: predictors.push_back(previous > next ? previous : next); break;
    // Only this case pushes two values, which matches the 2 that PredictorCount counts for cafie
    // 4.
    case 4:
        predictors.push_back(previous);
        predictors.push_back(next);
        break;
    default:
        fprintf(stderr, "Unknown type in SffRead::PushCafie: %d", P::cafieValue_);
        safeExitQV(-1);
    }
}

void SffRead::PushOther(std::vector<float>& predictors, int pos)
{
    switch (P::otherType_) {
    // Type 0 adds no predictor; PredictorCount counts none for it either.
    case 0: break;
    case 1: predictors.push_back(MaxFlowAlign(pos, P::otherWidth_)); break;
    case 2: predictors.push_back(MeanFlowAlign(pos, P::otherWidth_)); break;
    default:
        fprintf(stderr, "Unknown type in SffRead::PushOther: %d", P::otherType_);
        safeExitQV(-1);
    }
}

// Maximum over bases pos-width to pos+width, clipped to the read. Alignment values are never below
// 0, so starting from 0 loses nothing.
float SffRead::MaxFlowAlign(int pos, int width)
{
    if (m_baseAlign.empty())
        CacheFlowAlign();
    int lo = pos - width > 0 ? pos - width : 0;
    int hi = pos + width + 1 < _numBases() ? pos + width + 1 : _numBases();
    float best = 0.0f;
    for (int i = lo; i < hi; ++i)
        if (m_baseAlign[i] > best)
            best = m_baseAlign[i];
    return best;
}

float SffRead::MeanFlowAlign(int pos, int width)
{
    if (m_baseAlign.empty())
        CacheFlowAlign();
    int lo = pos - width > 0 ? pos - width : 0;
    int hi = pos + width + 1 < _numBases() ? pos + width + 1 : _numBases();
    // Only a read with no bases leaves an empty window here.
    if (hi <= lo)
        return 0.0f;
    float sum = 0.0f;
    for (int i = lo; i < hi; ++i)
        sum += m_baseAlign[i];
    return sum / float(hi - lo);
}

void SffRead::CacheFlowAlign()
{
    const int nf = _numFlows(), nb = _numBases();
    m_flowAlign.resize(nf);
    for (int i = 0; i < nf; ++i) {
        // Each value is the distance from the nearest multiple of 100, divided by 100, so it lies
        // in [0, 0.5]: a signal of 130 gives r=30, off=20 and 0.3.
        int r = (*vflows)[i] % 100;
        int off = 50 - r;
        m_flowAlign[i] = float(50 - (off < 0 ? -off : off)) / 100.0f;
    }
    m_baseAlign.resize(nb);
    // Mode 2 smooths over flows with radius flowalignRadius_, and each base takes the smoothed
    // value at its own flow.
    if (P::flowalign_ == 2) {
        m_smoothed.resize(nf);
        MeanWindow(m_flowAlign.begin(), m_flowAlign.end(), m_smoothed.begin(), P::flowalignRadius_);
        for (int i = 0; i < nb; ++i)
            m_baseAlign[i] = m_smoothed[m_baseFlows[i]];
        return;
    }
    const std::vector<char>& b = *vbases;
    for (int i = 0; i < nb; ++i) {
        int lo = i - 1 > 0 ? i - 1 : 0;
        int hi = i + 1 < nb - 1 ? i + 1 : nb - 1;
        // Mode 1 widens the window through runs of the same base letter on both sides. Other modes
        // use only the neighbouring bases i-1 and i+1.
        if (P::flowalign_ == 1) {
            while (lo > 0 && b[lo] == b[i])
                --lo;
            while (hi < nb - 1 && b[hi] == b[i])
                ++hi;
        }
        int f0 = m_baseFlows[lo], f1 = m_baseFlows[hi];
        // The swap keeps the loop running when base flows are not in order.
        if (f1 < f0)
            std::swap(f0, f1);
        double sum = 0.0;
        for (int f = f0; f <= f1; ++f)
            sum += m_flowAlign[f];
        // The mean is taken over the inclusive flow range, so the divisor is at least 1.
        m_baseAlign[i] = float(sum) / float(f1 - f0 + 1);
    }
}

float SffRead::SeparationScore(unsigned startFlow, unsigned endFlow, unsigned iterations)
{
    // End flow 0 stands for the whole flowgram, as GetPredictors relies on.
    if (endFlow == 0)
        endFlow = unsigned(_numFlows());
    assert(startFlow < endFlow && endFlow <= unsigned(_numFlows()));
    // Starts with cutoffs 50 and 150, then alternates between fitting the distributions and moving
    // the cutoffs.
    m_cutoffs.assign(2, 0.0);
    m_cutoffs[0] = 50.0;
    m_cutoffs[1] = 150.0;
    for (unsigned it = 0; it < iterations; ++it) {
        EvaluateFlow::CalcDistributions(vflows->begin() + startFlow, vflows->begin() + endFlow, m_dists, m_cutoffs);
        // Means out of order or a zero spread stop the loop with BAD_MEANS.
        if (!(m_dists[0].mu_ < m_dists[1].mu_) || m_dists[0].sigma_ == 0.0f || m_dists[1].sigma_ == 0.0f)
            return float(EvaluateFlow::BAD_MEANS);
        EvaluateFlow::ComputeCutoffs(m_dists, m_cutoffs);
    }
    return EvaluateFlow::OverlapScore(m_dists);
}

std::ostream& operator<<(std::ostream& out, SffRead& read)
{
    out << read.Name() << '\n';
    out.write(read.Bases()->data(), std::streamsize(read.Bases()->size()));
    out << '\n' << "cycle\tT\tA\tC\tG\n";
    const std::vector<uint16_t>& flows = *read.Flows();
    // Prints whole cycles of four flows, each labelled by its first flow index; 10 flows print
    // rows 0 and 4, and flows 8 and 9 are left out.
    for (size_t c = 0; (c + 1) * 4 <= flows.size(); ++c) {
        out << 4 * c << '\t';
        for (size_t i = 0; i < 4; ++i)
            out << flows[4 * c + i] << '\t';
        out << '\n';
    }
    return out;
}
