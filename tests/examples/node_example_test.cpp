// The guide's Node.js host, run as a third-party host runs: Windows Node.js of this build's
// bitness, from npm, loading the real Lumivar.dll through koffi, beside the virtual
// FTD2XX.DLL, its boxes answered and its line read as every such host's (watched_host.h). The
// process says at its exit which of the library and the driver are still loaded
// (report_modules.js).
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "expected_boxes.h"
#include "program_folder.h"
#include "watched_host_expectations.h"

namespace {

using lumivar::tests::Describe;
using lumivar::tests::HostRun;
using lumivar::tests::Quoted;
using ::testing::Contains;
using ::testing::ElementsAre;

// Runs `script` with its arguments under this build's Node.js, with report_modules.js
// preloaded and the guide's bindings and koffi on NODE_PATH, while the box robot answers
// every box with OK and the process's line is read until it ends.
HostRun RunNode(const std::string& name, const std::string& script, const std::string& arguments) {
  // Where require() finds koffi, and the guide's bindings as require('lumivar').
  const std::string nodePath = LUMIVAR_NODE_MODULES ";" LUMIVAR_EXAMPLES_DIR "/node";
  SetEnvironmentVariableA("NODE_PATH", nodePath.c_str());
  const std::string command = Quoted(LUMIVAR_NODE_EXE) + " -r " +
                              Quoted(std::string(LUMIVAR_NODE_TEST_DIR) + "/report_modules.js") +
                              " " + Quoted(script) + " " + arguments;
  return lumivar::tests::RunWatchedHost(command, ProgramFolder() + "\\" + name + ".output");
}

std::string LibraryPath() { return Quoted(ProgramFolder() + "\\Lumivar.dll"); }

// What every run must end with: an open and a close with all boxes answered, and the library
// and its driver unloaded by the time the process exits.
void ExpectAClosedEnd(const HostRun& run, const std::vector<std::string>& boxesBetween = {}) {
  ASSERT_TRUE(run.started) << "node.exe did not start: " << LUMIVAR_NODE_EXE;
  lumivar::tests::ExpectAnOpenAndAClose(run, boxesBetween);
  // report_modules.js says which Node ran and what it still held at its exit.
  EXPECT_THAT(run.output, Contains(sizeof(void*) == 8 ? "node: x64" : "node: ia32")) << Describe(run);
  EXPECT_THAT(run.output, Contains("at exit: Lumivar.dll unloaded")) << Describe(run);
  EXPECT_THAT(run.output, Contains("at exit: FTD2XX.DLL unloaded")) << Describe(run);
}

int ChannelOne(const VirtualInterfaceFrame& frame) { return frame.slots[0]; }

bool OnlyChannelOneLit(const VirtualInterfaceFrame& frame) {
  for (int slot = 1; slot < VI_SLOTS_KEPT; ++slot) {
    if (frame.slots[slot] != 0) return false;
  }
  return frame.slotCount == 512 && frame.startCode == 0;
}

TEST(NodeExampleTest, FadesChannelOneOnTheLineThenClosesAndUnloads) {
  const HostRun run = RunNode("fade_channel",
                              std::string(LUMIVAR_EXAMPLES_DIR) + "/node/fade_channel.js",
                              LibraryPath());
  ExpectAClosedEnd(run);

  // The fade goes up in steps of 15, 50 ms each, then holds full for a second: the line
  // shows it rising through several of those steps, never falling, and ending at full.
  ASSERT_FALSE(run.frames.empty()) << Describe(run);
  std::set<int> levels;
  int previous = 0;
  for (const VirtualInterfaceFrame& frame : run.frames) {
    EXPECT_TRUE(OnlyChannelOneLit(frame)) << "frame " << frame.number;
    EXPECT_EQ(ChannelOne(frame) % 15, 0) << "frame " << frame.number;
    EXPECT_GE(ChannelOne(frame), previous) << "frame " << frame.number;
    previous = ChannelOne(frame);
    levels.insert(previous);
  }
  EXPECT_GE(levels.size(), 5u) << "levels of channel 1 seen: " << ::testing::PrintToString(levels);
  EXPECT_EQ(ChannelOne(run.frames.back()), 255);
}

TEST(NodeExampleTest, HandsOverEveryViewOfBytesAndRefusesWhatIsNotAFrame) {
  const HostRun run = RunNode("refused_frames",
                              std::string(LUMIVAR_NODE_TEST_DIR) + "/refused_frames.js",
                              LibraryPath());
  ExpectAClosedEnd(run);

  for (const char* view : {"a Buffer", "an Int8Array", "a Uint8ClampedArray",
                           "a Uint8Array of another realm"}) {
    EXPECT_THAT(run.output, Contains(std::string(view) + ": taken")) << Describe(run);
  }
  EXPECT_THAT(run.output, Contains("511 levels: RangeError: updateDmx takes 512 levels, one a "
                                   "DMX slot; this frame has 511"))
      << Describe(run);
  for (const char* what : {"an array", "16-bit levels", "a DataView", "nothing"}) {
    EXPECT_THAT(run.output, Contains(std::string(what) + ": TypeError: updateDmx takes a Buffer, "
                                     "Uint8Array or other view of bytes of 512 levels, one a DMX "
                                     "slot"))
        << Describe(run);
  }
  // Each frame handed over is its view's 512 levels, not the buffer's 200s around it, each
  // view's in its turn, and none of the refused ones reached the library.
  ASSERT_FALSE(run.frames.empty()) << Describe(run);
  std::vector<int> levelsInTurn;
  for (const VirtualInterfaceFrame& frame : run.frames) {
    EXPECT_EQ(frame.slotCount, 512u);
    const std::set<int> levels(frame.slots, frame.slots + VI_SLOTS_KEPT);
    ASSERT_EQ(levels.size(), 1u) << "frame " << frame.number << " mixes levels";
    if (levelsInTurn.empty() || levelsInTurn.back() != *levels.begin()) {
      levelsInTurn.push_back(*levels.begin());
    }
  }
  EXPECT_THAT(levelsInTurn, ElementsAre(9, 10, 11, 12));
}

// The setters reach the library as the calls they are named for: each returns its argument,
// shows its confirmation, and the line carries the start code on its frames and the pause
// between them.
TEST(NodeExampleTest, SetsTheStartCodeAndThePauseOnTheLine) {
  const HostRun run = RunNode("settings", std::string(LUMIVAR_NODE_TEST_DIR) + "/settings.js",
                              LibraryPath());
  ExpectAClosedEnd(run, {expected::kRateChangedTo200, expected::kStartCodeChangedTo44});
  EXPECT_THAT(run.output, Contains("setStartCode: 44")) << Describe(run);
  EXPECT_THAT(run.output, Contains("setDmxRate: 200")) << Describe(run);

  // A frame's period runs from its break to the next one: its 513 slots' line time and the
  // pause after it. The pause was set first, so every frame of the new start code is followed
  // by the new pause.
  constexpr std::uint64_t kPauseNs = 200'000'000;
  const std::uint64_t lineTimeNs = VirtualInterfaceLineTimeNs(250000, 11, 513);
  std::vector<std::uint64_t> periodsOfTheNewStartCode;
  for (const VirtualInterfaceFrame& frame : run.frames) {
    if (frame.startCode == 44) periodsOfTheNewStartCode.push_back(frame.periodNs);
  }
  ASSERT_GE(periodsOfTheNewStartCode.size(), 4u) << "frames of start code 44 seen";
  for (std::size_t i = 0; i < periodsOfTheNewStartCode.size(); ++i) {
    EXPECT_GE(periodsOfTheNewStartCode[i], lineTimeNs + kPauseNs) << "frame " << i << " of start code 44";
  }
  const std::optional<VirtualInterfaceFrame> last = lumivar::tests::LastFrameBeforeTheClose(run);
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->startCode, 44);
}

} // namespace
