// The guide's Node.js host, run as a third-party host runs: Windows Node.js of this build's
// bitness, from npm, loading the real Lumivar.dll through koffi, beside the virtual
// FTD2XX.DLL. The test answers the library's boxes with the box robot, reads the line of the
// Node process through the block its virtual interface publishes, and has the process say
// at its exit which of the library and the driver are still loaded (report_modules.js).
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "box_robot.h"
#include "expected_boxes.h"
#include "program_folder.h"
#include "mapped_publication_win32.h"

namespace {

using virtual_interface::Publication;
using ::testing::Contains;
using ::testing::ElementsAre;

// The block that the virtual interface of process `processId` publishes, mapped from the
// moment it appears and held, so that its last state, that of the driver's last call, can be
// read once the process has ended. (The monitor's reader lets a block go when its process
// ends.)
class HeldPublication {
public:
  explicit HeldPublication(DWORD processId) : processId_(processId) {}

  // A whole copy; none while the process has not published yet.
  std::optional<Publication> Read() {
    if (!block_) {
      block_ = virtual_interface::MappedPublication::Open(processId_);
    }
    return block_ ? block_->Copy() : std::nullopt;
  }

private:
  DWORD processId_;
  std::unique_ptr<virtual_interface::MappedPublication> block_;
};

struct NodeRun {
  bool started = false;
  bool ended = false;
  DWORD exitCode = 0;
  std::vector<lumivar::boxrobot::BoxRecord> boxes;
  std::vector<VirtualInterfaceFrame> frames; // every complete frame seen, oldest first
  std::optional<Publication> last;           // the block as the process left it
  std::vector<std::string> output;           // its standard output and error, one a line
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::vector<std::string> LinesOf(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Writable by the child as its standard output: Windows Node.js under Wine cannot write its
// console output to a pipe (EBADF), so its output goes to a file.
HANDLE InheritableFile(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs `script` with its arguments under this build's Node.js, with report_modules.js
// preloaded and the guide's bindings and koffi on NODE_PATH, while the box robot answers
// every box with OK and the process's line is read until it ends.
NodeRun RunNode(const std::string& name, const std::string& script,
                const std::string& arguments) {
  // Where require() finds koffi, and the guide's bindings as require('lumivar').
  const std::string nodePath = LUMIVAR_NODE_MODULES ";" LUMIVAR_EXAMPLES_DIR "/node";
  SetEnvironmentVariableA("NODE_PATH", nodePath.c_str());
  const std::string outputPath = ProgramFolder() + "\\" + name + ".output";
  HANDLE output = InheritableFile(outputPath, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE input = InheritableFile("NUL", GENERIC_READ, OPEN_EXISTING);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;
  std::string command = Quoted(LUMIVAR_NODE_EXE) + " -r " +
                        Quoted(std::string(LUMIVAR_NODE_TEST_DIR) + "/report_modules.js") + " " +
                        Quoted(script) + " " + arguments;
  PROCESS_INFORMATION child{};
  NodeRun run;
  run.started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               nullptr, &startup, &child) != FALSE;
  CloseHandle(output);
  CloseHandle(input);
  if (!run.started) return run;
  {
    lumivar::boxrobot::BoxRobot robot(child.dwProcessId, {}, lumivar::boxrobot::Answer::Ok);
    HeldPublication line(child.dwProcessId);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!(run.ended = WaitForSingleObject(child.hProcess, 1) == WAIT_OBJECT_0) &&
           std::chrono::steady_clock::now() < giveUp) {
      const std::optional<Publication> copy = line.Read();
      const VirtualInterfaceFrame& frame = copy ? copy->newestFrame : VirtualInterfaceFrame{};
      if ((frame.flags & VI_FRAME_COMPLETE) != 0 &&
          (run.frames.empty() || run.frames.back().number != frame.number)) {
        run.frames.push_back(frame);
      }
    }
    if (!run.ended) {
      TerminateProcess(child.hProcess, 1);
      WaitForSingleObject(child.hProcess, INFINITE);
    }
    GetExitCodeProcess(child.hProcess, &run.exitCode);
    run.last = line.Read();
    run.boxes = robot.Boxes();
  }
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  run.output = LinesOf(outputPath);
  return run;
}

std::string LibraryPath() { return Quoted(ProgramFolder() + "\\Lumivar.dll"); }

std::vector<std::string> BoxesOf(const NodeRun& run) {
  std::vector<std::string> boxes;
  for (const auto& box : run.boxes) boxes.push_back(box.title + " / " + box.text);
  return boxes;
}

std::string Describe(const NodeRun& run) {
  std::ostringstream text;
  text << "the process " << (run.ended ? "ended" : "was ended at the time bound")
       << " with exit code " << run.exitCode << "; its output:\n";
  for (const std::string& line : run.output) text << "  " << line << "\n";
  return text.str();
}

// What every run must end with: its boxes all answered, the device closed without a call
// out of turn, and the library and its driver unloaded by the time the process exits.
void ExpectAClosedEnd(const NodeRun& run) {
  ASSERT_TRUE(run.started) << "node.exe did not start: " << LUMIVAR_NODE_EXE;
  EXPECT_TRUE(run.ended) << Describe(run);
  EXPECT_EQ(run.exitCode, 0u) << Describe(run);
  EXPECT_THAT(BoxesOf(run), ElementsAre(expected::kBanner, expected::kReady, expected::kClosed));
  for (const auto& box : run.boxes) {
    EXPECT_EQ(box.outcome, lumivar::boxrobot::Outcome::Answered) << box;
  }
  ASSERT_TRUE(run.last.has_value()) << "the process published no line";
  EXPECT_EQ(run.last->counters.openHandle, 0u) << "the device is still open";
  EXPECT_EQ(run.last->counters.callsOnHandleNotOpen, 0u);
  EXPECT_EQ(run.last->counters.overlappingCalls, 0u);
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
  const NodeRun run = RunNode("fade_channel",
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

TEST(NodeExampleTest, HandsOverATypedArrayViewAndRefusesWhatIsNotAFrame) {
  const NodeRun run = RunNode("refused_frames",
                              std::string(LUMIVAR_NODE_TEST_DIR) + "/refused_frames.js",
                              LibraryPath());
  ExpectAClosedEnd(run);

  EXPECT_THAT(run.output, Contains("511 levels: RangeError: updateDmx takes 512 levels, one a "
                                   "DMX slot; this frame has 511"))
      << Describe(run);
  for (const char* what : {"an array", "16-bit levels", "nothing"}) {
    EXPECT_THAT(run.output, Contains(std::string(what) + ": TypeError: updateDmx takes a Buffer "
                                     "or Uint8Array of 512 levels, one a DMX slot"))
        << Describe(run);
  }
  // The frame handed over is the view's 512 levels of 9, not the buffer's 200s around it,
  // and none of the refused ones reached the library.
  ASSERT_FALSE(run.frames.empty()) << Describe(run);
  for (const VirtualInterfaceFrame& frame : run.frames) {
    EXPECT_EQ(frame.slotCount, 512u);
    EXPECT_EQ(std::set<int>(frame.slots, frame.slots + VI_SLOTS_KEPT), std::set<int>{9})
        << "frame " << frame.number;
  }
}

} // namespace
