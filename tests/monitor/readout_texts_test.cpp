// The readouts' texts, as a person reads them.
#include <gtest/gtest.h>

#include <string>

#include "readout_texts.h"

namespace lumivar::monitor {
namespace {

// Checks the monitor's readout texts against the exact strings expected. Each row of the table at
// the end calls one text function, mostly on a struct built by a small helper, and stores the
// result beside its expected string; a single parameterized test then compares the two. GoogleTest
// evaluates the table while it registers tests, so the text functions have already run before a
// test body starts.
struct TextCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  std::string shown;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextCase; without it a row is printed as raw bytes.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

VirtualInterfaceFrame WithStartCode(std::uint8_t startCode) {
  VirtualInterfaceFrame frame{};
  frame.startCode = startCode;
  return frame;
}

// The last three arguments share one type, so a swapped pair still compiles. Parity is a number
// that the text turns into a letter: 7, 2, 1 reads "7E1", and 9, which has no letter, reads "?".
VirtualInterfaceLineSettings Line(std::uint32_t baudRate, std::uint8_t dataBits,
                                  std::uint8_t parity, std::uint8_t stopBits) {
  VirtualInterfaceLineSettings line{};
  line.baudRate = baudRate;
  line.dataBits = dataBits;
  line.parity = parity;
  line.stopBits = stopBits;
  return line;
}

// The handle stays 64 bits wide: 0x5649'0000'0000 cut to 32 bits would be 0, which reads "Not
// open".
VirtualInterfaceCounters Device(std::uint32_t present, std::uint64_t handle, std::uint32_t stale) {
  VirtualInterfaceCounters counters{};
  counters.devicePresent = present;
  counters.openHandle = handle;
  counters.openHandleUnplugged = stale;
  return counters;
}

class MonitorReadoutText : public ::testing::TestWithParam<TextCase> {};

// The comparison is exact, so rounding and padding count too: 12345 ns must read 12.3 µs, and
// 9:05:07 keeps its leading zeros.
TEST_P(MonitorReadoutText, Reads) { EXPECT_EQ(GetParam().shown, GetParam().expected); }

// ChannelText takes a slot counted from 0 and shows a channel counted from 1: slot 511 at level
// 128 is channel 512, and 128 / 255 is 50.2, shown as 50%. Process 4000000000 exceeds the signed
// 32-bit range, so a signed conversion would show it as negative.
INSTANTIATE_TEST_SUITE_P(
    Texts, MonitorReadoutText,
    ::testing::Values(
        TextCase{"WaitingForAny", WatchText({Watch::WaitingForAny, 0, {}}),
                 "Waiting for a program that uses the virtual interface\u2026"},
        TextCase{"WaitingForProcess", WatchText({Watch::WaitingForProcess, 316, {}}),
                 "Waiting for process 316 to use the virtual interface\u2026"},
        TextCase{"WatchingANamedProgram", WatchText({Watch::Watching, 316, "LumivarTester.exe"}),
                 "Watching LumivarTester.exe (process 316)"},
        TextCase{"WatchingAnUnnamedProgram", WatchText({Watch::Watching, 316, {}}),
                 "Watching process 316"},
        TextCase{"NotRunning", WatchText({Watch::NotRunning, 4000000000u, {}}),
                 "Process 4000000000 is not running"},
        TextCase{"EndedAtATime",
                 HeldText({Watch::Watching, 316, "LumivarTester.exe"}, LineEnd::ProgramEnded,
                          TimeOfDay{9, 5, 7}),
                 "LumivarTester.exe ended: last frame at 09:05:07"},
        TextCase{"ClosedAtATime",
                 HeldText({Watch::Watching, 316, "Host.exe"}, LineEnd::InterfaceClosed,
                          TimeOfDay{23, 59, 0}),
                 "Host.exe closed the interface: last frame at 23:59:00"},
        TextCase{"UnnamedEndedAtNoTimeSeen",
                 HeldText({Watch::Watching, 316, {}}, LineEnd::ProgramEnded, std::nullopt),
                 "Process 316 ended"},
        TextCase{"NullStartCode", StartCodeText(WithStartCode(0)), "0 (0x00)"},
        TextCase{"TextStartCode", StartCodeText(WithStartCode(0x17)), "23 (0x17)"},
        TextCase{"HighStartCode", StartCodeText(WithStartCode(0xCC)), "204 (0xCC)"},
        TextCase{"Break", MicrosecondsText(176000), "176.0 \u00b5s"},
        TextCase{"MarkAfterBreak", MicrosecondsText(12345), "12.3 \u00b5s"},
        TextCase{"LongBreak", MicrosecondsText(1250000), "1250.0 \u00b5s"},
        TextCase{"FramePeriod", MillisecondsText(22676000), "22.68 ms"},
        TextCase{"Rate", RateText(44.06), "44.1"}, TextCase{"Stopped", RateText(0.0), "0.0"},
        TextCase{"Count", CountText(18446744073709551615ull), "18446744073709551615"},
        TextCase{"DmxLine", LineText(Line(250000, 8, 0, 2)), "250000 baud 8N2"},
        TextCase{"PowerOnLine", LineText(Line(9600, 8, 0, 1)), "9600 baud 8N1"},
        TextCase{"EvenParity", LineText(Line(250000, 7, 2, 1)), "250000 baud 7E1"},
        TextCase{"UnknownParity", LineText(Line(250000, 8, 9, 1)), "250000 baud 8?1"},
        TextCase{"PluggedIn", DeviceText(Device(1, 0, 0)), "Plugged in"},
        TextCase{"Unplugged", DeviceText(Device(0, 0, 0)), "Unplugged"},
        TextCase{"NotOpen", InterfaceText(Device(1, 0, 0)), "Not open"},
        TextCase{"Open", InterfaceText(Device(1, 0x1000, 0)), "Open"},
        // A 64-bit program's handle whose low 32 bits are all zero, read by a monitor of
        // either bitness.
        TextCase{"OpenAbove4GiB", InterfaceText(Device(1, 0x5649'0000'0000, 0)), "Open"},
        TextCase{"Stale", InterfaceText(Device(1, 0x1000, 1)), "Open, stale since unplugged"},
        TextCase{"FullChannel", ChannelText(0, 255), "Channel 1: 255 (100%)"},
        TextCase{"HalfChannel", ChannelText(511, 128), "Channel 512: 128 (50%)"},
        TextCase{"DarkChannel", ChannelText(44, 0), "Channel 45: 0 (0%)"},
        TextCase{"ChannelNotSent", ChannelText(99, std::nullopt), "Channel 100: not in the frame"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace lumivar::monitor
