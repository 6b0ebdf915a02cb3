// The host's memory where a 64-bit Windows host's lies: above 4 GB. Under Wine a 64-bit
// process's heap, stacks and VirtualAlloc results lie below 4 GB, where a pointer that the
// library cut to 32 bits would still reach them; on 64-bit Windows, with high-entropy
// address-space randomization, they lie far above, and such a pointer faults. So, as each
// test program starts (before its first test), the 64-bit tests take every free range below
// 4 GB for themselves, and the stacks of the threads started later (the library's sender
// among them), new heap segments and VirtualAlloc's results then land above it; only what was
// there before (the main thread's stack, the heap's first segment) stays below. And every
// frame they hand to the library goes through a copy above 4 GB (LumivarDll::UpdateDmx).
// A 32-bit process has no memory above 4 GB: there the same code takes nothing and copies the
// frames to the top of its address space.
#ifndef LUMIVAR_TESTS_HIGH_MEMORY_H
#define LUMIVAR_TESTS_HIGH_MEMORY_H

#include <cstddef>
#include <cstdint>

// The one difference between the bitnesses.
constexpr bool kHostMemoryAboveFourGb = sizeof(void*) == 8;
constexpr std::uint64_t kFourGb = std::uint64_t{1} << 32;

// A frame's 512 bytes copied into a slot of one region at the top of the address space, for
// as long as this lives. Each copy under way has a slot of its own, so that host threads
// handing over frames at once never share one, as with frames of their own.
class HighFrameCopy {
public:
  static constexpr std::size_t kFrameBytes = 512;

  explicit HighFrameCopy(const std::uint8_t* frame);
  ~HighFrameCopy();
  HighFrameCopy(const HighFrameCopy&) = delete;
  HighFrameCopy& operator=(const HighFrameCopy&) = delete;

  const std::uint8_t* Data() const { return slot_; }

  // Fails the test unless the region for the copies is there and, on 64-bit, above 4 GB.
  static void ExpectTheCopiesAboveFourGb();

private:
  std::uint8_t* slot_;
};

#endif
