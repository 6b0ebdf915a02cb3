#include "host_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>

#include "expected_boxes.h"
#include "mapped_publication_win32.h"
#include "program_folder.h"

namespace {

using virtual_interface::Publication;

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

std::vector<std::string> LinesOf(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Inherited by the child as one of its standard handles.
HANDLE InheritableFile(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Every complete frame the line of the running child shows, until it ends or the time bound.
void WatchUntilTheEnd(const PROCESS_INFORMATION& child, HostRun& run) {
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

} // namespace

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

HostRun RunHost(const std::string& name, const std::string& commandLine) {
  const std::string outputPath = ProgramFolder() + "\\" + name + ".output";
  HANDLE output = InheritableFile(outputPath, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE input = InheritableFile("NUL", GENERIC_READ, OPEN_EXISTING);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;
  std::string command = commandLine; // CreateProcessA may write into it
  PROCESS_INFORMATION child{};
  HostRun run;
  run.started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               nullptr, &startup, &child) != FALSE;
  CloseHandle(output);
  CloseHandle(input);
  if (!run.started) return run;
  WatchUntilTheEnd(child, run);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  run.output = LinesOf(outputPath);
  return run;
}

std::vector<std::string> BoxesOf(const HostRun& run) {
  std::vector<std::string> boxes;
  for (const auto& box : run.boxes) boxes.push_back(box.title + " / " + box.text);
  return boxes;
}

std::string Describe(const HostRun& run) {
  std::ostringstream text;
  text << "the process " << (run.ended ? "ended" : "was ended at the time bound")
       << " with exit code " << run.exitCode << "; its output:\n";
  for (const std::string& line : run.output) text << "  " << line << "\n";
  return text.str();
}

void ExpectAnOpenAndAClose(const HostRun& run) {
  ASSERT_TRUE(run.started) << "the process did not start";
  EXPECT_TRUE(run.ended) << Describe(run);
  EXPECT_EQ(run.exitCode, 0u) << Describe(run);
  EXPECT_THAT(BoxesOf(run),
              ::testing::ElementsAre(expected::kBanner, expected::kReady, expected::kClosed));
  for (const auto& box : run.boxes) {
    EXPECT_EQ(box.outcome, lumivar::boxrobot::Outcome::Answered) << box;
  }
  ASSERT_TRUE(run.last.has_value()) << "the process published no line";
  EXPECT_EQ(run.last->counters.openHandle, 0u) << "the device is still open";
  EXPECT_EQ(run.last->counters.callsOnHandleNotOpen, 0u);
  EXPECT_EQ(run.last->counters.overlappingCalls, 0u);
}
