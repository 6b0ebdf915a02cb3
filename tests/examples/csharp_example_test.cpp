// The guide's C# host, run as a third-party host runs: Dmx.cs compiled for this build's
// processor and run by Windows .NET of this build's bitness, from npm, its P/Invoke
// declarations reaching the real Lumivar.dll beside the virtual FTD2XX.DLL, its boxes answered
// and its line read as every such host's (host_run.h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "host_run.h"
#include "program_folder.h"

namespace {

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
  const HostRun run =
      RunHost("Dmx", Quoted(LUMIVAR_DOTNET_EXE) + " " + Quoted(ProgramFolder() + "\\Dmx.exe"));
  ASSERT_TRUE(run.started) << "dotnet.exe did not start: " << LUMIVAR_DOTNET_EXE;
  ExpectAnOpenAndAClose(run);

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

  // The last whole frame before the close carries the fade's end.
  ASSERT_TRUE(run.last.has_value());
  EXPECT_EQ(ChannelOne(run.last->newestFrame), 255) << "frame " << run.last->newestFrame.number;
  EXPECT_EQ(ChannelTwo(run.last->newestFrame), 0) << "frame " << run.last->newestFrame.number;
}

} // namespace
