// Two threads inside the real DLL at once are caught.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dll_fixture.h"
#include "dmx_sender.h"

namespace virtual_interface::testing {
namespace {

class VirtualInterfaceDllOverlap : public DllTest {};

TEST_F(VirtualInterfaceDllOverlap, CallFromASecondThreadDuringACallIsCaught) {
  const d2xx::Handle handle = OpenForDmx(driver);
  const std::uint64_t slowCall = device.ReadCounters().callsTotal;
  // Long enough that the second call surely enters while the first is still waiting.
  device.SetControlCallTime(std::chrono::seconds(1));
  std::thread slow([&] { EXPECT_EQ(driver.FT_ResetDevice(handle), d2xx::kOk); });
  // A call is recorded as soon as it begins its line time.
  while (!device.ReadCall(slowCall)) Sleep(1);
  device.SetControlCallTime(std::chrono::nanoseconds(0));
  EXPECT_EQ(driver.FT_ClrRts(handle), d2xx::kOk);
  slow.join();

  EXPECT_EQ(device.ReadCounters().overlappingCalls, 1u);
  const std::optional<Call> first = device.ReadCall(slowCall);
  const std::optional<Call> second = device.ReadCall(slowCall + 1);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->flags, 0u);
  EXPECT_EQ(second->flags, VI_CALL_OVERLAPPED);
  EXPECT_NE(first->threadId, second->threadId);
  EXPECT_LT(second->entryNs, first->exitNs);
  EXPECT_EQ(driver.FT_Close(handle), d2xx::kOk);
}

} // namespace
} // namespace virtual_interface::testing
