/*
 * Keeps one plan per entry point and tells, call by call, whether a call is to fail. Planning
 * overwrites the slot; Take uses it up, unless the plan is to fail always.
 */
#include "fault_plan.h"

namespace virtual_interface {

void FaultPlan::FailAlways(EntryPoint entryPoint, d2xx::Status status) {
  plans_[IndexOf(entryPoint)] = Plan{true, 0, 0, status};
}

void FaultPlan::FailNext(EntryPoint entryPoint, std::uint32_t count, d2xx::Status status) {
  FailAfter(entryPoint, 0, count, status);
}

void FaultPlan::FailAfter(EntryPoint entryPoint, std::uint32_t succeedFirst, std::uint32_t count,
                          d2xx::Status status) {
  plans_[IndexOf(entryPoint)] = Plan{false, count, succeedFirst, status};
}

// After FailAfter with succeedFirst 1 and count 2, four calls get: nothing, the status, the
// status, nothing.
std::optional<d2xx::Status> FaultPlan::Take(EntryPoint entryPoint) {
  Plan& plan = plans_[IndexOf(entryPoint)];
  if (plan.always) return plan.status;
  if (plan.callsLeft == 0) return std::nullopt;
  if (plan.succeedFirst > 0) {
    --plan.succeedFirst;
    return std::nullopt;
  }
  --plan.callsLeft;
  return plan.status;
}

} // namespace virtual_interface
