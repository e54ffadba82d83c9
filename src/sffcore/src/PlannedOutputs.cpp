/*
 * Holds plans in a process-lifetime map keyed by exact path; outputPlanFor returns the held plan
 * or makes a fresh one without holding it.
 */
#include "PlannedOutputs.h"

#include <unordered_map>

namespace {

std::unordered_map<std::string, OutputPlan>& heldPlans() {
    static auto* plans = new std::unordered_map<std::string, OutputPlan>;  // outlives the exit handlers
    return *plans;
}

}  // namespace

void holdOutputPlan(const std::string& path, const OutputPlan& plan) { heldPlans()[path] = plan; }

OutputPlan outputPlanFor(const std::string& path) {
    auto held = heldPlans().find(path);
    return held != heldPlans().end() ? held->second : planOutput(path);
}
