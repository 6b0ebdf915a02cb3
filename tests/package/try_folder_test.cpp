// The package's try folder as a person uses it: LumivarTour.exe there started with no argument,
// as a double-click starts it, from another current folder; the tester and the monitor it
// opens are taken over and used as that person would: "Lumivar" opens the virtual interface
// beside the tester, its boxes are answered, a slider's level goes out, and the monitor shows
// that line. Once both windows are closed, the tour has ended well and nothing it started runs.
// Usage: try_folder_test.exe <try folder> [GoogleTest options]
#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "expected_boxes.h"
#include "line_view.h"
#include "monitor_process.h"
#include "tester_process.h"
#include "waiting.h"

namespace {

using lumivar::monitor::Readout;

std::string tryFolder;

struct ChildProcess {
  DWORD id;
  std::string program;
};

// The processes that `parent` started and that still run.
std::vector<ChildProcess> ChildrenOf(DWORD parent) {
  std::vector<ChildProcess> children;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ParentProcessID == parent) {
      children.push_back({entry.th32ProcessID, entry.szExeFile});
    }
  }
  CloseHandle(snapshot);
  return children;
}

void EndProcess(DWORD id) {
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
  if (process != nullptr) {
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
  }
}

// LumivarTour.exe of the try folder, started as a double-click starts it, with no argument,
// its output going to a file that the test prints at its end.
class Tour {
public:
  Tour() {
    char temporary[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temporary);
    GetTempFileNameA(temporary, "try", 0, outputPath_);
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE output = CreateFileA(outputPath_, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                &inherited, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = output;
    std::string command = "\"" + tryFolder + "\\LumivarTour.exe\"";
    // The folder above try/: the tour must find its programs by its own path, whatever the
    // current folder is.
    const std::string elsewhere = tryFolder + "\\..";
    started_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                              elsewhere.c_str(), &startup, &process_) != 0;
    CloseHandle(output);
    EXPECT_TRUE(started_) << "cannot start " << command;
  }
  // Ends the tour if it runs on, so that a failed test leaves nothing behind.
  ~Tour() {
    if (!started_) {
      return;
    }
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    std::ifstream said(outputPath_);
    std::printf("LumivarTour.exe said:\n%s\n",
                std::string(std::istreambuf_iterator<char>(said), {}).c_str());
    said.close();
    DeleteFileA(outputPath_);
  }
  Tour(const Tour&) = delete;
  Tour& operator=(const Tour&) = delete;

  // The tour's child process running `program`, once it has started it.
  DWORD WaitForChild(const std::string& program) const {
    DWORD found = 0;
    WaitFor(
        [&] {
          for (const ChildProcess& child : ChildrenOf(process_.dwProcessId)) {
            if (lstrcmpiA(child.program.c_str(), program.c_str()) == 0) {
              found = child.id;
            }
          }
          return found != 0;
        },
        std::chrono::seconds(30));
    return found;
  }

  bool Started() const { return started_; }
  DWORD Id() const { return process_.dwProcessId; }
  // Waits until the tour ends; its exit code, or STILL_ACTIVE if it does not.
  DWORD WaitForExitCode() const {
    WaitForSingleObject(process_.hProcess, 10000);
    DWORD exitCode = STILL_ACTIVE;
    GetExitCodeProcess(process_.hProcess, &exitCode);
    return exitCode;
  }

private:
  char outputPath_[MAX_PATH] = {};
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

void AnswerBox(const TesterProcess& tester, const std::string& expected) {
  const std::optional<ProcessBox> box = tester.WaitForBox();
  ASSERT_TRUE(box.has_value()) << "no box; expected " << expected;
  ASSERT_EQ(box->title + " / " + box->text, expected);
  ASSERT_TRUE(tester.AnswerOk(*box));
}

TEST(TryFolder, TheTourOpensTheTesterAndTheMonitorThatShowsItsLine) {
  Tour tour;
  ASSERT_TRUE(tour.Started());
  const DWORD testerId = tour.WaitForChild("LumivarTester.exe");
  ASSERT_NE(testerId, 0u) << "the tour started no tester";
  const DWORD monitorId = tour.WaitForChild("LumivarMonitor.exe");
  ASSERT_NE(monitorId, 0u) << "the tour started no monitor";
  {
    // Both windows are closed at the end of this block, as a person closes them.
    TesterProcess tester(testerId);
    MonitorProcess monitor(monitorId);
    ASSERT_NE(tester.Window(), nullptr);
    ASSERT_NE(monitor.Window(), nullptr);

    tester.Click(tab::kLumivar);
    ASSERT_NO_FATAL_FAILURE(AnswerBox(tester, expected::kBanner));
    ASSERT_NO_FATAL_FAILURE(AnswerBox(tester, expected::kReady));
    ASSERT_TRUE(monitor.WaitForText(Readout::Watch, "Watching LumivarTester.exe (process " +
                                                        std::to_string(testerId) + ")"));
    EXPECT_TRUE(monitor.WaitForText(Readout::Interface, "Open"));
    EXPECT_TRUE(monitor.WaitForText(Readout::Line, "250000 baud 8N2"));
    EXPECT_TRUE(monitor.WaitForText(Readout::SlotsPerFrame, "512"));

    tester.Drag(0, 0);
    tester.Click(tab::kUpdateOnce);
    ASSERT_TRUE(monitor.FollowChannel(0));
    EXPECT_TRUE(monitor.WaitForText(Readout::Channel, "Channel 1: 255 (100%)"));
  }
  EXPECT_EQ(tour.WaitForExitCode(), 0u) << "the tour did not end well once both windows closed";
  // Only the try folder's programs: the first program of a Wine session that opens a window
  // starts Wine's desktop process (explorer.exe), which lives as long as the session. One
  // found is ended, so that it does not stand in the way of the tests after this one.
  for (const ChildProcess& child : ChildrenOf(tour.Id())) {
    if (child.program == "LumivarTester.exe" || child.program == "LumivarMonitor.exe") {
      ADD_FAILURE() << child.program << " runs on, process " << child.id;
      EndProcess(child.id);
    }
  }
}

} // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::printf("usage: try_folder_test.exe <try folder> [GoogleTest options]\n");
    return 2;
  }
  tryFolder = argv[1];
  return RUN_ALL_TESTS();
}
