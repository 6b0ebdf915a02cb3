// At process exit Windows detaches FTD2XX.DLL before the library that loaded it, whose own
// detach may still close the device: the virtual interface must still work then.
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

// Runs `program` from this program's folder and collects its standard output.
ProgramRun RunBesideThisProgram(const std::string& program) {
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
  std::string commandLine = FolderOfThisProgram() + program;
  const bool started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, FolderOfThisProgram().c_str(), &startup, &process);
  CloseHandle(writeEnd);
  EXPECT_TRUE(started) << commandLine;
  ProgramRun run{~DWORD{0}, {}};
  if (!started) {
    CloseHandle(readEnd);
    return run;
  }

  char buffer[256];
  DWORD read = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    run.output.append(buffer, read);
  }
  WaitForSingleObject(process.hProcess, 30'000);
  GetExitCodeProcess(process.hProcess, &run.exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(readEnd);
  return run;
}

TEST(VirtualInterfaceDllProcessExit, DeviceClosesFromALibraryDetachedAfterTheDriver) {
  const ProgramRun run = RunBesideThisProgram("virtual_interface_exit_probe.exe");
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.output, "close 0, device held 0\n");
}

} // namespace
} // namespace virtual_interface::testing
