// The client's readers, on frames that another thread sends, as later tests will use them.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dll_fixture.h"
#include "dmx_sender.h"

namespace virtual_interface::testing {
namespace {

class VirtualInterfaceDllClient : public DllTest {};

TEST_F(VirtualInterfaceDllClient, WaitsForFramesAnotherThreadSends) {
  std::thread sender([this] {
    const d2xx::Handle handle = OpenForDmx(driver);
    // A frame counts as complete only when the next break begins, so three have to be sent for two
    // to complete.
    for (int frame = 0; frame < 3; ++frame) SendFrame(driver, handle, 0, SlotPattern(9));
    EXPECT_EQ(driver.FT_Close(handle), d2xx::kOk);
  });
  EXPECT_TRUE(device.WaitForFrames(2, std::chrono::seconds(10)));
  // Joined before the counts are read, so that the third frame is fully sent by then and no more
  // can arrive.
  sender.join();

  EXPECT_EQ(device.CompleteFrames(), 2u) << "the third frame has no next break yet";
  EXPECT_FALSE(device.WaitForFrames(3, std::chrono::milliseconds(20)));
  // Frames also lists the last frame, which CompleteFrames leaves out.
  EXPECT_EQ(device.Frames().size(), 3u);
}

TEST_F(VirtualInterfaceDllClient, GivesEachWrittenByteItsTime) {
  const d2xx::Handle handle = OpenForDmx(driver);
  SendFrame(driver, handle, 0, SlotPattern(4));
  ASSERT_EQ(driver.FT_Close(handle), d2xx::kOk);

  const std::vector<Write> writes = device.Writes();
  ASSERT_EQ(writes.size(), 2u);
  // The first write is the start code alone, the second the 512 slots.
  const Write& slots = writes[1];
  EXPECT_EQ(slots.byteCount, 512u);
  EXPECT_EQ(slots.bytes[511], SlotPattern(4)[511]);
  // A byte takes 44 microseconds on the line: 11 bits of 4 microseconds at DMX512's 250 kbit/s.
  // The last slot, index 511, therefore starts 511 * 44 = 22484 microseconds after the first.
  EXPECT_EQ(ByteTimeNs(slots, 511) - slots.startNs, std::uint64_t{511} * 44 * kMicrosecondNs);
  EXPECT_EQ(device.ReadCall(slots.call)->entryPoint, static_cast<std::uint32_t>(VI_FT_Write));
}

} // namespace
} // namespace virtual_interface::testing
