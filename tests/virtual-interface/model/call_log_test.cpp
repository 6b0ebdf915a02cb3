// The record of every call.
#include <gtest/gtest.h>

#include "model_fixture.h"

namespace virtual_interface::testing {
namespace {

// Makes calls on the model and compares what it recorded about them with what the caller passed,
// got back and saw on the clock. Records are read by number, counted from 0 with failed calls
// included, or as the newest one. The host's time moves only when a call waits, so times are
// compared for equality: entry to exit is the line time, exit to return is a hold.
class VirtualInterfaceModelCallLog : public ModelTest {};

std::uint64_t Number(const void* pointer) { return reinterpret_cast<std::uintptr_t>(pointer); }

TEST_F(VirtualInterfaceModelCallLog, RecordsEntryPointArgumentsStatusThreadAndTimes) {
  d2xx::Handle handle = nullptr;
  ASSERT_EQ(device->FT_Open(-1, &handle), d2xx::kDeviceNotFound);
  ASSERT_EQ(device->FT_Open(0, &handle), d2xx::kOk);
  // Nothing waits between this reading and the next call, so it must equal that call's entryNs
  // exactly.
  const Nanoseconds entered = host.Now();
  ASSERT_EQ(device->FT_SetDataCharacteristics(handle, 8, d2xx::kStopBits2, 0), d2xx::kOk);
  const std::uint8_t bytes[3] = {1, 2, 3};
  std::uint32_t written = 0;
  ASSERT_EQ(device->FT_Write(handle, bytes, 3, &written), d2xx::kOk);

  ASSERT_EQ(device->Counters().callsTotal, 4u);
  const VirtualInterfaceCall failedOpen = CallRecord(0);
  EXPECT_EQ(failedOpen.entryPoint, VI_FT_Open);
  // Arguments are kept as 64-bit values. A -1 widened without its sign would be 0x00000000FFFFFFFF
  // and fail here.
  EXPECT_EQ(failedOpen.arguments[0], ~std::uint64_t{0}) << "-1, sign-extended";
  EXPECT_EQ(failedOpen.arguments[1], Number(&handle));
  EXPECT_EQ(failedOpen.status, d2xx::kDeviceNotFound);
  EXPECT_EQ(failedOpen.result, 0u);

  const VirtualInterfaceCall setUp = CallRecord(2);
  EXPECT_EQ(setUp.number, 2u);
  EXPECT_EQ(setUp.entryPoint, VI_FT_SetDataCharacteristics);
  const std::uint64_t expected[VI_CALL_ARGUMENTS] = {Number(handle), 8, d2xx::kStopBits2, 0};
  EXPECT_TRUE(std::equal(expected, expected + VI_CALL_ARGUMENTS, setUp.arguments));
  EXPECT_EQ(setUp.status, d2xx::kOk);
  EXPECT_EQ(setUp.threadId, host.CurrentThreadId());
  EXPECT_EQ(setUp.entryNs, entered);
  EXPECT_EQ(setUp.exitNs, entered + kDefaultControlCallTime);
  EXPECT_EQ(setUp.returnNs, setUp.exitNs) << "the fake host's wait ends right on time";

  const VirtualInterfaceCall write = CallRecord(3);
  // The clock stood still between the two calls, so one begins at the very moment the other ended.
  EXPECT_EQ(write.entryNs, setUp.exitNs) << "the call waited out its line time";
  EXPECT_EQ(write.arguments[1], Number(bytes));
  EXPECT_EQ(write.arguments[3], Number(&written));
  EXPECT_EQ(write.result, 3u);
}

TEST_F(VirtualInterfaceModelCallLog, ControlCallTimeCanBeSet) {
  const d2xx::Handle handle = Open();
  device->SetControlCallTime(3 * kMillisecond);
  ASSERT_EQ(device->FT_Purge(handle, d2xx::kPurgeRx), d2xx::kOk);
  EXPECT_EQ(LastCall().exitNs - LastCall().entryNs, 3 * kMillisecond);
}

TEST_F(VirtualInterfaceModelCallLog, AHoldKeepsTheCallerAfterTheLineTime) {
  const d2xx::Handle handle = Open();
  // A hold belongs to one entry point and comes on top of the line time: the exit stays at entry
  // plus the control call time, and the return follows 7 ms later.
  device->SetHold(EntryPoint::FT_SetBreakOn, 7 * kMillisecond);
  ASSERT_EQ(device->FT_SetBreakOn(handle), d2xx::kOk);
  const VirtualInterfaceCall held = LastCall();
  EXPECT_EQ(held.exitNs - held.entryNs, kDefaultControlCallTime) << "the line time is as before";
  EXPECT_EQ(held.returnNs - held.exitNs, 7 * kMillisecond);
  ASSERT_EQ(device->FT_SetBreakOff(handle), d2xx::kOk);
  EXPECT_EQ(LastCall().returnNs, LastCall().exitNs) << "only the entry point held waits";
}

} // namespace
} // namespace virtual_interface::testing
