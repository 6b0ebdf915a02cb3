/*
 * Opens a process by id into the same structure CreateProcessA fills, so that one release function
 * serves both kinds.
 */
#include "running_process.h"

#include <string>

#include "drive_problems.h"

PROCESS_INFORMATION RunningProcess(DWORD id, const char* program) {
  PROCESS_INFORMATION process{};
  process.dwProcessId = id;
  process.hProcess =
      OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, id);
  if (process.hProcess == nullptr) {
    drive::ReportProblem(std::string("no ") + program + " runs as process " + std::to_string(id));
  }
  return process;
}

void ReleaseProcess(const PROCESS_INFORMATION& process) {
  // Null for a process opened by id, as OpenProcess gives no thread handle.
  if (process.hThread != nullptr) {
    CloseHandle(process.hThread);
  }
  CloseHandle(process.hProcess);
}
