// Reset: back to the state after loading, but never under an open handle.
#include <gtest/gtest.h>

#include "dmx_sender.h"
#include "model_fixture.h"

namespace virtual_interface::testing {
namespace {

// Checks when a reset is allowed and what it brings back to the start. A handle must be closed
// first, even if its device has gone. The second test therefore builds up recordings, a counted
// violation and planned faults, resets, and then uses a new handle to show that none of them
// remain.
class VirtualInterfaceModelReset : public ModelTest {};

TEST_F(VirtualInterfaceModelReset, IsRefusedWhileAHandleHoldsTheDevice) {
  const d2xx::Handle handle = OpenForDmx(*device);
  EXPECT_FALSE(device->Reset());
  device->SetDevicePresent(false);
  EXPECT_FALSE(device->Reset()) << "a stale handle holds the device too";

  // Opening for DMX makes eight driver calls; the refused resets and the removal of the device are
  // not recorded as calls.
  EXPECT_EQ(device->Counters().callsTotal, 8u) << "nothing was cleared";
  EXPECT_EQ(device->LineSettings().baudRate, kDmxBaudRate);
  EXPECT_EQ(device->FT_Close(handle), d2xx::kOk);
}

TEST_F(VirtualInterfaceModelReset, ClearsRecordingsCountersFaultsAndDeviceState) {
  const d2xx::Handle handle = OpenForDmx(*device);
  SendFrame(*device, handle, 0, SlotPattern(0));
  ASSERT_EQ(device->FT_Close(handle), d2xx::kOk);
  // The second close fails on purpose, so that the count of calls on a handle that is not open has
  // something to clear.
  ASSERT_EQ(device->FT_Close(handle), d2xx::kInvalidHandle);
  device->SetControlCallTime(kMillisecond);
  device->FailAlways(EntryPoint::FT_Open, d2xx::kIoError);
  device->SetDevicePresent(false);
  device->UnplugAtTheNextBreak();

  ASSERT_TRUE(device->Reset());
  const VirtualInterfaceCounters counters = device->Counters();
  EXPECT_EQ(counters.framesTotal, 0u);
  EXPECT_EQ(counters.callsTotal, 0u);
  EXPECT_EQ(counters.writesTotal, 0u);
  EXPECT_EQ(counters.callsOnHandleNotOpen, 0u);
  EXPECT_EQ(counters.devicePresent, 1u);
  EXPECT_EQ(device->LineSettings().baudRate, 9600u);
  VirtualInterfaceFrame frame{};
  EXPECT_FALSE(device->ReadFrame(0, frame));

  // This open also shows that the planned open failure is gone, since the helper expects success.
  const d2xx::Handle fresh = Open();
  EXPECT_NE(fresh, handle) << "handle values are not reused after a reset";
  EXPECT_EQ(LastCall().number, 0u);
  EXPECT_EQ(LastCall().exitNs - LastCall().entryNs, kDefaultControlCallTime);
  EXPECT_EQ(device->FT_SetBreakOn(fresh), d2xx::kOk) << "no unplug planned any more";
}

} // namespace
} // namespace virtual_interface::testing
