// What the line carried, as the model rebuilds it into DMX frames.
#include <gtest/gtest.h>

#include <vector>

#include "dmx_sender.h"
#include "model_fixture.h"

namespace virtual_interface::testing {
namespace {

// Drives the model through driver calls on a port opened for DMX, then reads back the frames,
// calls and write records it rebuilt from them. Time comes from the fake host's clock, which moves
// as calls take their time and when a test advances it, so expected times are exact sums and not
// tolerances. Most of the tests take a clock reading or a call's entry time first and derive the
// rest from it. Records are numbered from zero in the order they were made, which is how a test
// picks out a break or a write.
constexpr Nanoseconds kControlCallTime = 100 * kMicrosecond;
constexpr Nanoseconds kPauseAfterBreakEdge = 12 * kMicrosecond;
constexpr Nanoseconds kDmxByteTime = 44 * kMicrosecond; // 11 bits at 250000 baud

class VirtualInterfaceModelFrames : public ModelTest {
protected:
  void SetUp() override {
    device->SetControlCallTime(kControlCallTime);
    handle = OpenForDmx(*device);
  }
  // The callback adds a 12 us pause after each break edge, so one pause falls inside the break and
  // one inside the mark that follows it.
  void Send(std::uint8_t startCode, const Slots& slots) {
    SendFrame(*device, handle, startCode, slots, [this] { host.Advance(kPauseAfterBreakEdge); });
  }
  void Write(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t written = 0;
    ASSERT_EQ(
        device->FT_Write(handle, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written),
        d2xx::kOk);
  }

  d2xx::Handle handle = nullptr;
};

TEST_F(VirtualInterfaceModelFrames, FrameIsRecordedWithItsTiming) {
  const Slots first = SlotPattern(1);
  const Nanoseconds breakOnEntered = host.Now();
  Send(0, first);
  Send(0x17, SlotPattern(2));

  ASSERT_EQ(device->Counters().framesTotal, 2u);
  const VirtualInterfaceFrame frame = Frame(0);
  // The break begins as FT_SetBreakOn's time has elapsed and ends as FT_SetBreakOff's has.
  EXPECT_EQ(frame.breakStartNs, breakOnEntered + kControlCallTime);
  // The break-on call has already returned when the break starts, so only the pause and the
  // break-off call count: 12 + 100 = 112 us.
  EXPECT_EQ(frame.breakLengthNs, kPauseAfterBreakEdge + kControlCallTime);
  EXPECT_EQ(frame.markAfterBreakNs, kPauseAfterBreakEdge + kWriteTransferTime);
  EXPECT_EQ(frame.startCode, 0);
  EXPECT_EQ(frame.slotCount, 512u);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), frame.slots));
  // Each of the two writes waits out its bytes' transfer before they reach the line.
  const Nanoseconds breakToBreak = kPauseAfterBreakEdge + kControlCallTime + kPauseAfterBreakEdge +
                                   2 * kWriteTransferTime + 513 * kDmxByteTime + kControlCallTime;
  // Without the two transfers this is 12 + 100 + 12 + 513 * 44 + 100 = 22,796 us; the last 100 us
  // is the next frame's break-on call, which must elapse before its break begins.
  EXPECT_EQ(frame.periodNs, breakToBreak);
  EXPECT_EQ(frame.flags, VI_FRAME_BREAK_ENDED | VI_FRAME_HAS_START_CODE | VI_FRAME_COMPLETE);

  const VirtualInterfaceFrame second = Frame(1);
  EXPECT_EQ(second.startCode, 0x17);
  EXPECT_EQ(second.breakStartNs, frame.breakStartNs + breakToBreak);
  EXPECT_EQ(second.flags & VI_FRAME_COMPLETE, 0u) << "no break after it yet: period unknown";
  EXPECT_EQ(second.periodNs, 0u);
}

