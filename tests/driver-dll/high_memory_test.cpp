// Where the 64-bit tests' own memory lies once the program has started: above 4 GB, as a
// 64-bit Windows host's does (high_memory.h). Built into the 64-bit tests only.
#include <cstdint>
#include <ios>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "high_memory.h"

namespace {

TEST(DllHostMemoryTest, ANewThreadsStackLiesAboveFourGb) {
  std::uintptr_t onItsStack = 0;
  std::thread([&onItsStack] {
    const int local = 0;
    onItsStack = reinterpret_cast<std::uintptr_t>(&local);
  }).join();
  EXPECT_GE(onItsStack, kFourGb) << "a new thread's stack at 0x" << std::hex << onItsStack;
}

// A block this large comes from memory the heap newly asks the system for.
TEST(DllHostMemoryTest, ALargeHeapBlockLiesAboveFourGb) {
  const auto block = std::make_unique<std::uint8_t[]>(std::size_t{1} << 20);
  const auto address = reinterpret_cast<std::uintptr_t>(block.get());
  EXPECT_GE(address, kFourGb) << "a block of a megabyte at 0x" << std::hex << address;
}

} // namespace
