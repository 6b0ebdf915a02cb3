// The image data is stored, not compressed: deflate's "stored" blocks need no compressor, and
// a screenshot of a window this small stays well under a megabyte.
#include "png_file.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <fstream>

namespace {

constexpr std::size_t kLargestStoredBlock = 65535;

std::uint32_t Crc32(const std::uint8_t* data, std::size_t length, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int bit = 0; bit < 8; ++bit) {
        c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      }
      entries[n] = c;
    }
    return entries;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < length; ++i) {
    crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  }
  return ~crc;
}

std::uint32_t Adler32(const std::vector<std::uint8_t>& data) {
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (std::uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

void AppendChunk(std::vector<std::uint8_t>& out, const char* type,
                 const std::vector<std::uint8_t>& data) {
  AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  AppendBigEndian(out, Crc32(typed.data(), typed.size()));
}

// Each row behind a filter byte of 0 (none), as the format wants.
std::vector<std::uint8_t> FilteredRows(std::uint32_t width, std::uint32_t height,
                                       const std::vector<std::uint8_t>& rgb) {
  std::vector<std::uint8_t> rows;
  const std::size_t rowBytes = std::size_t{width} * 3;
  for (std::size_t y = 0; y < height; ++y) {
    rows.push_back(0);
    rows.insert(rows.end(), rgb.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                rgb.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
  }
  return rows;
}

std::vector<std::uint8_t> StoredZlibStream(const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> stream = {0x78, 0x01};
  std::size_t offset = 0;
  do {
    const std::size_t length = std::min(kLargestStoredBlock, data.size() - offset);
    const bool last = offset + length == data.size();
    stream.push_back(last ? 1 : 0);
    stream.push_back(static_cast<std::uint8_t>(length));
    stream.push_back(static_cast<std::uint8_t>(length >> 8));
    stream.push_back(static_cast<std::uint8_t>(~length));
    stream.push_back(static_cast<std::uint8_t>(~length >> 8));
    stream.insert(stream.end(), data.begin() + static_cast<std::ptrdiff_t>(offset),
                  data.begin() + static_cast<std::ptrdiff_t>(offset + length));
    offset += length;
  } while (offset < data.size());
  AppendBigEndian(stream, Adler32(data));
  return stream;
}

} // namespace

bool WritePng(const std::string& path, std::uint32_t width, std::uint32_t height,
              const std::vector<std::uint8_t>& rgb) {
  if (rgb.size() != std::size_t{width} * height * 3) {
    return false;
  }
  std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  AppendBigEndian(header, width);
  AppendBigEndian(header, height);
  header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter, no interlace
  AppendChunk(file, "IHDR", header);
  AppendChunk(file, "IDAT", StoredZlibStream(FilteredRows(width, height, rgb)));
  AppendChunk(file, "IEND", {});
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out);
}
