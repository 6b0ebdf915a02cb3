// At process exit Windows detaches FTD2XX.DLL before the library that loaded it, whose own
// detach may still close the device: the virtual interface must still work then, also after the
// process's end has ended another thread inside it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace virtual_interface::testing {
namespace {

std::string FolderOfThisProgram() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string program(path, length);
  return program.substr(0, program.find_last_of('\\') + 1);
}

struct ProgramRun {
  DWORD exitCode;
  std::string output;
};

// The exit code a program that hangs is ended with.
constexpr DWORD kStillRunning = 259;

// Runs `commandLine` from this program's folder and collects its standard output. A program
// that has not ended after 30 s is ended.

ProgramRun RunBesideThisProgram(const std::string& commandLine) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  EXPECT_TRUE(CreatePipe(&readEnd, &writeEnd, &inheritable, 0));
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process{};
  std::string command = FolderOfThisProgram() + commandLine;
  const bool started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      FolderOfThisProgram().c_str(), &startup, &process);
  CloseHandle(writeEnd);
  EXPECT_TRUE(started) << command;
  ProgramRun run{~DWORD{0}, {}};
  if (!started) {
    CloseHandle(readEnd);
    return run;
  }

  // Its few bytes of output fit in the pipe, so it is waited for first and read after: a
  // program that hangs is ended, and then its end of the pipe is closed too.
  if (WaitForSingleObject(process.hProcess, 30'000) == WAIT_TIMEOUT) {
    TerminateProcess(process.hProcess, kStillRunning);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  GetExitCodeProcess(process.hProcess, &run.exitCode);
  char buffer[256];
  DWORD read = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    run.output.append(buffer, read);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(readEnd);
  return run;
}

struct ExitCase {
  const char* name;
  const char* probeExport;
  // The process's end catches the reading thread inside the lock only now and then (about one
  // run in three here), so that case runs the probe several times.
  int runs;
};

class VirtualInterfaceDllProcessExit : public ::testing::TestWithParam<ExitCase> {};

// The library's close works after the driver's detach, also when the process's end has ended
// another thread inside the virtual interface, holding its lock: the process ends, and the
// close is counted as a call after the detach.
TEST_P(VirtualInterfaceDllProcessExit, DeviceClosesFromALibraryDetachedAfterTheDriver) {
  for (int run = 0; run < GetParam().runs && !HasFailure(); ++run) {
    const ProgramRun probe = RunBesideThisProgram(std::string("virtual_interface_exit_probe.exe ") +
                                                  GetParam().probeExport);
    EXPECT_EQ(probe.exitCode, 0u) << (probe.exitCode == kStillRunning ? "it hung at its end" : "")
                                  << ", run " << run;
    EXPECT_EQ(probe.output, "close 0, device held 0, calls after detach 1\n") << "run " << run;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Exits, VirtualInterfaceDllProcessExit,
    ::testing::Values(ExitCase{"AloneInTheDriver", "OpenDeviceUntilExit", 1},
                      ExitCase{"WithAThreadEndedInsideIt", "OpenDeviceAndReadUntilExit", 10}),
    [](const ::testing::TestParamInfo<ExitCase>& exitCase) { return exitCase.param.name; });

} // namespace
} // namespace virtual_interface::testing
