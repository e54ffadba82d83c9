// The class-wide settings that choose the predictors of a flowgram base.
#pragma once

#include <string>

#include "PredictorParameterHandler.h"

class SffPredictorParameters : public PredictorParameterHandler {
public:
    std::string GetPredictorParameters() const override;
    void SetPredictorParameters(const std::string& text) override;
    void SetFromFile(const std::string& path);

    // Length of the predictor vector the current settings produce.
    static int PredictorCount();

    static int cafieValue_;          // neighbour signals: 0 previous, 1 next, 2 sum, 3 larger, 4 both
    static int otherWidth_;          // half-width of the window predictor
    static int otherType_;           // window predictor: 0 none, 1 maximum, 2 mean
    static int flowalign_;           // base alignment: 0 neighbours, 1 past equal bases, 2 smoothed flows
    static int flowalignRadius_;     // smoothing radius in flows (flowalign_ 2)
    static int flowalignMaxRadius_;  // half-width of the window maximum
    static int posType_;             // position counts bases (0) or flows (1)
    static int posStart_;            // reference position
};
