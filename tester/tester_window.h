// The tester's one window, of class "LumivarDLL": a push button for each export of the
// library, text boxes for the pause and the start code, the 13 sliders of DMX channels 1 to 13
// and the auto-send timer.
#ifndef LUMIVAR_TESTER_TESTER_WINDOW_H
#define LUMIVAR_TESTER_TESTER_WINDOW_H

#include <windows.h>

namespace lumivar::tester {

// Registers the window class, opens the window and shows it; null if it cannot. The window
// posts the quit message when it is destroyed.
HWND OpenTesterWindow(HINSTANCE instance, int showCommand);

} // namespace lumivar::tester

#endif
