/*
 * Cuts the running program's full path before its last backslash, leaving no trailing separator.
 */
#include "program_folder.h"

#include <windows.h>

std::string ProgramFolder() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string full(path, length);
  return full.substr(0, full.find_last_of('\\'));
}
