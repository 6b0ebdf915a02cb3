// Faults planned by a test, per entry point: fail always, or for the next N calls.
#ifndef VIRTUAL_INTERFACE_FAULT_PLAN_H
#define VIRTUAL_INTERFACE_FAULT_PLAN_H

#include <array>
#include <cstdint>
#include <optional>

#include "d2xx.h"
#include "entry_point.h"

namespace virtual_interface {

class FaultPlan {
public:
  // Each replaces whatever was planned for the entry point.
  void FailAlways(EntryPoint entryPoint, d2xx::Status status);
  void FailNext(EntryPoint entryPoint, std::uint32_t count, d2xx::Status status);
  // The same after `succeedFirst` more calls have gone through (say, the second of two purges).
  void FailAfter(EntryPoint entryPoint, std::uint32_t succeedFirst, std::uint32_t count,
                 d2xx::Status status);
  void Clear(EntryPoint entryPoint) { plans_[IndexOf(entryPoint)] = Plan{}; }
  void ClearAll() { plans_ = {}; }

  // The status a call of `entryPoint` is to fail with, if one is planned; the call counts
  // against a plan for the next N calls.
  std::optional<d2xx::Status> Take(EntryPoint entryPoint);

private:
  struct Plan {
    bool always = false;
    std::uint32_t callsLeft = 0;
    std::uint32_t succeedFirst = 0;
    d2xx::Status status = d2xx::kOk;
  };
  std::array<Plan, kEntryPointCount> plans_{};
};

} // namespace virtual_interface

#endif
