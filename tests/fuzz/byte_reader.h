// Reads a fuzz input from the front, one value at a time, for the fuzzers that decode their
// input into steps. Every read takes whole bytes; past the end of the input every read gives
// 0, so that any input, however short, decodes to something, and AtEnd says when it is used
// up.
//
//   Byte()      one byte
//   Below(n)    one byte modulo n (n from 1 to 256)
//   Flag()      the low bit of one byte
//   Uint32()    four bytes, least significant first
//   Int32()     the same four bytes read as a signed number
#ifndef LUMIVAR_FUZZ_BYTE_READER_H
#define LUMIVAR_FUZZ_BYTE_READER_H

#include <cstddef>
#include <cstdint>

namespace fuzz {

class ByteReader {
public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool AtEnd() const { return position_ >= size_; }

  std::uint8_t Byte() { return AtEnd() ? 0 : data_[position_++]; }

  unsigned Below(unsigned bound) { return Byte() % bound; }

  bool Flag() { return (Byte() & 1U) != 0; }

  std::uint32_t Uint32() {
    std::uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      value |= std::uint32_t{Byte()} << shift;
    }
    return value;
  }

  std::int32_t Int32() { return static_cast<std::int32_t>(Uint32()); }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

} // namespace fuzz

#endif
