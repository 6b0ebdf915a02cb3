// The Win32 side of the robot: finding the process's message boxes, reading what a box shows
// and pressing its buttons. Nothing here waits on the box's thread for long: reads that need a
// message to it are bounded, everything else reads window data directly, so a box whose thread
// is stuck cannot stop the robot.
#ifndef LUMIVAR_BOX_WINDOW_H
#define LUMIVAR_BOX_WINDOW_H

#include "box_robot.h"

#include <windows.h>

#include <vector>

namespace lumivar::boxrobot {

// The visible dialog windows (class "#32770") of a process. A message box is created hidden
// and shown once its text, buttons and icon are in place, so a visible one can be read.
std::vector<HWND> VisibleBoxesOf(DWORD processId);

// Fills what the box shows: title, text, buttons, default button, icon, owner and thread.
void ReadBox(HWND box, BoxRecord& record);

// Posts the button's command, as a click on it would send; the box's thread ends the box when
// it handles it.
void Press(HWND box, Button button);

} // namespace lumivar::boxrobot

#endif
