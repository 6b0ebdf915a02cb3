#include "tour_output.h"

#include <windows.h>

namespace {

int faults = 0;
HANDLE output = nullptr;

// A handle the starter handed over leads to a file, a pipe, a console or the NUL device; a
// program started with none has none, or one whose value means nothing in this process.
bool HandedOver(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

void SayWhereStarted() {
  output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!HandedOver(output) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    output = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  }
}

// Written at once, each line with the CR LF that a console, a file or a pipe of this system
// expects; where nothing was handed over and no console is to be had, nowhere.
void Say(const std::string& line) {
  const std::string text = line + "\r\n";
  DWORD written = 0;
  WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void NoteFault(const std::string& fault) {
  ++faults;
  Say("  !! " + fault);
}

int FaultCount() { return faults; }
