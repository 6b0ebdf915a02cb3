// Faults and violations set and read through the control table of the real DLL.
#include <gtest/gtest.h>

#include "dll_fixture.h"
#include "dmx_sender.h"

namespace virtual_interface::testing {
namespace {

class VirtualInterfaceDllFaults : public DllTest {
protected:
  // The base resets the device first, then the handle is opened, so each test starts with an open
  // device and closes the handle itself.
  void SetUp() override {
    DllTest::SetUp();
    handle = OpenForDmx(driver);
  }
  // Writes a single zero byte, the smallest write that shows whether the device takes data.
  d2xx::Status WriteStartCode() {
    const std::uint8_t startCode = 0;
    std::uint32_t written = 0;
    return driver.FT_Write(handle, &startCode, 1, &written);
  }
  d2xx::Handle handle = nullptr;
};

TEST_F(VirtualInterfaceDllFaults, PlannedWriteFailuresEndAfterTheirCount) {
  device.FailNext(VI_FT_Write, 2);
  EXPECT_EQ(WriteStartCode(), d2xx::kIoError);
  EXPECT_EQ(WriteStartCode(), d2xx::kIoError);
  EXPECT_EQ(WriteStartCode(), d2xx::kOk);
  // Three writes were tried but only the one that succeeded is counted; the two planned failures
  // are not.
  EXPECT_EQ(device.ReadCounters().writesTotal, 1u);
  EXPECT_EQ(LastCallOf(VI_FT_Write)->flags, 0u);
  EXPECT_EQ(driver.FT_Close(handle), d2xx::kOk);
}

TEST_F(VirtualInterfaceDllFaults, UnpluggedDeviceFailsUntilClosedAndPluggedBack) {
  device.SetDevicePresent(false);
  EXPECT_EQ(WriteStartCode(), d2xx::kIoError);
  EXPECT_EQ(device.ReadCounters().openHandleUnplugged, 1u);
  // Closing succeeds even with the device gone, and frees the handle. Opening again then fails
  // until the device is present.
  EXPECT_EQ(driver.FT_Close(handle), d2xx::kOk);
  EXPECT_EQ(driver.FT_Open(0, &handle), d2xx::kDeviceNotFound);
  device.SetDevicePresent(true);
  EXPECT_EQ(driver.FT_Open(0, &handle), d2xx::kOk);
  EXPECT_EQ(driver.FT_Close(handle), d2xx::kOk);
}

TEST_F(VirtualInterfaceDllFaults, UnplugAtTheNextBreakWaitsForTheBreak) {
  device.UnplugAtTheNextBreak();
  // The plan leaves ordinary writes alone; the break itself is the call that fails and takes the
  // device away.
  EXPECT_EQ(WriteStartCode(), d2xx::kOk);
  EXPECT_EQ(driver.FT_SetBreakOn(handle), d2xx::kIoError);
  EXPECT_EQ(device.ReadCounters().devicePresent, 0u);
  EXPECT_EQ(driver.FT_Close(handle), d2xx::kOk);
}

TEST_F(VirtualInterfaceDllFaults, CallOnAClosedHandleIsCounted) {
  ASSERT_EQ(driver.FT_Close(handle), d2xx::kOk);
  // The handle keeps its old value after the close, so this call reaches the driver with a handle
  // that was once valid.
  EXPECT_EQ(driver.FT_SetBreakOn(handle), d2xx::kInvalidHandle);
  EXPECT_EQ(device.ReadCounters().callsOnHandleNotOpen, 1u);
}

} // namespace
} // namespace virtual_interface::testing