TEST_F(VirtualInterfaceModelFrames, WriteIsKeptWithTheTimeOfEachByte) {
  Send(0, SlotPattern(3));
  const VirtualInterfaceCall slotsWrite = LastCall();
  // 512 bytes at 44 us each make 22,528 us on the line, on top of the transfer.
  EXPECT_EQ(slotsWrite.exitNs - slotsWrite.entryNs, kWriteTransferTime + 22'528 * kMicrosecond);

  // Write 0 is the start code, sent on its own, so the slots are write 1.
  const VirtualInterfaceWrite chunk = WriteRecord(1);
  EXPECT_EQ(chunk.call, slotsWrite.number);
  EXPECT_EQ(chunk.startNs, slotsWrite.entryNs + kWriteTransferTime);
  EXPECT_EQ(chunk.byteCount, 512u);
  EXPECT_EQ(chunk.bytes[511], SlotPattern(3)[511]);
  // A record holds one start time for the chunk; the time of a byte inside it is worked out from
  // the line settings stored beside it. Byte 100 starts 4,400 us after the first.
  EXPECT_EQ(chunk.startNs + VirtualInterfaceLineTimeNs(chunk.baudRate, chunk.bitsPerCharacter, 100),
            chunk.startNs + 100 * kDmxByteTime);
}

TEST_F(VirtualInterfaceModelFrames, OneWriteOfStartCodeAndSlotsSpansChunks) {
  ASSERT_EQ(device->FT_SetBreakOn(handle), d2xx::kOk);
  ASSERT_EQ(device->FT_SetBreakOff(handle), d2xx::kOk);
  // One start code and 600 slots. Values wrap at 256, so byte 0 gives start code 0, slot index 0
  // holds 1, and slot index 511 holds byte 512, which is 0 again.
  std::vector<std::uint8_t> bytes(1 + 600);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  const Nanoseconds start = host.Now();
  Write(bytes);

  const VirtualInterfaceFrame frame = Frame(0);
  EXPECT_EQ(frame.markAfterBreakNs, kWriteTransferTime)
      << "the line marks while the bytes written at once after the break are on their way";
  EXPECT_EQ(frame.startCode, 0);
  EXPECT_EQ(frame.slotCount, 600u) << "every slot is counted";
  EXPECT_EQ(frame.slots[0], 1);
  EXPECT_EQ(frame.slots[511], bytes[512]) << "the first 512 are kept";

  // One call leaves two records, because 601 bytes do not fit in one chunk.
  ASSERT_EQ(device->Counters().writesTotal, 2u);
  const VirtualInterfaceWrite rest = WriteRecord(1);
  EXPECT_EQ(rest.byteCount, 601u - VI_WRITE_CHUNK_BYTES);
  EXPECT_EQ(rest.bytes[0], bytes[VI_WRITE_CHUNK_BYTES]);
  // The second chunk follows the first on the line without a gap or a second transfer time, so it
  // starts once the first chunk's bytes have gone out.
  EXPECT_EQ(rest.startNs, start + kWriteTransferTime + VI_WRITE_CHUNK_BYTES * kDmxByteTime);
}

TEST_F(VirtualInterfaceModelFrames, BytesBeforeTheFirstBreakBelongToNoFrame) {
  Write({1, 2, 3});
  EXPECT_EQ(device->Counters().framesTotal, 0u);
  EXPECT_EQ(device->Counters().bytesOutsideFrames, 3u);
  EXPECT_EQ(WriteRecord(0).flags, VI_WRITE_OUTSIDE_FRAMES);
}

TEST_F(VirtualInterfaceModelFrames, BytesWrittenInBreakNeverReachTheLine) {
  ASSERT_EQ(device->FT_SetBreakOn(handle), d2xx::kOk);
  // These bytes must not be taken for a start code and a slot: the frame below still starts with 0
  // and has one slot.
  Write({9, 9});
  ASSERT_EQ(device->FT_SetBreakOff(handle), d2xx::kOk);
  host.Advance(kPauseAfterBreakEdge);
  Write({0, 5});

  const VirtualInterfaceFrame frame = Frame(0);
  EXPECT_EQ(device->Counters().bytesLostInBreak, 2u);
  EXPECT_EQ(WriteRecord(0).flags, VI_WRITE_LOST_IN_BREAK);
  EXPECT_EQ(frame.startCode, 0);
  EXPECT_EQ(frame.slotCount, 1u);
  EXPECT_EQ(frame.markAfterBreakNs, kPauseAfterBreakEdge + kWriteTransferTime);
}

// The break-off call outside a break still takes its time, so the clock is read after it. The
// break starts 100 us later, when the first break-on ends, and lasts through the second break-on
// and the break-off: 200 us.
TEST_F(VirtualInterfaceModelFrames, RepeatedBreakCallsDoNotSplitTheBreak) {
  ASSERT_EQ(device->FT_SetBreakOff(handle), d2xx::kOk); // not in break: nothing
  const Nanoseconds firstOn = host.Now();
  ASSERT_EQ(device->FT_SetBreakOn(handle), d2xx::kOk);
  ASSERT_EQ(device->FT_SetBreakOn(handle), d2xx::kOk);
  ASSERT_EQ(device->FT_SetBreakOff(handle), d2xx::kOk);

  ASSERT_EQ(device->Counters().framesTotal, 1u);
  EXPECT_EQ(Frame(0).breakStartNs, firstOn + kControlCallTime);
  EXPECT_EQ(Frame(0).breakLengthNs, 2 * kControlCallTime);
}

// The frame under way at the close lasts until the first break after the device is opened
// again: its period holds the time the device was closed, and it says so. The frames before
// and after it do not.
TEST_F(VirtualInterfaceModelFrames, TheFrameUnderWayAtACloseSpansIt) {
  Send(0, SlotPattern(1));
  Send(0, SlotPattern(2));
  ASSERT_EQ(device->FT_Close(handle), d2xx::kOk);
  host.Advance(7000 * kMillisecond);
  handle = OpenForDmx(*device);
  Send(0, SlotPattern(3));
  Send(0, SlotPattern(4));

  ASSERT_EQ(device->Counters().framesTotal, 4u);
  EXPECT_EQ(Frame(0).flags & VI_FRAME_SPANS_CLOSE, 0u);
  const VirtualInterfaceFrame acrossTheClose = Frame(1);
  EXPECT_EQ(acrossTheClose.flags & VI_FRAME_SPANS_CLOSE, VI_FRAME_SPANS_CLOSE);
  EXPECT_EQ(acrossTheClose.flags & VI_FRAME_COMPLETE, VI_FRAME_COMPLETE);
  EXPECT_GT(acrossTheClose.periodNs, 7000 * kMillisecond);
  EXPECT_EQ(Frame(2).flags, VI_FRAME_BREAK_ENDED | VI_FRAME_HAS_START_CODE | VI_FRAME_COMPLETE);
}

TEST_F(VirtualInterfaceModelFrames, LineStateIsReadable) {
  ASSERT_EQ(device->FT_SetBreakOn(handle), d2xx::kOk);
  const VirtualInterfaceLineSettings settings = device->LineSettings();
  EXPECT_EQ(settings.baudRate, kDmxBaudRate);
  EXPECT_EQ(settings.dataBits, 8);
  EXPECT_EQ(settings.stopBits, 2);
  EXPECT_EQ(settings.parity, VI_PARITY_NONE);
  // One start bit, 8 data bits, no parity bit and 2 stop bits.
  EXPECT_EQ(settings.bitsPerCharacter, 11u);
  EXPECT_EQ(settings.flowControl, d2xx::kFlowNone);
  EXPECT_EQ(settings.rtsCleared, 1);
  EXPECT_EQ(settings.receivePurges, 1u);
  EXPECT_EQ(settings.transmitPurges, 1u);
  EXPECT_EQ(settings.inBreak, 1);
  ASSERT_EQ(device->FT_SetBreakOff(handle), d2xx::kOk);
  EXPECT_EQ(device->LineSettings().inBreak, 0);
}

} // namespace
} // namespace virtual_interface::testing
