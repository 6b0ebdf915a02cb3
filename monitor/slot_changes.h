// Which slots changed lately, so that the window can light them up for a moment.
#ifndef LUMIVAR_MONITOR_SLOT_CHANGES_H
#define LUMIVAR_MONITOR_SLOT_CHANGES_H

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "monitor_clock.h"

namespace lumivar::monitor {

constexpr std::size_t kSlotCount = 512;
// How long a changed slot stays lit; it fades out over that time.
constexpr std::chrono::milliseconds kHighlightTime{1500};

// A slot as the newest frame carried it: its level, or none when the frame was shorter.
using SlotLevel = std::optional<std::uint8_t>;
using SlotLevels = std::array<SlotLevel, kSlotCount>;

class SlotChanges {
public:
  // The slots of the newest frame at `now`. The first levels after a Restart are where the
  // watching begins: nothing has changed yet.
  void Observe(const SlotLevels& levels, Moment now);
  void Restart();
  // 1 right after slot `index` changed, falling to 0 over kHighlightTime.
  double Highlight(std::size_t index, Moment now) const;

private:
  std::optional<SlotLevels> previous_;
  std::array<std::optional<Moment>, kSlotCount> changedAt_{};
};

} // namespace lumivar::monitor

#endif
