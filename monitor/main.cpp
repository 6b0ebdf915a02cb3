// LumivarMonitor.exe: shows, live, what the virtual interface puts on the DMX line.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "monitor_window.h"
#include "wide_text.h"

namespace {

// The program's arguments after its own name, as UTF-8.
std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) {
    arguments.push_back(virtual_interface::Utf8(words[i]));
  }
  LocalFree(words);
  return arguments;
}

} // namespace

// The parameters keep the names of the declaration in <winbase.h>.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int nShowCmd) {
  using namespace lumivar::monitor;
  const std::optional<Options> options = ParseArguments(Arguments());
  if (!options) {
    MessageBoxW(nullptr, virtual_interface::Wide(kUsage).c_str(), L"Lumivar Monitor", MB_OK | MB_ICONINFORMATION);
    return 2;
  }
  std::optional<DWORD> onlyProcess;
  if (options->processId) {
    onlyProcess = *options->processId;
  }
  return RunMonitorWindow(onlyProcess, nShowCmd);
}
