// The tester and the monitor next to each other, as a person wants them to watch one drive
// the other.
#ifndef LUMIVAR_TOUR_SIDE_BY_SIDE_H
#define LUMIVAR_TOUR_SIDE_BY_SIDE_H

#include <windows.h>

// `left` at the top left of the work area, `right` beside it, or below it on a screen too
// narrow for both side by side but tall enough for both one above the other. On a screen
// too small either way, `right` stands beside `left`, moved left until it is whole, and
// covers part of `left`: a window cut by the screen's edge would show that much less, and
// its picture would lack it.
void PlaceSideBySide(HWND left, HWND right);

#endif
