// A DMX sender's frames through the real DLL, with real waits under Wine. The recorded times
// are the model's line times; only their lower bounds are exact, the slack of a busy machine
// is allowed for generously.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>

#include "dll_fixture.h"
#include "dmx_sender.h"

namespace virtual_interface::testing {
namespace {

constexpr std::uint64_t kControlCallNs = 250 * kMicrosecondNs;
constexpr std::uint64_t kSlotsWriteNs = 22'528 * kMicrosecondNs; // 512 bytes of 44 us
constexpr std::uint64_t kGenerousNs = 250 * kMillisecondNs;

std::chrono::nanoseconds ThreadProcessorTime() {
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME user{};
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  const auto hundredNs = [](const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  return std::chrono::nanoseconds((hundredNs(kernel) + hundredNs(user)) * 100);
}

class VirtualInterfaceDllLine : public DllTest {};

TEST_F(VirtualInterfaceDllLine, DmxFrameIsRecordedWithItsTiming) {
  const d2xx::Handle handle = OpenForDmx(driver);
  const Slots slots = SlotPattern(5);
  SendFrame(driver, handle, 0, slots);
  SendFrame(driver, handle, 0, slots); // its break gives the first frame its period
  ASSERT_EQ(driver.FT_Close(handle), d2xx::kOk);

  const LineSettings settings = device.ReadLineSettings();
  EXPECT_EQ(settings.baudRate, kDmxBaudRate);
  EXPECT_EQ(settings.bitsPerCharacter, 11u);
  EXPECT_EQ(settings.rtsCleared, 1);
  EXPECT_EQ(settings.transmitPurges, 1u);
  EXPECT_EQ(settings.receivePurges, 1u);

  const std::vector<Frame> frames = device.Frames();
  ASSERT_EQ(frames.size(), 2u);
  const Frame& frame = frames[0];
  EXPECT_EQ(frame.startCode, 0);
  EXPECT_EQ(frame.slotCount, 512u);
  EXPECT_TRUE(std::equal(slots.begin(), slots.end(), frame.slots));
  EXPECT_GE(frame.breakLengthNs, kControlCallNs);
  EXPECT_LT(frame.breakLengthNs, kControlCallNs + kGenerousNs);
  EXPECT_LT(frame.markAfterBreakNs, kGenerousNs);
  const std::uint64_t leastPeriod =
      kControlCallNs + 44 * kMicrosecondNs + kSlotsWriteNs + kControlCallNs;
  EXPECT_GE(frame.periodNs, leastPeriod);
  EXPECT_LT(frame.periodNs, leastPeriod + kGenerousNs);

  const std::optional<Call> slotsWrite = LastCallOf(VI_FT_Write);
  ASSERT_TRUE(slotsWrite);
  EXPECT_EQ(slotsWrite->exitNs - slotsWrite->entryNs, kSlotsWriteNs);
}

TEST_F(VirtualInterfaceDllLine, CallsWaitOutTheirLineTimeWithoutKeepingTheProcessorBusy) {
  const d2xx::Handle handle = OpenForDmx(driver);
  const std::uint64_t firstCall = device.ReadCounters().callsTotal;
  const auto wallBefore = std::chrono::steady_clock::now();
  const std::chrono::nanoseconds processorBefore = ThreadProcessorTime();
  for (int frame = 0; frame < 10; ++frame) SendFrame(driver, handle, 0, SlotPattern(0));
  const std::chrono::nanoseconds processor = ThreadProcessorTime() - processorBefore;
  const std::chrono::nanoseconds wall = std::chrono::steady_clock::now() - wallBefore;
  ASSERT_EQ(driver.FT_Close(handle), d2xx::kOk);

  const std::optional<Call> first = device.ReadCall(firstCall);
  const std::optional<Call> last = device.ReadCall(firstCall + 39);
  ASSERT_TRUE(first && last);
  const auto lineTimeNs = static_cast<std::int64_t>(last->exitNs - first->entryNs);
  EXPECT_GE(wall.count(), lineTimeNs) << "no call returns before its line time is over";
  EXPECT_LT(processor.count(), lineTimeNs / 2) << "waiting must sleep, not spin";
}

} // namespace
} // namespace virtual_interface::testing
