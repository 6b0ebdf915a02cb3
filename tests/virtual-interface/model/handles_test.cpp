// Opening and closing the one device, and the handle values handed out.
#include <gtest/gtest.h>

#include "model_fixture.h"

namespace virtual_interface::testing {
namespace {

// Checks that the device has at most one holder and that a failed open leaves nothing held. Each
// test opens through the driver call and compares the returned status with the open handle in the
// counters, where zero means that no handle is open.
class VirtualInterfaceModelHandles : public ModelTest {};

TEST_F(VirtualInterfaceModelHandles, EachOpenGivesANewHandle) {
  const d2xx::Handle first = Open();
  ASSERT_EQ(device->FT_Close(first), d2xx::kOk);
  const d2xx::Handle second = Open();

  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(device->Counters().openHandle, reinterpret_cast<std::uintptr_t>(second));
  // The call record of an open keeps the handle value as its result, not a status. Reading the
  // counters adds no call record, so the open is still the last call.
  EXPECT_EQ(LastCall().result, reinterpret_cast<std::uintptr_t>(second));
}

TEST_F(VirtualInterfaceModelHandles, SecondOpenFailsWhileTheDeviceIsHeld) {
  const d2xx::Handle held = Open();
  d2xx::Handle second = nullptr;
  EXPECT_EQ(device->FT_Open(0, &second), d2xx::kDeviceNotOpened);
  // The failed open leaves the caller's variable as it was.
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(device->FT_ClrRts(held), d2xx::kOk) << "the holder is not disturbed";
}

TEST_F(VirtualInterfaceModelHandles, OnlyDeviceZeroExists) {
  for (const int deviceNumber : {1, -1, 16}) {
    d2xx::Handle handle = nullptr;
    EXPECT_EQ(device->FT_Open(deviceNumber, &handle), d2xx::kDeviceNotFound) << deviceNumber;
  }
  EXPECT_EQ(device->Counters().openHandle, 0u);
}

TEST_F(VirtualInterfaceModelHandles, OpenWithoutAPlaceForTheHandleFails) {
  EXPECT_EQ(device->FT_Open(0, nullptr), d2xx::kIoError);
  EXPECT_EQ(device->Counters().openHandle, 0u);
}

} // namespace
} // namespace virtual_interface::testing
