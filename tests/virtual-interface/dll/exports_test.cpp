// FTD2XX.DLL's export table, as a program that loads it by name sees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dll_fixture.h"

namespace virtual_interface::testing {
namespace {

class VirtualInterfaceDllExports : public DllTest {};

TEST_F(VirtualInterfaceDllExports, EveryEntryPointIsExportedByItsPlainName) {
  std::vector<std::string> names = {"VirtualInterfaceControl"};
#define VI_ENTRY_POINT_NAME(name, params) names.emplace_back(#name);
  // The macro list expands to one emplace_back for each driver function. With the control export
  // added by hand that makes 12, so the count has to change whenever an entry point is added or
  // removed.
  D2XX_ENTRY_POINTS(VI_ENTRY_POINT_NAME)
#undef VI_ENTRY_POINT_NAME
  ASSERT_EQ(names.size(), 12u);
  for (const std::string& name : names) {
    EXPECT_NE(device.ProcAddress(name.c_str()), nullptr) << name;
  }
  // A 32-bit stdcall export would by default carry its parameter bytes, 8 for FT_Open's two.
  EXPECT_EQ(device.ProcAddress("FT_Open@8"), nullptr) << "no decorated names";
  EXPECT_EQ(device.ProcAddress("_FT_Open@8"), nullptr) << "no decorated names";
}

} // namespace
} // namespace virtual_interface::testing
