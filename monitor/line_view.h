// What the monitor's window shows, from its looks at the published block: the readouts'
// texts, the slot levels with the lately changed ones lit, and which requests make sense.
// The window only draws it.
//
// When the watched program closes the interface or ends, its last frame and its counts stay,
// held and marked as that line's end, until the program opens the interface again or another
// program is watched. No frame period is ever taken across the time the interface was closed.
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

  // One look at `now`, `timeOfDay` on the wall clock: whom the reader watches, and the newest
  // whole copy of that process's block; none while watching means the writer was busy, and
  // the last copy stands.
  void Observe(const Watched& watched, const std::optional<Publication>& copy, Moment now,
               const TimeOfDay& timeOfDay);
  // The channel the Channel readout follows (0-based).
  void Select(std::size_t index);

  const std::string& Text(Readout readout) const;
  // A count of what must never happen is not zero.
  bool Alarming(Readout readout) const;
  SlotLevel Level(std::size_t index) const { return levels_[index]; }
  double Highlight(std::size_t index, Moment now) const { return changes_.Highlight(index, now); }
  std::size_t Selected() const { return selected_; }
  Requests Possible() const;
  // The levels shown are the last frame of a line that came to an end: its program closed
  // the interface or ended.
  bool Held() const { return End().has_value(); }

private:
  void Restart();
  void Take(const Publication& copy, Moment now, const TimeOfDay& timeOfDay);
  void TakeFrameTime(const Publication& copy, const TimeOfDay& timeOfDay);
  void TakePace(const Publication& copy, Moment now);
  void TakeLevels(const VirtualInterfaceFrame& frame);
  std::optional<LineEnd> End() const;
  void Write();
  void WritePace();
  void Write(Readout readout, std::string text);

  Watched watched_;
  // The process whose line is shown, and whether it has ended since.
  std::optional<Watched> shown_;
  bool ended_ = false;
  std::optional<Publication> newest_;
  // The newest complete frame seen, and the time of day it was first seen, if the monitor saw
  // it arrive.
  std::optional<VirtualInterfaceFrame> lastFrame_;
  std::optional<TimeOfDay> lastFrameAt_;
  // Frames numbered below this one began before the interface was last seen closed: the
  // frame rate takes none of them.
  std::uint64_t countFrom_ = 0;
  FrameRate rate_;
  SlotChanges changes_;
  SlotLevels levels_{};
  std::size_t selected_ = 0;
  std::array<std::string, kReadoutCount> texts_;
};

} // namespace lumivar::monitor

#endif
