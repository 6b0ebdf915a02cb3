// A fixed-size ring of plain records, numbered from 0 since the last Clear: the latest
// Capacity records are kept. It holds no pointers, so the block can be copied or shared as
// it is.
#ifndef VIRTUAL_INTERFACE_RING_H
#define VIRTUAL_INTERFACE_RING_H

#include <cstdint>
#include <type_traits>

namespace virtual_interface {

// Its records are not zeroed up front: Append zeroes each one it hands out, and Find reads
// only those.
// NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
template <typename Record, std::uint32_t Capacity> struct Ring {
  static_assert(std::is_trivially_copyable_v<Record>, "records are plain data");

  std::uint64_t total = 0; // records appended since the last Clear
  Record records[Capacity];

  // A fresh, zeroed record carrying the next number; it overwrites the oldest when full.
  Record& Append() {
    Record& record = records[total % Capacity];
    record = Record{};
    record.number = total++;
    return record;
  }

  // Record `number`, or null if it is not appended yet or already overwritten.
  const Record* Find(std::uint64_t number) const {
    if (number >= total || total - number > Capacity) return nullptr;
    return &records[number % Capacity];
  }
  Record* Find(std::uint64_t number) {
    return const_cast<Record*>(static_cast<const Ring&>(*this).Find(number));
  }

  Record* Latest() { return total == 0 ? nullptr : Find(total - 1); }

  void Clear() { total = 0; }
};

} // namespace virtual_interface

#endif
