// The monitor's own clock: the times of its looks at the block.
#ifndef LUMIVAR_MONITOR_MONITOR_CLOCK_H
#define LUMIVAR_MONITOR_MONITOR_CLOCK_H

#include <chrono>

namespace lumivar::monitor {

using Clock = std::chrono::steady_clock;
using Moment = Clock::time_point;

} // namespace lumivar::monitor

#endif
