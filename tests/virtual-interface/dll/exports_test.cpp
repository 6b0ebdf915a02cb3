// FTD2XX.DLL's export table and calling convention, as a program that loads it by name sees
// them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dll_fixture.h"
#include "stack_probe.h"

namespace virtual_interface::testing {
namespace {

class VirtualInterfaceDllExports : public DllTest {};

TEST_F(VirtualInterfaceDllExports, EveryEntryPointIsExportedByItsPlainName) {
  std::vector<std::string> names = {"VirtualInterfaceControl"};
#define VI_ENTRY_POINT_NAME(name, params) names.emplace_back(#name);
  D2XX_ENTRY_POINTS(VI_ENTRY_POINT_NAME)
#undef VI_ENTRY_POINT_NAME
  ASSERT_EQ(names.size(), 12u);
  for (const std::string& name : names) {
    EXPECT_NE(device.ProcAddress(name.c_str()), nullptr) << name;
  }
  EXPECT_EQ(device.ProcAddress("FT_Open@8"), nullptr) << "no decorated names";
  EXPECT_EQ(device.ProcAddress("_FT_Open@8"), nullptr) << "no decorated names";
}

struct ProbeCase {
  const char* name;
  std::vector<std::uint32_t> arguments;
};

TEST_F(VirtualInterfaceDllExports, EntryPointsPopTheirOwnArguments) {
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
