// The window procedure of a window that a C++ object runs: the object is the last argument
// of CreateWindowExW, learns its window at WM_NCCREATE and handles every message from then
// on; the few messages that come before WM_NCCREATE go to the system's default procedure.
#ifndef LUMIVAR_MONITOR_OBJECT_WINDOW_WIN32_H
#define LUMIVAR_MONITOR_OBJECT_WINDOW_WIN32_H

#include <windows.h>

namespace lumivar::monitor {

// `Object` has a member `HWND window_` and `LRESULT Handle(UINT, WPARAM, LPARAM)`; a class
// that keeps them private makes this procedure a friend.
template <typename Object>
LRESULT CALLBACK ObjectWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* creating =
        static_cast<Object*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    creating->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creating));
  }
  auto* object = reinterpret_cast<Object*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (object == nullptr) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return object->Handle(message, wParam, lParam);
}

} // namespace lumivar::monitor

#endif
