// Shows a real message box, on the calling thread or on a thread of its own, and tells what
// MessageBoxA returned and which thread showed it.
#ifndef LUMIVAR_TESTS_SHOW_BOX_H
#define LUMIVAR_TESTS_SHOW_BOX_H

#include <windows.h>

#include <future>
#include <string>

namespace lumivar::boxrobot {

struct ShownBox {
  int result = 0;
  DWORD threadId = 0;
};

inline ShownBox ShowBoxHere(const std::string& text, const std::string& title, UINT type,
                            HWND owner = nullptr) {
  DWORD threadId = GetCurrentThreadId();
  return {MessageBoxA(owner, text.c_str(), title.c_str(), type), threadId};
}

// The future's destructor waits for the box to end, so create it before the robot: the robot's
// end then answers the box first.
inline std::future<ShownBox> ShowBoxOnNewThread(const std::string& text, const std::string& title,
                                               UINT type) {
  return std::async(std::launch::async,
                    [text, title, type] { return ShowBoxHere(text, title, type); });
}

} // namespace lumivar::boxrobot

#endif
