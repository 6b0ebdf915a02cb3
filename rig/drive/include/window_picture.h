// Pictures of another process's window as it is on screen.
#ifndef LUMIVAR_RIG_DRIVE_WINDOW_PICTURE_H
#define LUMIVAR_RIG_DRIVE_WINDOW_PICTURE_H

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// `height` rows of `width` pixels, top row first, red, green, blue.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  COLORREF At(int x, int y) const;
};

// Brings the top-level `window` to the front, moves the pointer out of the way, lets the
// window paint, and takes the picture of `part` (a child of it), or of the whole window with
// its frame and caption. Another program's window could still pass over it: only for runs
// that have the display to themselves.
Picture PictureOf(HWND window, HWND part = nullptr);

// Writes the picture as a PNG file; false if it cannot be written.
bool SavePicture(const Picture& picture, const std::string& path);

#endif
