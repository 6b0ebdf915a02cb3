// The PNG encoder is stb_image_write (Debian's libstb-dev; its code is compiled in
// stb_image_write_implementation.cpp).
#include "png_file.h"

#include <cstddef>

#include <stb_image_write.h>

bool WritePng(const std::string& path, std::uint32_t width, std::uint32_t height,
              const std::vector<std::uint8_t>& rgb) {
  constexpr int kChannels = 3;
  // A PNG has at least one pixel.
  if (width == 0 || height == 0 || rgb.size() != std::size_t{width} * height * kChannels) {
    return false;
  }
  const int w = static_cast<int>(width);
  return stbi_write_png(path.c_str(), w, static_cast<int>(height), kChannels, rgb.data(),
                        w * kChannels) != 0;
}
