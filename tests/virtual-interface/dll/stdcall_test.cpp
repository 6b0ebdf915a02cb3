// FTD2XX.DLL's calling convention on 32-bit Windows, stdcall, as a 32-bit program that pushes
// the arguments sees it: every entry point pops its own. Built into the 32-bit tests only;
// 64-bit Windows has one convention.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dll_fixture.h"
#include "stack_probe.h"

namespace virtual_interface::testing {
namespace {

class VirtualInterfaceDllStdcall : public DllTest {};

struct ProbeCase {
  const char* name;
  std::vector<std::uint32_t> arguments;
};

TEST_F(VirtualInterfaceDllStdcall, EntryPointsPopTheirOwnArguments) {
  d2xx::Handle handle = nullptr;
  const std::uint8_t bytes[2] = {0, 1};
  std::uint32_t written = 0;
  const auto word = [](const void* pointer) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
  };
  ASSERT_EQ(CallMeasuringTheStack(device.ProcAddress("FT_Open"), {0, word(&handle)}).returned,
            d2xx::kOk);
  const std::uint32_t h = word(handle);
  const std::vector<ProbeCase> cases = {
      {"FT_ResetDevice", {h}},
      {"FT_SetBaudRate", {h, 250000}},
      {"FT_SetDataCharacteristics", {h, 8, d2xx::kStopBits2, d2xx::kParityNone}},
      {"FT_SetFlowControl", {h, d2xx::kFlowNone, 0x11, 0x13}},
      {"FT_ClrRts", {h}},
      {"FT_Purge", {h, d2xx::kPurgeRx | d2xx::kPurgeTx}},
      {"FT_SetBreakOn", {h}},
      {"FT_SetBreakOff", {h}},
      {"FT_Write", {h, word(bytes), 2, word(&written)}},
      {"FT_Close", {h}},
  };
  for (const ProbeCase& probe : cases) {
    const ProbedCall call = CallMeasuringTheStack(device.ProcAddress(probe.name), probe.arguments);
    EXPECT_EQ(call.stackBytesLeft, 0) << probe.name;
    EXPECT_EQ(call.returned, d2xx::kOk) << probe.name << ": arguments arrived as pushed";
  }

  // Each argument reached the model in its place.
  const LineSettings settings = device.ReadLineSettings();
  EXPECT_EQ(settings.baudRate, 250000u);
  EXPECT_EQ(settings.stopBits, 2);
  EXPECT_EQ(settings.xonChar, 0x11);
  EXPECT_EQ(settings.xoffChar, 0x13);
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(device.ReadCounters().openHandle, 0u) << "closed by the last probe";
}

} // namespace
} // namespace virtual_interface::testing
