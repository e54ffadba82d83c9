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

std::string SffPredictorParameters::GetPredictorParameters() const
{
    std::ostringstream out;
    out << "cafie\t" << cafieValue_ << "\totherwidth\t" << otherWidth_ << "\tothertype\t" << otherType_
        << "\tflowalign\t" << flowalign_ << "\tflowalignRadius\t" << flowalignRadius_
        << "\tflowalignMaxRadius\t" << flowalignMaxRadius_ << "\tpostype\t" << posType_
        << "\tposstart\t" << posStart_ << "\t";
    return out.str();
}

void SffPredictorParameters::SetPredictorParameters(const std::string& text)
{
    std::istringstream in(text);
    std::string key, value;
    while (in >> key >> value) {
        int v = atoi(value.c_str());
        if (key == "cafie")
            cafieValue_ = v;
        else if (key == "otherwidth")
            otherWidth_ = v;
        else if (key == "othertype")
            otherType_ = v;
        else if (key == "flowalign")
            flowalign_ = v;
        else if (key == "flowalignradius")
            flowalignRadius_ = v;
        else if (key == "flowalignmaxradius")
            flowalignMaxRadius_ = v;
        else if (key == "postype")
            posType_ = v;
        else if (key == "posstart")
            posStart_ = v;
        else {
            fprintf(stderr, "Unknown parameter type %s", key.c_str());
            safeExitQV(-1);
        }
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
