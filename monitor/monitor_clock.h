// The monitor's own clock: the times of its looks at the block.
#ifndef LUMIVAR_MONITOR_MONITOR_CLOCK_H
#define LUMIVAR_MONITOR_MONITOR_CLOCK_H

#include <chrono>

namespace lumivar::monitor {

using Clock = std::chrono::steady_clock;
using Moment = Clock::time_point;

// The time of day on the wall clock, as a person reads it: a look's, for the texts that name it.
struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

} // namespace lumivar::monitor

#endif
