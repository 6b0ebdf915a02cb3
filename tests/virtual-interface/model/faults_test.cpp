// Planned faults, the device pulled out and plugged back in.
#include <gtest/gtest.h>

#include <cstring>

#include "dmx_sender.h"
#include "entry_point_calls.h"
#include "model_fixture.h"

namespace virtual_interface::testing {
namespace {

// A status the device never gives by itself, so a planned failure is told apart.
constexpr d2xx::Status kPlannedStatus = 0x2A;

// Compares the bytes of the whole struct, so a field added later is covered without a change here.
bool SameSettings(const VirtualInterfaceLineSettings& a, const VirtualInterfaceLineSettings& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// ModelTest is already a test fixture, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class FaultEachCall : public ModelTest, public ::testing::WithParamInterface<HandleCall> {
protected:
  d2xx::Status CallIt() { return GetParam().call(*device, handle); }
  // Runs while the fixture is constructed, after its ModelTest base, so the device is open before
  // a test body plans a fault or unplugs it.
  d2xx::Handle handle = Open();
};

TEST_P(FaultEachCall, FailsAsPlannedUntilClearedAndChangesNothing) {
  device->FailAlways(GetParam().entryPoint, kPlannedStatus);
  const VirtualInterfaceLineSettings settingsBefore = device->LineSettings();

  // Called twice to show that the plan is not used up by the first failure.
  EXPECT_EQ(CallIt(), kPlannedStatus);
  EXPECT_EQ(CallIt(), kPlannedStatus);
  EXPECT_EQ(LastCall().flags, VI_CALL_FAULT_INJECTED);
  EXPECT_EQ(LastCall().status, kPlannedStatus);
  EXPECT_TRUE(SameSettings(device->LineSettings(), settingsBefore));
  const VirtualInterfaceCounters counters = device->Counters();
  EXPECT_EQ(counters.framesTotal, 0u);
  EXPECT_EQ(counters.writesTotal, 0u);
  // Matters most when the call is FT_Close: a close that fails leaves the handle open, which is
  // why the same call can succeed once the fault is cleared.
  EXPECT_EQ(counters.openHandle, reinterpret_cast<std::uintptr_t>(handle));

  device->ClearFault(GetParam().entryPoint);
  EXPECT_EQ(CallIt(), d2xx::kOk);
}

INSTANTIATE_TEST_SUITE_P(VirtualInterfaceModel, FaultEachCall, ::testing::ValuesIn(HandleCalls()),
                         CaseName());

// A suite of its own, so that it can be instantiated with a shorter list of calls than its base.
class UnpluggedEachCall : public FaultEachCall {};

TEST_P(UnpluggedEachCall, FailsWithAnIoError) {
  device->SetDevicePresent(false);
  EXPECT_EQ(CallIt(), d2xx::kIoError);
  device->SetDevicePresent(true);
  // The unplug marks the open handle itself, so the device's return makes no difference to it.
  // Only closing it and opening again gives a working one.
  EXPECT_EQ(CallIt(), d2xx::kIoError) << "plugging back in does not revive the handle";
}

// FT_Close is left out because it succeeds on an unplugged handle.
INSTANTIATE_TEST_SUITE_P(VirtualInterfaceModel, UnpluggedEachCall,
                         ::testing::ValuesIn(HandleCallsExcept(EntryPoint::FT_Close)), CaseName());

class VirtualInterfaceModelFaults : public ModelTest {};

TEST_F(VirtualInterfaceModelFaults, OpenFailsAsPlanned) {
  device->FailAlways(EntryPoint::FT_Open, kPlannedStatus);
  d2xx::Handle handle = nullptr;
  EXPECT_EQ(device->FT_Open(0, &handle), kPlannedStatus);
  EXPECT_EQ(device->FT_Open(0, &handle), kPlannedStatus);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(device->Counters().openHandle, 0u);
  device->ClearFault(EntryPoint::FT_Open);
  EXPECT_EQ(device->FT_Open(0, &handle), d2xx::kOk);
}

TEST_F(VirtualInterfaceModelFaults, FailNextFailsThatManyCallsThenRecovers) {
  const d2xx::Handle handle = Open();
  device->FailNext(EntryPoint::FT_Write, 2, d2xx::kIoError);
  const std::uint8_t byte = 0;
  // A start value that is neither 0 nor 1, so a failed write that stored any count of its own
  // would show.
  std::uint32_t written = 77;
  EXPECT_EQ(device->FT_Write(handle, &byte, 1, &written), d2xx::kIoError);
  EXPECT_EQ(device->FT_Write(handle, &byte, 1, &written), d2xx::kIoError);
  EXPECT_EQ(written, 77u) << "a failed call changes nothing";
  EXPECT_EQ(device->Counters().writesTotal, 0u);
  EXPECT_EQ(device->FT_Write(handle, &byte, 1, &written), d2xx::kOk);
  EXPECT_EQ(written, 1u);
  // A second success shows that the count of planned failures does not start over.
  EXPECT_EQ(device->FT_Write(handle, &byte, 1, &written), d2xx::kOk);
}

TEST_F(VirtualInterfaceModelFaults, FailAfterLetsTheFirstCallsThrough) {
  const d2xx::Handle handle = Open();
  // The first number is how many calls pass, the second how many then fail: purge 1 works, purge 2
  // fails, purge 3 works again.
  device->FailAfter(EntryPoint::FT_Purge, 1, 1, d2xx::kIoError);
  EXPECT_EQ(device->FT_Purge(handle, d2xx::kPurgeTx), d2xx::kOk);
  EXPECT_EQ(device->FT_Purge(handle, d2xx::kPurgeRx), d2xx::kIoError);
  EXPECT_EQ(device->FT_Purge(handle, d2xx::kPurgeRx), d2xx::kOk);
}

TEST_F(VirtualInterfaceModelFaults, FailedCallTakesTheControlCallTime) {
  const d2xx::Handle handle = Open();
  device->FailNext(EntryPoint::FT_Write, 1, d2xx::kIoError);
  // A write large enough to tell the two times apart: at 9600 baud and 10 bits a character, 512
  // bytes would take about 533 ms on the line, but a failed write is charged only the control call
  // time.
  const std::vector<std::uint8_t> bytes(512);
  std::uint32_t written = 0;
  ASSERT_EQ(device->FT_Write(handle, bytes.data(), 512, &written), d2xx::kIoError);
  EXPECT_EQ(LastCall().exitNs - LastCall().entryNs, kDefaultControlCallTime);
}

TEST_F(VirtualInterfaceModelFaults, NewPlanReplacesTheOld) {
  const d2xx::Handle handle = Open();
  device->FailAlways(EntryPoint::FT_ClrRts, kPlannedStatus);
  device->FailNext(EntryPoint::FT_ClrRts, 1, d2xx::kIoError);
  EXPECT_EQ(device->FT_ClrRts(handle), d2xx::kIoError);
  // Had the plans been stacked, the older one would still fail this call with kPlannedStatus.
  EXPECT_EQ(device->FT_ClrRts(handle), d2xx::kOk);
}

TEST_F(VirtualInterfaceModelFaults, HandleIsCheckedBeforeAPlannedFault) {
  const d2xx::Handle handle = Open();
  device->FailNext(EntryPoint::FT_ClrRts, 1, kPlannedStatus);
  // Rejected at the handle check, so it does not use up the single planned failure.
  EXPECT_EQ(device->FT_ClrRts(nullptr), d2xx::kInvalidHandle);
  EXPECT_EQ(device->FT_ClrRts(handle), kPlannedStatus) << "the bad call left the plan as it was";
}

TEST_F(VirtualInterfaceModelFaults, AbsentDeviceIsNotFound) {
  device->SetDevicePresent(false);
  d2xx::Handle handle = nullptr;
  EXPECT_EQ(device->FT_Open(0, &handle), d2xx::kDeviceNotFound);
  EXPECT_EQ(device->Counters().devicePresent, 0u);
  device->SetDevicePresent(true);
  EXPECT_EQ(device->FT_Open(0, &handle), d2xx::kOk);
}

TEST_F(VirtualInterfaceModelFaults, UnpluggedHandleClosesAndFreesTheDevice) {
  const d2xx::Handle handle = Open();
  device->SetDevicePresent(false);
  // Unplugging does not close the handle. It stays the open one, marked as unplugged, until the
  // caller closes it.
  EXPECT_EQ(device->Counters().openHandleUnplugged, 1u);

  EXPECT_EQ(device->FT_Close(handle), d2xx::kOk);
  EXPECT_EQ(device->Counters().openHandle, 0u);
  d2xx::Handle again = nullptr;
  EXPECT_EQ(device->FT_Open(0, &again), d2xx::kDeviceNotFound) << "still pulled out";
  device->SetDevicePresent(true);
  EXPECT_EQ(device->FT_Open(0, &again), d2xx::kOk);
  EXPECT_EQ(device->Counters().callsOnHandleNotOpen, 0u) << "the caller did nothing wrong";
}

TEST_F(VirtualInterfaceModelFaults, PluggedBackDeviceStaysHeldByTheStaleHandleUntilItCloses) {
  const d2xx::Handle stale = Open();
  device->SetDevicePresent(false);
  device->SetDevicePresent(true);

  d2xx::Handle fresh = nullptr;
  // The status differs from that of an absent device: this one is present again, but the stale
  // handle still holds it.
  EXPECT_EQ(device->FT_Open(0, &fresh), d2xx::kDeviceNotOpened);
  EXPECT_EQ(device->FT_Close(stale), d2xx::kOk);
  EXPECT_EQ(device->FT_Open(0, &fresh), d2xx::kOk);
  // The new handle has a different value, so a caller still using the old one gets an error
  // instead of reaching the new connection.
  EXPECT_NE(fresh, stale);
  EXPECT_EQ(device->FT_ClrRts(stale), d2xx::kInvalidHandle) << "closed now, not just stale";
  EXPECT_EQ(device->FT_ClrRts(fresh), d2xx::kOk);
}

TEST_F(VirtualInterfaceModelFaults, UnplugAtTheNextBreakLeavesTheFrameUnderWayWhole) {
  const d2xx::Handle stale = OpenForDmx(*device);
  bool planned = false;
  // The pause runs twice in a frame, first just after FT_SetBreakOn. Planning there puts this
  // frame's own break in the past, so the next break is the following frame's; planned before
  // SendFrame, the unplug would hit this frame's first call. The flag keeps the second pause from
  // planning again.
  SendFrame(*device, stale, 0, SlotPattern(0), [&] {
    if (!planned) device->UnplugAtTheNextBreak();
    planned = true;
  });
  EXPECT_EQ(device->Counters().devicePresent, 1u) << "not before the next break";

  EXPECT_EQ(device->FT_SetBreakOn(stale), d2xx::kIoError) << "the next frame's first call fails";
  EXPECT_EQ(device->Counters().openHandleUnplugged, 1u);
  EXPECT_EQ(LastCall().flags, 0u) << "an unplug, not a planned fault";
  EXPECT_EQ(Frame(0).slotCount, kSlots);

  device->SetDevicePresent(true);
  ASSERT_EQ(device->FT_Close(stale), d2xx::kOk);
  const d2xx::Handle fresh = Open();
  EXPECT_EQ(device->FT_SetBreakOn(fresh), d2xx::kOk) << "the plan was for one break only";
}

TEST_F(VirtualInterfaceModelFaults, PluggingBackInPowersUpWithTheDefaults) {
  const d2xx::Handle stale = OpenForDmx(*device);
  // Leaves the line in break with DMX settings and RTS cleared, so each value checked after the
  // power-up differs from the one before it.
  ASSERT_EQ(device->FT_SetBreakOn(stale), d2xx::kOk);
  device->SetDevicePresent(false);
  device->SetDevicePresent(true);

  const VirtualInterfaceLineSettings settings = device->LineSettings();
  EXPECT_EQ(settings.baudRate, 9600u);
  EXPECT_EQ(settings.bitsPerCharacter, 10u);
  EXPECT_EQ(settings.inBreak, 0);
  EXPECT_EQ(settings.rtsCleared, 0);

  ASSERT_EQ(device->FT_Close(stale), d2xx::kOk);
  const d2xx::Handle fresh = Open();
  const std::uint8_t startCode = 0;
  std::uint32_t written = 0;
  ASSERT_EQ(device->FT_Write(fresh, &startCode, 1, &written), d2xx::kOk);
  // The break before the unplug had begun frame 0. Were that frame still under way, this byte
  // would be taken as its start code instead of being counted outside.
  EXPECT_EQ(device->Counters().bytesOutsideFrames, 1u) << "the frame before power-up ended";
  ASSERT_EQ(device->FT_SetBreakOn(fresh), d2xx::kOk);
  // A frame's period runs to the next break. Here that break comes only after the power-up, so
  // frame 0 stays without the complete flag.
  EXPECT_EQ(Frame(0).flags & VI_FRAME_COMPLETE, 0u) << "no period across a power-up";
}

} // namespace
} // namespace virtual_interface::testing
