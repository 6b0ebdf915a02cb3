// What the monitor's window shows, from its looks at the published block: the readouts'
// texts, the slot levels with the lately changed ones lit, and which requests make sense.
// The window only draws it.
#ifndef LUMIVAR_MONITOR_LINE_VIEW_H
#define LUMIVAR_MONITOR_LINE_VIEW_H

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "frame_rate.h"
#include "monitor_clock.h"
#include "publication_copy.h"
#include "readout_texts.h"
#include "slot_changes.h"

namespace lumivar::monitor {

using virtual_interface::Publication;

enum class Readout {
  Watch,
  StartCode,
  FramesPerSecond,
  FramePeriod,
  BreakLength,
  MarkAfterBreak,
  SlotsPerFrame,
  FramesTotal,
  Line,
  Device,
  Interface,
  CallsOnClosedHandle,
  OverlappingCalls,
  Channel,
};
constexpr std::size_t kReadoutCount = static_cast<std::size_t>(Readout::Channel) + 1;

// The requests a person can send now.
struct Requests {
  bool unplug = false;
  bool plugBack = false;
  bool failWrites = false;
};

class LineView {
public:
  LineView();

  // One look at `now`: whom the reader watches, and the newest whole copy of that process's
  // block; none while watching means the writer was busy, and the last copy stands.
  void Observe(const Watched& watched, const std::optional<Publication>& copy, Moment now);
  // The channel the Channel readout follows (0-based).
  void Select(std::size_t index);

  const std::string& Text(Readout readout) const;
  // A count of what must never happen is not zero.
  bool Alarming(Readout readout) const;
  SlotLevel Level(std::size_t index) const { return levels_[index]; }
  double Highlight(std::size_t index, Moment now) const { return changes_.Highlight(index, now); }
  std::size_t Selected() const { return selected_; }
  Requests Possible() const;

private:
  void Restart();
  void TakePace(const VirtualInterfaceFrame& frame, Moment now);
  void TakeLevels(const VirtualInterfaceFrame& frame);
  void Write();
  void WritePace();
  void Write(Readout readout, std::string text);

  Watched watched_;
  std::optional<Publication> newest_;
  FrameRate rate_;
  SlotChanges changes_;
  SlotLevels levels_{};
  std::size_t selected_ = 0;
  std::array<std::string, kReadoutCount> texts_;
};

} // namespace lumivar::monitor

#endif
