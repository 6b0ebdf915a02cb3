#include "watched_host.h"

#include <fstream>
#include <memory>
#include <sstream>

#include "mapped_publication_win32.h"

namespace lumivar::tests {
namespace {

using virtual_interface::MappedPublication;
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
      block_ = MappedPublication::Open(processId_);
    }
    return block_ ? block_->Copy() : std::nullopt;
  }

private:
  DWORD processId_;
  std::unique_ptr<MappedPublication> block_;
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

HANDLE InheritableFile(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool Complete(const VirtualInterfaceFrame& frame) { return (frame.flags & VI_FRAME_COMPLETE) != 0; }

// Keeps every new complete frame of the process's line until it ends or `giveUp` comes.
void WatchUntilItEnds(const PROCESS_INFORMATION& child, std::chrono::steady_clock::time_point giveUp,
                      HostRun& run) {
  HeldPublication line(child.dwProcessId);
  while (!(run.ended = WaitForSingleObject(child.hProcess, 1) == WAIT_OBJECT_0) &&
         std::chrono::steady_clock::now() < giveUp) {
    const std::optional<Publication> copy = line.Read();
    if (copy && Complete(copy->newestFrame) &&
        (run.frames.empty() || run.frames.back().number != copy->newestFrame.number)) {
      run.frames.push_back(copy->newestFrame);
    }
  }
  if (run.ended) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    run.endSeenAt = now.QuadPart;
  } else {
    TerminateProcess(child.hProcess, 1);
    WaitForSingleObject(child.hProcess, INFINITE);
  }
  GetExitCodeProcess(child.hProcess, &run.exitCode);
  run.last = line.Read();
}

} // namespace

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

HostRun RunWatchedHost(const std::string& commandLine, const std::string& outputPath,
                       const std::string& folder, std::chrono::milliseconds timeout) {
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
                               folder.empty() ? nullptr : folder.c_str(), &startup,
                               &child) != FALSE;
  CloseHandle(output);
  CloseHandle(input);
  if (!run.started) return run;
  {
    boxrobot::BoxRobot robot(child.dwProcessId, {}, boxrobot::Answer::Ok);
    WatchUntilItEnds(child, std::chrono::steady_clock::now() + timeout, run);
    // With the process gone its boxes are gone too, but the robot records a box as closed
    // only at its next look: read before that, the last box answered can still show open.
    robot.WaitUntilNoneOpen(boxrobot::Millis{2000});
    run.boxes = robot.Boxes();
  }
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  run.output = LinesOf(outputPath);
  return run;
}

std::optional<VirtualInterfaceFrame> LastFrameBeforeTheClose(const HostRun& run) {
  if (!run.last || !Complete(run.last->newestFrame)) return std::nullopt;
  return run.last->newestFrame;
}

std::vector<std::string> BoxTexts(const HostRun& run) {
  std::vector<std::string> boxes;
  boxes.reserve(run.boxes.size());
  for (const auto& box : run.boxes) boxes.push_back(box.title + " / " + box.text);
  return boxes;
}

std::string Describe(const HostRun& run) {
  std::ostringstream text;
  if (!run.started) return "the process did not start";
  text << "the process " << (run.ended ? "ended" : "was ended at the time bound")
       << " with exit code " << run.exitCode << "; its output:\n";
  for (const std::string& line : run.output) text << "  " << line << "\n";
  return text.str();
}

} // namespace lumivar::tests
