/*
 * Runs a command line as a child process with a BoxRobot set on its process id, and returns
 * whether it ended within the timeout, its exit code and the boxes the robot holds.
 */
#include "watched_process.h"

namespace lumivar::boxrobot {

WatchedRun RunWatched(const std::string& commandLine, Answer answer, Millis timeout) {
  std::string command = commandLine; // CreateProcessA may write into it
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  WatchedRun run;
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &child)) {
    return run;
  }
  {
    BoxRobot robot(child.dwProcessId, {}, answer);
    run.ended = WaitForSingleObject(child.hProcess, static_cast<DWORD>(timeout.count())) ==
                WAIT_OBJECT_0;
    if (!run.ended) {
      TerminateProcess(child.hProcess, 1);
      // TerminateProcess only begins the ending; without this wait the exit code could still read
      // as STILL_ACTIVE.
      WaitForSingleObject(child.hProcess, INFINITE);
    }
    GetExitCodeProcess(child.hProcess, &run.exitCode);
    run.boxes = robot.Boxes();
  }
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return run;
}

} // namespace lumivar::boxrobot
