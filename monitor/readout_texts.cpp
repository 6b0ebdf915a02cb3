/*
 * Turns numbers and states from the published block into the short texts of the readouts. The
 * functions keep nothing between calls, so equal input gives equal text.
 */
#include "readout_texts.h"

#include <cmath>
#include <cstdio>

namespace lumivar::monitor {
namespace {

// The result holds at most 127 bytes; snprintf cuts the rest. The values pass through C varargs,
// where each type must match its format, hence the casts at the callers.
template <typename... Values> std::string Printed(const char* format, Values... values) {
  char text[128];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

char ParityLetter(std::uint8_t parity) {
  // FT_SetDataCharacteristics's parity values: none, odd, even, mark, space.
  constexpr char kLetters[] = "NOEMS";
  // The array's size counts its ending zero, so 6 - 1 leaves 0 to 4 as indexes, and a parity of 5
  // gives a question mark.
  return parity < sizeof kLetters - 1 ? kLetters[parity] : '?';
}

} // namespace

const char* const kNothing = "\u2014";

std::string WatchText(const Watched& watched) {
  const unsigned long id = watched.processId;
  switch (watched.watch) {
  case Watch::WaitingForAny:
    return "Waiting for a program that uses the virtual interface\u2026";
  case Watch::WaitingForProcess:
    return Printed("Waiting for process %lu to use the virtual interface\u2026", id);
  case Watch::Watching:
    if (watched.programName.empty()) {
      return Printed("Watching process %lu", id);
    }
    return Printed("Watching %s (process %lu)", watched.programName.c_str(), id);
  case Watch::NotRunning:
    break;
  }
  return Printed("Process %lu is not running", id);
}

// Falls back on the process id when the name is empty, and leaves out the time when there is none.
// Process 1234 without a name, closed after a frame at 9:05:07, gives "Process 1234 closed the
// interface: last frame at 09:05:07".
std::string HeldText(const Watched& program, LineEnd end, std::optional<TimeOfDay> lastFrame) {
  const std::string who =
      program.programName.empty()
          ? Printed("Process %lu", static_cast<unsigned long>(program.processId))
          : program.programName;
  const char* what = end == LineEnd::ProgramEnded ? "ended" : "closed the interface";
  if (!lastFrame) {
    return Printed("%s %s", who.c_str(), what);
  }
  return Printed("%s %s: last frame at %02d:%02d:%02d", who.c_str(), what, lastFrame->hour,
                 lastFrame->minute, lastFrame->second);
}

std::string StartCodeText(const VirtualInterfaceFrame& frame) {
  return Printed("%u (0x%02X)", unsigned{frame.startCode}, unsigned{frame.startCode});
}

std::string MicrosecondsText(std::uint64_t nanoseconds) {
  return Printed("%.1f \u00b5s", static_cast<double>(nanoseconds) / 1e3);
}

std::string MillisecondsText(std::uint64_t nanoseconds) {
  return Printed("%.2f ms", static_cast<double>(nanoseconds) / 1e6);
}

std::string RateText(double framesPerSecond) { return Printed("%.1f", framesPerSecond); }

std::string CountText(std::uint64_t count) {
  return Printed("%llu", static_cast<unsigned long long>(count));
}

std::string LineText(const VirtualInterfaceLineSettings& line) {
  return Printed("%lu baud %u%c%u", static_cast<unsigned long>(line.baudRate),
                 unsigned{line.dataBits}, ParityLetter(line.parity), unsigned{line.stopBits});
}

std::string DeviceText(const VirtualInterfaceCounters& counters) {
  return counters.devicePresent != 0 ? "Plugged in" : "Unplugged";
}

std::string InterfaceText(const VirtualInterfaceCounters& counters) {
  // Checked first, so the stale mark shows only while a handle is open.
  if (counters.openHandle == 0) {
    return "Not open";
  }
  return counters.openHandleUnplugged != 0 ? "Open, stale since unplugged" : "Open";
}

std::string ChannelText(std::size_t index, SlotLevel level) {
  const unsigned long channel = static_cast<unsigned long>(index) + 1;
  // Tests whether there is a level, not its value: a level of 0 is still shown, as "0 (0%)".
  if (!level) {
    return Printed("Channel %lu: not in the frame", channel);
  }
  // Rounds to the nearest whole percent: 127 gives 49.8 and shows 50, 254 gives 99.6 and shows
  // 100, so 100% can stand for a level just below full.
  const long percent = std::lround(*level * 100.0 / 255);
  return Printed("Channel %lu: %u (%ld%%)", channel, unsigned{*level}, percent);
}

} // namespace lumivar::monitor
