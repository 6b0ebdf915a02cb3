#include "frame_rate.h"

namespace lumivar::monitor {

void FrameRate::Add(Moment now, std::uint64_t framesTotal) {
  // The counter only goes back when the virtual interface was reset: a new count begins.
  if (!looks_.empty() && framesTotal < looks_.back().framesTotal) {
    looks_.clear();
  }
  looks_.push_back({now, framesTotal});
  while (looks_.size() > 2 && looks_[1].time <= now - kFrameRateWindow) {
    looks_.pop_front();
  }
}

void FrameRate::Restart() { looks_.clear(); }

std::optional<double> FrameRate::PerSecond() const {
  if (looks_.size() < 2) {
    return std::nullopt;
  }
  const std::chrono::duration<double> span = looks_.back().time - looks_.front().time;
  if (span.count() <= 0) {
    return std::nullopt;
  }
  return static_cast<double>(looks_.back().framesTotal - looks_.front().framesTotal) / span.count();
}

} // namespace lumivar::monitor
