// The plans a run made for its outputs when it judged them, held until the
// outputs are opened: each output is then written as it was judged, and a
// replaced file keeps what it was at that moment, whatever another user puts
// at its name meanwhile (see OutputPlan.h).
#pragma once

#include <string>

#include "OutputPlan.h"

// Holds `plan` for the output `path`, in place of any plan held before.
void holdOutputPlan(const std::string& path, const OutputPlan& plan);
// The plan held for `path`, or, for an output no check judged, one made now.
OutputPlan outputPlanFor(const std::string& path);
