// LumivarTester.exe: opens the tester's window and runs its messages until it is closed.
#include <windows.h>

#include <commctrl.h>

#include "tester_window.h"

namespace {

// IsDialogMessage gives the window a dialog's keyboard: Tab and Shift+Tab move through the
// controls in their tab order, Space presses the focused button.
int RunMessages(HWND window) {
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (!IsDialogMessageA(window, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  return static_cast<int>(message.wParam);
}

} // namespace

// The parameters keep the names of the declaration in <winbase.h>.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int nShowCmd) {
  // The manifest asks for the themed common controls; this loads them.
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  HWND window = lumivar::tester::OpenTesterWindow(hInstance, nShowCmd);
  return window == nullptr ? 1 : RunMessages(window);
}
