// Frames per second from the frame counter, over the monitor's own clock.
//
// The monitor's clock, not the line clock of the publication: the line clock is only read
// when the sender makes a call, so a sender that stopped would keep showing its last rate;
// over the monitor's clock the rate falls to zero once no frames come.
#ifndef LUMIVAR_MONITOR_FRAME_RATE_H
#define LUMIVAR_MONITOR_FRAME_RATE_H

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

#include "monitor_clock.h"

namespace lumivar::monitor {

// Long enough that one frame more or less moves a usual rate by a few percent, short
// enough that a change of the pause shows within a second.
constexpr std::chrono::milliseconds kFrameRateWindow{1000};

class FrameRate {
public:
  // The frame counter as read at `now`; looks come in the order of their times.
  void Add(Moment now, std::uint64_t framesTotal);
  // Forgets every look, as when another process is watched.
  void Restart();
  // Over the looks of the last window (from the newest one back), and the one before them,
  // so that the window is full; none until two looks lie apart.
  std::optional<double> PerSecond() const;

private:
  struct Look {
    Moment time;
    std::uint64_t framesTotal = 0;
  };
  std::deque<Look> looks_;
};

} // namespace lumivar::monitor

#endif
