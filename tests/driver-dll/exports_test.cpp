// The export table, the version resource, and loading and unloading the library.
#include <cstring>

#include "dll_fixture.h"
#include "module_tables.h"

namespace {

using ::testing::ElementsAre;

using DllExportsTest = DllTest;

// The match is exact, so an additional export fails it, as does a name with 32-bit stdcall
// decoration such as _UpdateDmx@4.
TEST_F(DllExportsTest, FiveUndecoratedNamesInAlphabeticalOrder) {
  EXPECT_THAT(ExportedNames(dll.Module()),
              ElementsAre("CloseDmx", "Lumivar", "SetDmxRate", "SetStartCode", "UpdateDmx"));
}

TEST_F(DllExportsTest, CarriesAVersionResource) {
  char path[MAX_PATH];
  GetModuleFileNameA(dll.Module(), path, MAX_PATH);
  DWORD ignored = 0;
  // The size is 0 when the module has no version resource, which leaves the vector empty.
  std::vector<char> info(GetFileVersionInfoSizeA(path, &ignored));
  ASSERT_FALSE(info.empty());
  ASSERT_TRUE(GetFileVersionInfoA(path, 0, static_cast<DWORD>(info.size()), info.data()));
  char* name = nullptr;
  UINT length = 0;
  // The path picks the string table for US English (0409) in Unicode (04B0). The name returned
  // points into info, so info must outlive it.
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\StringFileInfo\\040904B0\\OriginalFilename",
                             reinterpret_cast<void**>(&name), &length));
  EXPECT_STREQ(name, "Lumivar.dll");
}

TEST_F(DllExportsTest, LoadAndUnloadWithNoCallTouchNothing) {
  dll.Unload();
  EXPECT_TRUE(robot->WaitUntilNoneOpen());
  EXPECT_TRUE(robot->Boxes().empty());
  EXPECT_EQ(device.ReadCounters().callsTotal, 0u);
}

// The values sit in the first and last slots, to show that the whole frame arrives from the first
// one sent.
TEST_F(DllExportsTest, TheFirstFramesCarryWhatWasHandedOverBeforeOpening) {
  std::uint8_t frame[512] = {};
  frame[0] = 1;
  frame[511] = 2;
  EXPECT_EQ(dll.UpdateDmx(frame), 1);
  OpenInterface();
  const virtual_interface::Frame first = device.Frames().front();
  EXPECT_EQ(first.startCode, 0);
  EXPECT_EQ(first.slotCount, 512u);
  EXPECT_EQ(first.slots[0], 1);
  EXPECT_EQ(first.slots[511], 2);
  EXPECT_EQ(first.slots[1], 0);
}

// Frame, rate and start code are all changed first, so a value that survived the unload would
// show.
TEST_F(DllExportsTest, LoadingAgainStartsFromTheDefaults) {
  Script({Answer::Ok, Answer::Ok});
  std::uint8_t frame[512];
  std::memset(frame, 99, sizeof frame);
  dll.UpdateDmx(frame);
  dll.SetDmxRate(0);
  dll.SetStartCode(7);
  dll.Unload();
  LumivarDll again;
  Script({});
  ASSERT_EQ(again.Lumivar(), 1);
  ASSERT_TRUE(WaitForFrames(3));
  const virtual_interface::Frame sent = device.Frames()[1];
  EXPECT_EQ(sent.slots[0], 0);
  EXPECT_EQ(sent.startCode, 0);
  // With the rate still at 0, a frame would take only its line time, 500,000 + 513 * 44,000 =
  // 23,072,000 ns, which is under this bound.
  EXPECT_GE(sent.periodNs, 30'000'000u) << "the default pause of 30 ms is back";
  // The fixture unloads only its own dll, so this second load is given back here, while the robot
  // can still answer the close's box.
  again.Unload();
}

} // namespace
