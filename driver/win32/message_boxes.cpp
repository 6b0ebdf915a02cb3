// The library's modal boxes. Each is owned by the foreground window when that window is the
// host's, and while it is up the calling thread's other top-level windows are disabled, so
// the user answers the box before going on in the host.
#include <cstdlib>

#include "win32_platform.h"

namespace lumivar::win32 {
namespace {

bool BelongsToThisProcess(HWND window) {
  DWORD process = 0;
  return window != nullptr && GetWindowThreadProcessId(window, &process) != 0 &&
         process == GetCurrentProcessId();
}

// The windows a box disabled, to be enabled again once it is answered; on the C heap, as
// many as the thread has (the library uses no std::vector: heap.cpp says why). Should memory
// run out, the windows not listed stay enabled: the box still shows, only less strictly modal.
// NOLINTBEGIN(cppcoreguidelines-no-malloc)
class DisabledWindows {
public:
  DisabledWindows() = default;
  DisabledWindows(const DisabledWindows&) = delete;
  DisabledWindows& operator=(const DisabledWindows&) = delete;
  ~DisabledWindows() {
    for (std::size_t i = 0; i < count_; ++i) {
      EnableWindow(windows_[i], TRUE);
    }
    std::free(windows_);
  }

  void Disable(HWND window) {
    if (count_ == capacity_ && !Grow()) {
      return;
    }
    windows_[count_++] = window;
    EnableWindow(window, FALSE);
  }

private:
  bool Grow() {
    const std::size_t capacity = capacity_ == 0 ? 8 : capacity_ * 2;
    void* grown = std::realloc(windows_, capacity * sizeof(HWND));
    if (grown == nullptr) {
      return false;
    }
    windows_ = static_cast<HWND*>(grown);
    capacity_ = capacity;
    return true;
  }

  HWND* windows_ = nullptr;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;
};
// NOLINTEND(cppcoreguidelines-no-malloc)

struct DisableSearch {
  HWND foreground;
  DisabledWindows& disabled;
};

// Disables the calling thread's visible, enabled top-level windows other than the foreground
// window, which the box disables itself as its owner.
BOOL CALLBACK DisableIfOtherWindowOfThisThread(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<DisableSearch*>(context);
  if (window != search.foreground &&
      GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() &&
      IsWindowVisible(window) && IsWindowEnabled(window)) {
    search.disabled.Disable(window);
  }
  return TRUE;
}

int ShowBox(const char* title, const char* text, UINT buttons) {
  HWND foreground = GetForegroundWindow();
  HWND owner = BelongsToThisProcess(foreground) ? foreground : nullptr;
  DisabledWindows disabled;
  DisableSearch search{foreground, disabled};
  EnumWindows(&DisableIfOtherWindowOfThisThread, reinterpret_cast<LPARAM>(&search));
  return MessageBoxA(owner, text, title, buttons);
}

} // namespace

void Win32Platform::Notify(const char* title, const char* text) { ShowBox(title, text, MB_OK); }

int Win32Platform::AskYesNo(const char* title, const char* text) {
  return ShowBox(title, text, MB_YESNO | MB_DEFBUTTON1);
}

} // namespace lumivar::win32
