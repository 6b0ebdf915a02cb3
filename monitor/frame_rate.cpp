#include "frame_rate.h"

namespace lumivar::monitor {

void FrameRate::Add(Moment now, const VirtualInterfaceFrame& newestComplete) {
  if (!looks_.empty() && !Continues(looks_.back(), newestComplete)) {
    looks_.clear();
  }
  looks_.push_back({now, newestComplete.number, newestComplete.breakStartNs,
                    newestComplete.periodNs});
  while (looks_.size() > 2 && looks_[1].time <= now - kFrameRateWindow) {
    looks_.pop_front();
  }
}

void FrameRate::Restart() { looks_.clear(); }

std::optional<FramePace> FrameRate::Pace() const {
  if (looks_.empty()) {
    return std::nullopt;
  }
  if (Stopped()) {
    return FramePace{};
  }
  const Look& oldest = looks_.front();
  const Look& newest = looks_.back();
  // Every frame from the oldest to the newest is complete: together they last from the
  // oldest one's break to the break after the newest one.
  const std::uint64_t frames = newest.number - oldest.number + 1;
  const std::uint64_t lasted = newest.breakStartNs + newest.periodNs - oldest.breakStartNs;
  if (lasted == 0) {
    return std::nullopt; // breaks that came at the same moment tell no rate
  }
  return FramePace{static_cast<double>(frames) * 1e9 / static_cast<double>(lasted),
                   (lasted + frames / 2) / frames};
}

// Frame numbers and break starts only go back when the virtual interface was reset; a frame
// with the number of the last one seen but another break is of a new count too.
bool FrameRate::Continues(const Look& last, const VirtualInterfaceFrame& frame) {
  if (frame.number == last.number) {
    return frame.breakStartNs == last.breakStartNs;
  }
  return frame.number > last.number && frame.breakStartNs > last.breakStartNs;
}

// The looks reach back a whole window, and all of them saw the same frame.
bool FrameRate::Stopped() const {
  return looks_.back().time - looks_.front().time >= kFrameRateWindow &&
         looks_.back().number == looks_.front().number;
}

} // namespace lumivar::monitor
