// The tester and the monitor next to each other, as a person wants them to watch one drive
// the other.
#ifndef LUMIVAR_TOUR_SIDE_BY_SIDE_H
#define LUMIVAR_TOUR_SIDE_BY_SIDE_H

#include <windows.h>

// `left` at the top left of the screen's work area, as it is, and `right`, a window that can
// be resized, beside it: at the size it opened at where the work area has room for that, else
// sized to the room beside `left`, as tall as the work area. When `right` does not go that
// small, it stands below `left` at the size it opened at, on a screen tall enough for both one
// above the other, or else beside `left`, moved left until it is whole, covering part of
// `left`: a window cut by the screen's edge would show that much less, and its picture would
// lack it.
void PlaceSideBySide(HWND left, HWND right);

#endif
