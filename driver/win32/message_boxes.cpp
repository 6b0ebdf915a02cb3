// The library's modal boxes. Each is owned by the foreground window when that window is the
// host's, and while it is up the calling thread's other top-level windows are disabled, so
// the user answers the box before going on in the host.
#include <vector>

#include "win32_platform.h"

namespace lumivar::win32 {
namespace {

bool BelongsToThisProcess(HWND window) {
  DWORD process = 0;
  return window != nullptr && GetWindowThreadProcessId(window, &process) != 0 &&
         process == GetCurrentProcessId();
}

struct WindowsToDisable {
  HWND foreground;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectWindowToDisable(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<WindowsToDisable*>(context);
  if (window != search.foreground &&
      GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() &&
      IsWindowVisible(window) && IsWindowEnabled(window)) {
    search.found.push_back(window);
  }
  return TRUE;
}

// Disables the calling thread's visible, enabled top-level windows other than the foreground
// window (which the box disables itself as its owner) and gives back the ones it disabled.
std::vector<HWND> DisableOtherWindowsOfThisThread(HWND foreground) {
  WindowsToDisable search{foreground, {}};
  EnumWindows(&CollectWindowToDisable, reinterpret_cast<LPARAM>(&search));
  for (HWND window : search.found) {
    EnableWindow(window, FALSE);
  }
  return search.found;
}

int ShowBox(const char* title, const char* text, UINT buttons) {
  HWND foreground = GetForegroundWindow();
  HWND owner = BelongsToThisProcess(foreground) ? foreground : nullptr;
  const std::vector<HWND> disabled = DisableOtherWindowsOfThisThread(foreground);
  const int answer = MessageBoxA(owner, text, title, buttons);
  for (HWND window : disabled) {
    EnableWindow(window, TRUE);
  }
  return answer;
}

} // namespace

void Win32Platform::Notify(const char* title, const char* text) { ShowBox(title, text, MB_OK); }

int Win32Platform::AskYesNo(const char* title, const char* text) {
  return ShowBox(title, text, MB_YESNO | MB_DEFBUTTON1);
}

} // namespace lumivar::win32
