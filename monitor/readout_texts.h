// The texts of the monitor's readouts, from what the virtual interface published.
#ifndef LUMIVAR_MONITOR_READOUT_TEXTS_H
#define LUMIVAR_MONITOR_READOUT_TEXTS_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "monitor_clock.h"
#include "publication_copy.h"
#include "slot_changes.h"
#include "watched.h"

namespace lumivar::monitor {

using virtual_interface::Watch;
using virtual_interface::Watched;

// Shown where there is nothing to show yet: no process watched, or no frame complete.
extern const char* const kNothing;

// Which process the monitor watches, or what it waits for.
std::string WatchText(const Watched& watched);

// How a line that the monitor keeps showing came to an end.
enum class LineEnd {
  ProgramEnded,
  InterfaceClosed,
};

// What the monitor says of the line of `program` (a watched one) that it keeps showing once
// the line came to an end: the program's name, how the line ended, and the time of day the
// monitor saw its last frame arrive, if it saw that.
std::string HeldText(const Watched& program, LineEnd end, std::optional<TimeOfDay> lastFrame);

// Readouts of a frame; the frame must be complete.
std::string StartCodeText(const VirtualInterfaceFrame& frame);
std::string MicrosecondsText(std::uint64_t nanoseconds);
std::string MillisecondsText(std::uint64_t nanoseconds);

std::string RateText(double framesPerSecond);
std::string CountText(std::uint64_t count);
std::string LineText(const VirtualInterfaceLineSettings& line);
std::string DeviceText(const VirtualInterfaceCounters& counters);
std::string InterfaceText(const VirtualInterfaceCounters& counters);
// Slot `index` (0-based) as a person names it: channel index + 1.
std::string ChannelText(std::size_t index, SlotLevel level);

} // namespace lumivar::monitor

#endif
