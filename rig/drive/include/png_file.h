// Writes a picture as a PNG file, for the pictures of windows (window_picture.h).
#ifndef LUMIVAR_RIG_DRIVE_PNG_FILE_H
#define LUMIVAR_RIG_DRIVE_PNG_FILE_H

#include <cstdint>
#include <string>
#include <vector>

// `rgb` holds `height` rows of `width` pixels, top row first, three bytes a pixel (red, green,
// blue). False if the picture is empty or the file cannot be written.
bool WritePng(const std::string& path, std::uint32_t width, std::uint32_t height,
              const std::vector<std::uint8_t>& rgb);

#endif
