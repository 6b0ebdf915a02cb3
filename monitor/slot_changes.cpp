/*
 * Compares each frame's slots with the previous frame's and keeps a time of last change per slot,
 * from which the fade is computed.
 */
#include "slot_changes.h"

#include <algorithm>

namespace lumivar::monitor {

void SlotChanges::Observe(const SlotLevels& levels, Moment now) {
  if (previous_) {
    for (std::size_t i = 0; i < kSlotCount; ++i) {
      if (levels[i] != (*previous_)[i]) {
        changedAt_[i] = now;
      }
    }
  }
  previous_ = levels;
}

void SlotChanges::Restart() {
  previous_.reset();
  changedAt_.fill(std::nullopt);
}

double SlotChanges::Highlight(std::size_t index, Moment now) const {
  if (!changedAt_[index]) {
    return 0;
  }
  const std::chrono::duration<double> age = now - *changedAt_[index];
  const std::chrono::duration<double> time = kHighlightTime;
  // An age of 375 ms out of 1500 gives 0.75; the clamp holds older changes at 0.
  return std::clamp(1 - age / time, 0.0, 1.0);
}

} // namespace lumivar::monitor
