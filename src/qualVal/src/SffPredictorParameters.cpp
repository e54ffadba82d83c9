#include "SffPredictorParameters.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "QualUtil.h"

int SffPredictorParameters::cafieValue_ = 0;
int SffPredictorParameters::otherWidth_ = 10;
int SffPredictorParameters::otherType_ = 2;
int SffPredictorParameters::flowalign_ = 0;
int SffPredictorParameters::flowalignRadius_ = 2;
int SffPredictorParameters::flowalignMaxRadius_ = 1;
int SffPredictorParameters::posType_ = 0;
int SffPredictorParameters::posStart_ = 35;

namespace {
// The key each setting is read under, and the one it is listed under: two of
// the listed keys are spelled in mixed case and cannot be read back.
struct Setting {
    const char* key;
    const char* listedKey;
    int* value;
};
const Setting SETTINGS[] = {
    {"cafie", "cafie", &SffPredictorParameters::cafieValue_},
    {"otherwidth", "otherwidth", &SffPredictorParameters::otherWidth_},
    {"othertype", "othertype", &SffPredictorParameters::otherType_},
    {"flowalign", "flowalign", &SffPredictorParameters::flowalign_},
    {"flowalignradius", "flowalignRadius", &SffPredictorParameters::flowalignRadius_},
    {"flowalignmaxradius", "flowalignMaxRadius", &SffPredictorParameters::flowalignMaxRadius_},
    {"postype", "postype", &SffPredictorParameters::posType_},
    {"posstart", "posstart", &SffPredictorParameters::posStart_},
};
}

std::string SffPredictorParameters::GetPredictorParameters() const
{
    std::ostringstream out;
    for (const Setting& s : SETTINGS)
        out << s.listedKey << '\t' << *s.value << '\t';
    return out.str();
}

void SffPredictorParameters::SetPredictorParameters(const std::string& text)
{
    std::istringstream in(text);
    std::string key, value;
    while (in >> key >> value) {
        const Setting* found = nullptr;
        for (const Setting& s : SETTINGS)
            if (key == s.key)
                found = &s;
        if (!found) {
            fprintf(stderr, "Unknown parameter type %s", key.c_str());
            safeExitQV(-1);
        }
        *found->value = atoi(value.c_str());
    }
}

void SffPredictorParameters::SetFromFile(const std::string& /*path*/)
{
    SetPredictorParameters(std::string());
}

int SffPredictorParameters::PredictorCount()
{
    // Position, window maximum, read score and homopolymer length, then the
    // neighbour signals and the window predictor.
    return 4 + (cafieValue_ == 4 ? 2 : 1) + (otherType_ == 1 || otherType_ == 2 ? 1 : 0);
}
