#include "tour_run.h"

#include <tlhelp32.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "waiting.h"

namespace {

// A process running `program` that `parent` started, or 0 if none runs.
DWORD ChildRunning(DWORD parent, const std::string& program) {
  DWORD found = 0;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ParentProcessID == parent && lstrcmpiA(entry.szExeFile, program.c_str()) == 0) {
      found = entry.th32ProcessID;
    }
  }
  CloseHandle(snapshot);
  return found;
}

} // namespace

TourRun::TourRun(const std::string& program, const std::string& arguments, Start start) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  HANDLE file = INVALID_HANDLE_VALUE;
  const bool byAScript = start == Start::ByAScript;
  if (byAScript) {
    char temporary[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temporary);
    GetTempFileNameA(temporary, "tour", 0, outputPath_);
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    file = CreateFileA(outputPath_, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                       CREATE_ALWAYS, 0, nullptr);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = file;
  }
  std::string command = "\"" + program + "\"" + (arguments.empty() ? "" : " " + arguments);
  const DWORD flags = start == Start::FromACommandPrompt ? DETACHED_PROCESS : 0;
  started_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, byAScript, flags, nullptr,
                            nullptr, &startup, &process_) != 0;
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
  }
}

TourRun::~TourRun() {
  if (started_) {
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  if (outputPath_[0] != 0) {
    DeleteFileA(outputPath_);
  }
}

DWORD TourRun::WaitForChild(const std::string& program) const {
  DWORD found = 0;
  WaitFor([&] { return (found = ChildRunning(process_.dwProcessId, program)) != 0; },
          std::chrono::seconds(30));
  return found;
}

DWORD TourRun::WaitForExitCode() const {
  WaitForSingleObject(process_.hProcess, 10000);
  DWORD exitCode = STILL_ACTIVE;
  GetExitCodeProcess(process_.hProcess, &exitCode);
  return exitCode;
}

std::string TourRun::Said() const {
  std::ifstream said(outputPath_);
  return {std::istreambuf_iterator<char>(said), {}};
}
