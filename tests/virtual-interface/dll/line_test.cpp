// A DMX sender's frames through the real DLL, with real waits under Wine. The recorded times
// are the model's line times; only their lower bounds are exact and checked here. How far a
// busy machine's waits go beyond them, and the processor time they take, the benchmark
// (bench/virtual_line_bench.cpp) measures.
#include <gtest/gtest.h>

#include <chrono>

#include "dll_fixture.h"
#include "dmx_sender.h"

namespace virtual_interface::testing {
namespace {

constexpr std::uint64_t kControlCallNs = 250 * kMicrosecondNs;
// The bytes' USB transfer, then 512 bytes of 44 us.
constexpr std::uint64_t kSlotsWriteNs = VI_WRITE_TRANSFER_NS + 22'528 * kMicrosecondNs;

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
  EXPECT_GE(frame.markAfterBreakNs, VI_WRITE_TRANSFER_NS);
  EXPECT_GE(frame.periodNs, kControlCallNs + VI_WRITE_TRANSFER_NS + 44 * kMicrosecondNs +
                                kSlotsWriteNs + kControlCallNs);

  const std::optional<Call> slotsWrite = LastCallOf(VI_FT_Write);
  ASSERT_TRUE(slotsWrite);
  EXPECT_EQ(slotsWrite->exitNs - slotsWrite->entryNs, kSlotsWriteNs);
}

TEST_F(VirtualInterfaceDllLine, CallsWaitOutTheirLineTime) {
  const d2xx::Handle handle = OpenForDmx(driver);
  const std::uint64_t firstCall = device.ReadCounters().callsTotal;
  const auto wallBefore = std::chrono::steady_clock::now();
  for (int frame = 0; frame < 10; ++frame) SendFrame(driver, handle, 0, SlotPattern(0));
  const std::chrono::nanoseconds wall = std::chrono::steady_clock::now() - wallBefore;
  ASSERT_EQ(driver.FT_Close(handle), d2xx::kOk);

  const std::optional<Call> first = device.ReadCall(firstCall);
  const std::optional<Call> last = device.ReadCall(firstCall + 39);
  ASSERT_TRUE(first && last);
  const auto lineTimeNs = static_cast<std::int64_t>(last->exitNs - first->entryNs);
  EXPECT_GE(wall.count(), lineTimeNs) << "no call returns before its line time is over";
}

} // namespace
} // namespace virtual_interface::testing
