// What a caller of the driver must never do, counted: calls on a handle that is not open,
// and two calls in progress at once.
#include <gtest/gtest.h>

#include <thread>

#include "dmx_sender.h"
#include "entry_point_calls.h"
#include "model_fixture.h"

namespace virtual_interface::testing {
namespace {

// Runs once for each entry of HandleCalls(), on a fresh model each time, so the counters start at
// zero.
class ClosedHandleEachCall : public ModelTest, public ::testing::WithParamInterface<HandleCall> {};

// The second open matters: a handle is open when the stale one is used, so the refusal cannot come
// merely from nothing being open.
TEST_P(ClosedHandleEachCall, FailsAndIsCounted) {
  const d2xx::Handle closed = Open();
  ASSERT_EQ(device->FT_Close(closed), d2xx::kOk);
  const d2xx::Handle current = Open();

  EXPECT_EQ(GetParam().call(*device, closed), d2xx::kInvalidHandle);
  EXPECT_EQ(device->Counters().callsOnHandleNotOpen, 1u);
  EXPECT_EQ(LastCall().flags, VI_CALL_HANDLE_NOT_OPEN);
  // The refused call must leave the newer handle open.
  EXPECT_EQ(device->Counters().openHandle, reinterpret_cast<std::uintptr_t>(current));
}

INSTANTIATE_TEST_SUITE_P(VirtualInterfaceModel, ClosedHandleEachCall,
                         ::testing::ValuesIn(HandleCalls()), CaseName());

class VirtualInterfaceModelViolations : public ModelTest {};

// A handle is open throughout, so null and the invented value are refused for what they are, each
// adding one to the count.
TEST_F(VirtualInterfaceModelViolations, HandlesNeverHandedOutAreNotOpen) {
  Open();
  auto* const madeUp = reinterpret_cast<d2xx::Handle>(std::uintptr_t{0x1234});
  EXPECT_EQ(device->FT_ResetDevice(nullptr), d2xx::kInvalidHandle);
  EXPECT_EQ(device->FT_ResetDevice(madeUp), d2xx::kInvalidHandle);
  EXPECT_EQ(device->Counters().callsOnHandleNotOpen, 2u);
}

class VirtualInterfaceModelOverlap : public ModelOn<BlockingHost> {};

// The device is opened before HoldWaits, so that the setup calls are not held on the very thread
// that has to call Release.
TEST_F(VirtualInterfaceModelOverlap, TwoThreadsInsideCallsAtOnceAreCaught) {
  const d2xx::Handle handle = OpenForDmx(*device);
  const Slots slots = SlotPattern(0);
  host.HoldWaits();
  std::thread writer([&] {
    std::uint32_t written = 0;
    EXPECT_EQ(device->FT_Write(handle, slots.data(), kSlots, &written), d2xx::kOk);
  });
  ASSERT_TRUE(host.AwaitBlockedCalls(1));
  // Started only once the write is held inside the model, which fixes the order: the write is
  // first in, and the break is the call that overlaps.
  std::thread breaker([&] { EXPECT_EQ(device->FT_SetBreakOn(handle), d2xx::kOk); });
  ASSERT_TRUE(host.AwaitBlockedCalls(2)) << "both calls are inside the model at once";
  host.Release();
  writer.join();
  breaker.join();

  EXPECT_EQ(device->Counters().overlappingCalls, 1u);
  // Opening for DMX records calls too, so the two are found from the end: with 10 calls in total,
  // the write is number 8 and the break number 9.
  const std::uint64_t total = device->Counters().callsTotal;
  const VirtualInterfaceCall write = CallRecord(total - 2);
  const VirtualInterfaceCall breakOn = CallRecord(total - 1);
  EXPECT_EQ(write.flags, 0u);
  EXPECT_EQ(breakOn.flags, VI_CALL_OVERLAPPED);
  EXPECT_NE(breakOn.threadId, write.threadId);
  EXPECT_EQ(breakOn.exitNs, write.exitNs + kDefaultControlCallTime)
      << "the line carries one call at a time";
}

// A library that still calls the driver from its own detach at the process's end, after the
// system detached the driver: the model answers, and counts it.
TEST_F(VirtualInterfaceModelViolations, CallsAfterADetachAtTheProcessEndAreCounted) {
  const d2xx::Handle handle = Open();
  device->DetachedAtProcessEnd();
  EXPECT_EQ(device->FT_Close(handle), d2xx::kOk);

  EXPECT_EQ(device->Counters().callsAfterDetach, 1u);
  EXPECT_EQ(LastCall().flags, VI_CALL_AFTER_DETACH);
  EXPECT_EQ(CallRecord(0).flags, 0u) << "the open, before the detach";
}

// Each thread is joined before the next starts, so the calls cannot meet. The open is call 0,
// which makes these numbers 1 and 2.
TEST_F(VirtualInterfaceModelViolations, CallsFromTwoThreadsOneAfterTheOtherAreNoOverlap) {
  const d2xx::Handle handle = Open();
  std::thread([&] { EXPECT_EQ(device->FT_ClrRts(handle), d2xx::kOk); }).join();
  std::thread([&] { EXPECT_EQ(device->FT_ClrRts(handle), d2xx::kOk); }).join();

  EXPECT_EQ(device->Counters().overlappingCalls, 0u);
  EXPECT_NE(CallRecord(1).threadId, CallRecord(2).threadId);
}

} // namespace
} // namespace virtual_interface::testing
