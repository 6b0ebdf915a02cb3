// The guide's C# host, run as a third-party host runs: Dmx.cs compiled for this build's
// processor and run by Windows .NET of this build's bitness, from npm, its P/Invoke
// declarations reaching the real Lumivar.dll beside the virtual FTD2XX.DLL, its boxes answered
// and its line read as every such host's (watched_host.h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "program_folder.h"
#include "watched_host_expectations.h"

namespace {

using lumivar::tests::Describe;
using lumivar::tests::HostRun;
using lumivar::tests::Quoted;

int ChannelOne(const VirtualInterfaceFrame& frame) { return frame.slots[0]; }
int ChannelTwo(const VirtualInterfaceFrame& frame) { return frame.slots[1]; }

bool DarkFrom(const VirtualInterfaceFrame& frame, int firstSlot) {
  return std::all_of(frame.slots + firstSlot, frame.slots + VI_SLOTS_KEPT,
                     [](std::uint8_t level) { return level == 0; });
}

// A step of the example's fade: channel 1 at a multiple of 15, channel 2 at the rest of 255,
// the other channels dark, in a whole frame of the default start code.
bool IsAFadeStep(const VirtualInterfaceFrame& frame) {
  return frame.slotCount == 512 && frame.startCode == 0 && ChannelOne(frame) % 15 == 0 &&
         ChannelTwo(frame) == 255 - ChannelOne(frame) && DarkFrom(frame, 2);
}

TEST(CSharpExampleTest, FadesChannelOneUpAndTwoDownAndClosesOnTheLastLevels) {
  const HostRun run = lumivar::tests::RunWatchedHost(
      Quoted(LUMIVAR_DOTNET_EXE) + " " + Quoted(ProgramFolder() + "\\Dmx.exe"),
      ProgramFolder() + "\\Dmx.output");
  ASSERT_TRUE(run.started) << "dotnet.exe did not start: " << LUMIVAR_DOTNET_EXE;
  lumivar::tests::ExpectAnOpenAndAClose(run);

  // What goes out before the first levels arrive is dark; from then on the line shows the
  // fade's steps of 15, 50 ms each, channel 1 never falling.
  const auto fade = std::find_if(run.frames.begin(), run.frames.end(),
                                 [](const auto& frame) { return !DarkFrom(frame, 0); });
  ASSERT_TRUE(fade != run.frames.end()) << "no frame of the fade came; " << Describe(run);
  std::set<int> levels;
  int previous = 0;
  for (auto frame = fade; frame != run.frames.end(); ++frame) {
    EXPECT_TRUE(IsAFadeStep(*frame)) << "frame " << frame->number << ": channel 1 at "
                                     << ChannelOne(*frame) << ", 2 at " << ChannelTwo(*frame);
    EXPECT_GE(ChannelOne(*frame), previous) << "frame " << frame->number;
    previous = ChannelOne(*frame);
    levels.insert(previous);
  }
  EXPECT_GE(levels.size(), 5u) << "levels of channel 1 seen: " << ::testing::PrintToString(levels);

  lumivar::tests::ExpectTheLastFrameBeforeTheCloseToCarry(run, 255, 0);
}

} // namespace
