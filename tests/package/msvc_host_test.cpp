// A host program of Microsoft's C ABI (msvc_host.c), built by check_msvc_hosts.sh with the
// guide's Visual C++ line against the package's Lumivar.lib, run as a user runs it, in its
// folder beside Lumivar.dll and the virtual FTD2XX.DLL, its boxes answered and its line read
// as every host's (watched_host.h). That it starts at all shows its imports resolved: each one
// names an export of Lumivar.dll.
// Usage: msvc_host_test.exe <msvc_host.exe> [GoogleTest options]
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "expected_boxes.h"
#include "watched_host_expectations.h"

namespace {

using lumivar::tests::Describe;
using lumivar::tests::HostRun;

std::string hostProgram;

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of("\\/")); }

// What msvc_host.c hands over: slot i at (i * 7 + 3) modulo 256, written out here again so
// that a frame cut short, shifted or of another buffer shows.
std::vector<int> HandedOverLevels() {
  std::vector<int> levels(512);
  for (int slot = 0; slot < 512; ++slot) levels[slot] = (slot * 7 + 3) % 256;
  return levels;
}

TEST(MsvcHostTest, CallsTheFiveExportsAndTheLineCarriesWhatItHandedOver) {
  const HostRun run = lumivar::tests::RunWatchedHost(
      lumivar::tests::Quoted(hostProgram), FolderOf(hostProgram) + "\\msvc_host.output",
      FolderOf(hostProgram));
  lumivar::tests::ExpectAnOpenAndAClose(
      run, {expected::kRateChangedTo200, expected::kStartCodeChangedTo44});
  EXPECT_THAT(run.output, ::testing::ElementsAre("Lumivar: 1", "SetDmxRate: 200",
                                                 "SetStartCode: 44", "UpdateDmx: 1", "CloseDmx: 1"))
      << "what each export returned";

  const std::optional<VirtualInterfaceFrame> last = lumivar::tests::LastFrameBeforeTheClose(run);
  ASSERT_TRUE(last.has_value()) << "no complete frame on the line; " << Describe(run);
  EXPECT_EQ(last->startCode, 44);
  EXPECT_EQ(last->slotCount, 512u);
  EXPECT_THAT(std::vector<int>(last->slots, last->slots + 512),
              ::testing::ElementsAreArray(HandedOverLevels()))
      << "the levels of frame " << last->number;

  // The pause was set before the start code, so every frame of the new start code is followed
  // by the new pause: its period is the 513 slots' line time and at least 200 ms.
  const std::uint64_t lineTimeNs = VirtualInterfaceLineTimeNs(250000, 11, 513);
  int framesOfTheNewStartCode = 0;
  for (const VirtualInterfaceFrame& frame : run.frames) {
    if (frame.startCode != 44) continue;
    ++framesOfTheNewStartCode;
    EXPECT_GE(frame.periodNs, lineTimeNs + 200'000'000u) << "frame " << frame.number;
  }
  EXPECT_GE(framesOfTheNewStartCode, 4) << Describe(run);
}

} // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::fputs("usage: msvc_host_test.exe <msvc_host.exe> [GoogleTest options]\n", stderr);
    return 2;
  }
  hostProgram = argv[1];
  return RUN_ALL_TESTS();
}
