// Frames per second and the frame period, both from the same frames: the complete frames the
// looks of the last window saw.
//
// Their rate and mean period come from the frames' own times on the line clock, so the two
// readouts always tell the same story. Whether frames still come is judged over the
// monitor's own clock: the line clock is only read when the sender makes a call, so the last
// frames of a sender that stopped would otherwise keep their rate forever. Once a whole window
// of looks has seen no new frame, the line has stopped.
#ifndef LUMIVAR_MONITOR_FRAME_RATE_H
#define LUMIVAR_MONITOR_FRAME_RATE_H

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

#include "monitor_clock.h"
#include "virtual_interface_control.h"

namespace lumivar::monitor {

// Long enough to hold a few dozen frames at a usual rate, short enough that a change of the
// pause shows within a second; a line without a frame for this long has stopped, as a DMX
// receiver too would judge a line with no break for over a second.
constexpr std::chrono::milliseconds kFrameRateWindow{1000};

// What the frames of the window tell.
struct FramePace {
  double perSecond = 0;           // 0 once the line has stopped
  std::optional<std::uint64_t> periodNs; // their mean period; none once the line has stopped
};

class FrameRate {
public:
  // The newest complete frame as read at `now`; looks come in the order of their times.
  void Add(Moment now, const VirtualInterfaceFrame& newestComplete);
  // Forgets every look, as when another process is watched.
  void Restart();
  // Over the frames from the one the oldest look of the window saw (the one before the
  // window, so that the window is full) to the newest one; none until a frame was seen.
  std::optional<FramePace> Pace() const;

private:
  struct Look {
    Moment time;
    std::uint64_t number = 0;
    std::uint64_t breakStartNs = 0;
    std::uint64_t periodNs = 0;
  };
  static bool Continues(const Look& last, const VirtualInterfaceFrame& frame);
  bool Stopped() const;

  std::deque<Look> looks_;
};

} // namespace lumivar::monitor

#endif
