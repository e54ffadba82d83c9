// An object that describes and takes the settings of a predictor computation
// as text.
#pragma once

#include <string>

class PredictorParameterHandler {
public:
    virtual ~PredictorParameterHandler() {}
    virtual std::string GetPredictorParameters() const = 0;
    virtual void SetPredictorParameters(const std::string& text) = 0;
};
