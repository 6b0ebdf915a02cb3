#include "high_memory.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include <gtest/gtest.h>

namespace {

// More than the host threads of any test hand over frames at once.
constexpr unsigned kSlots = 32;
constexpr std::uint32_t kAllTaken = ~std::uint32_t{0};
constexpr std::uint64_t kAllocationGranularity = std::uint64_t{64} * 1024;

// The slots' region, obtained as the program starts, and one bit for each slot in use.
struct Slots {
  std::uint8_t* region = nullptr;
  std::atomic<std::uint32_t> taken{0};
};
Slots slots;

std::uint8_t* TakeASlot() {
  std::uint32_t taken = slots.taken.load();
  for (;;) {
    if (taken == kAllTaken) {
      SwitchToThread();
      taken = slots.taken.load();
      continue;
    }
    const auto slot = static_cast<unsigned>(__builtin_ctz(~taken));
    if (slots.taken.compare_exchange_weak(taken, taken | (1u << slot))) {
      return &slots.region[slot * HighFrameCopy::kFrameBytes];
    }
  }
}

void GiveBack(const std::uint8_t* slot) {
  const auto index = static_cast<unsigned>((slot - slots.region) / HighFrameCopy::kFrameBytes);
  slots.taken.fetch_and(~(1u << index));
}

std::uint64_t Address(const void* pointer) { return reinterpret_cast<std::uintptr_t>(pointer); }
void* AtAddress(std::uint64_t address) {
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(address));
}

// Reserves every free range below 4 GB that the system lets the process have (Wine keeps the
// free end of its system DLLs' area, below 2 GB, to itself), so that the stacks of the
// threads started from now on, new heap segments and VirtualAlloc's results land above.
void ReserveTheFreeRangesBelowFourGb() {
  MEMORY_BASIC_INFORMATION region{};
  std::uint64_t address = kAllocationGranularity;
  while (address < kFourGb &&
         VirtualQuery(AtAddress(address), &region, sizeof region) == sizeof region) {
    const std::uint64_t base = Address(region.BaseAddress);
    address = base + region.RegionSize;
    const std::uint64_t start = (base + kAllocationGranularity - 1) & ~(kAllocationGranularity - 1);
    const std::uint64_t end = std::min(address, kFourGb);
    if (region.State == MEM_FREE && start < end) {
      // Held until the process ends, on purpose; a range the system refuses stays free.
      // cppcheck-suppress leakReturnValNotUsed
      VirtualAlloc(AtAddress(start), static_cast<SIZE_T>(end - start), MEM_RESERVE, PAGE_NOACCESS);
    }
  }
}

// What the program holds from its start. Each test that loads the library checks it
// (ExpectTheCopiesAboveFourGb), not this set-up: a fatal failure here would skip every test,
// which CTest counts as passed.
class HighHostMemory : public ::testing::Environment {
public:
  void SetUp() override {
    if (kHostMemoryAboveFourGb) {
      ReserveTheFreeRangesBelowFourGb();
    }
    slots.region = static_cast<std::uint8_t*>(
        VirtualAlloc(nullptr, kSlots * HighFrameCopy::kFrameBytes,
                     MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN, PAGE_READWRITE));
  }
};

// GoogleTest sets it up before the program's first test, and owns it.
[[maybe_unused]] ::testing::Environment* const kHighHostMemory =
    ::testing::AddGlobalTestEnvironment(new HighHostMemory);

} // namespace

HighFrameCopy::HighFrameCopy(const std::uint8_t* frame) : slot_(TakeASlot()) {
  std::memcpy(slot_, frame, kFrameBytes);
}

HighFrameCopy::~HighFrameCopy() { GiveBack(slot_); }

void HighFrameCopy::ExpectTheCopiesAboveFourGb() {
  ASSERT_NE(slots.region, nullptr) << "no memory for the copies of the frames";
  if (kHostMemoryAboveFourGb) {
    EXPECT_GE(Address(slots.region), kFourGb)
        << "the copies of the frames handed to the library lie below 4 GB, at "
        << static_cast<const void*>(slots.region)
        << ": a pointer the library cut to 32 bits would still reach them";
  }
}
