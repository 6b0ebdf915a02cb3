// The footprint's counts are real, each of them catches a leak planted in this process, and
// they come back once the leak is cleaned up, except for what the cleanup cannot give back:
// the stack of a terminated thread, which this Wine keeps reserved.
#include "process_footprint.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace lumivar::footprint {
namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t kKibibyte = 1024;
constexpr std::uint64_t kMebibyte = 1024 * kKibibyte;
const Slack kNothing{};
// What a thread that ended by returning may leave behind: the heap settles a little.
const Slack kStackNoise{{}, 256 * kKibibyte, 0};
constexpr std::uint64_t kAnyBytes = std::numeric_limits<std::uint64_t>::max();
const Slack kAnyBytesButNoHandle{{}, kAnyBytes, kAnyBytes};
constexpr DWORD kWaitMillis = 10000;

std::uint64_t Growth(std::uint64_t before, std::uint64_t after) {
  return after > before ? after - before : 0;
}

// Where a planted thread waits: it says it has parked, then waits to be let go.
struct Parking {
  HANDLE parked = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  Parking() = default;
  Parking(const Parking&) = delete;
  Parking& operator=(const Parking&) = delete;
  ~Parking() {
    CloseHandle(parked);
    CloseHandle(release);
  }
};

// Once let go, the thread takes a moment to finish, as a sender thread ending its frame
// does: a reading right after the cleanup still sees it.
constexpr DWORD kFinishingMillis = 200;

DWORD WINAPI Park(LPVOID place) {
  const auto* parking = static_cast<const Parking*>(place);
  SignalObjectAndWait(parking->parked, parking->release, INFINITE, FALSE);
  Sleep(kFinishingMillis);
  return 0;
}

HANDLE StartParkedThread(Parking& parking) {
  const HANDLE thread = CreateThread(nullptr, 0, Park, &parking, 0, nullptr);
  EXPECT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(parking.parked, kWaitMillis), WAIT_OBJECT_0);
  return thread;
}

// Each plant leaves one fault in the process and returns what cleans it up.
using CleanUp = std::function<void()>;

CleanUp LeakAnEvent(Parking&) {
  const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  return [event] { CloseHandle(event); };
}

// The kept event sits above a run of 199 closed ones, as after a burst of handles: the
// walk over the handle values goes past such a gap (up to 256 free values).
CleanUp LeakAnEventAboveClosedOnes(Parking&) {
  std::vector<HANDLE> burst(200);
  for (HANDLE& event : burst) {
    event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  }
  const HANDLE kept = burst.back();
  burst.pop_back();
  for (const HANDLE event : burst) {
    CloseHandle(event);
  }
  return [kept] { CloseHandle(kept); };
}

// Lets the thread go without waiting for it, as a stop that lets its thread run out does:
// the footprint has to wait for the thread to leave.
CleanUp ParkAThreadThatWillReturn(Parking& parking) {
  const HANDLE thread = StartParkedThread(parking);
  return [thread, &parking] {
    SetEvent(parking.release);
    CloseHandle(thread);
  };
}

CleanUp ParkAThreadThatWillBeTerminated(Parking& parking) {
  const HANDLE thread = StartParkedThread(parking);
  return [thread] {
    TerminateThread(thread, 1);
    EXPECT_EQ(WaitForSingleObject(thread, kWaitMillis), WAIT_OBJECT_0);
    CloseHandle(thread);
  };
}

CleanUp ReserveAddressSpace(Parking&) {
  void* const reserved = VirtualAlloc(nullptr, kMebibyte, MEM_RESERVE, PAGE_NOACCESS);
  EXPECT_NE(reserved, nullptr);
  return [reserved] { VirtualFree(reserved, 0, MEM_RELEASE); };
}

// A kilobyte kept by each of a hundred cycles, as a library that forgets a block at every
// open would keep. Each block holds the address of the one before, so that the cleanup needs
// only the last: a list of them on the heap would outlive the cleanup and count as a leak.
constexpr int kLeakCycles = 100;
constexpr std::size_t kLeakPerCycle = 1024;

// NOLINTBEGIN(cppcoreguidelines-no-malloc): the C runtime's heap is what the row plants on
CleanUp KeepAKilobyteACycle(Parking&) {
  void* last = nullptr;
  for (int cycle = 0; cycle < kLeakCycles; ++cycle) {
    void* const block = std::malloc(kLeakPerCycle);
    EXPECT_NE(block, nullptr);
    *static_cast<void**>(block) = last;
    last = block;
  }
  return [last] {
    for (void* block = last; block != nullptr;) {
      void* const earlier = *static_cast<void**>(block);
      std::free(block);
      block = earlier;
    }
  };
}
// NOLINTEND(cppcoreguidelines-no-malloc)

// The handle types whose counts differ, by how much.
HandleCounts HandleChanges(const Footprint& before, const Footprint& after) {
  HandleCounts changes = after.handlesByType;
  for (const auto& [type, count] : before.handlesByType) {
    changes[type] -= count;
  }
  for (auto change = changes.begin(); change != changes.end();) {
    change = change->second == 0 ? changes.erase(change) : std::next(change);
  }
  return changes;
}

int Total(const HandleCounts& handles) {
  int total = 0;
  for (const auto& [type, count] : handles) {
    total += count;
  }
  return total;
}

struct LeakCase {
  const char* name;
  CleanUp (*plant)(Parking&);
  // What the fault holds: these handles and no others, these threads, and at least this
  // much address space and heap.
  HandleCounts handles;
  int threads;
  std::uint64_t addressSpace;
  std::uint64_t heap;
  // After the cleanup: the footprint comes back within `cleanedUpWithin` of where it was,
  // unless the cleanup leaves at least `keptBytes` of address space behind.
  Slack cleanedUpWithin;
  std::uint64_t keptBytes;
  friend void PrintTo(const LeakCase& row, std::ostream* out) { *out << row.name; }
};

DWORD WINAPI ReturnAtOnce(LPVOID) { return 0; }

class FootprintLeak : public testing::TestWithParam<LeakCase> {
protected:
  // Wine gives a thread's stack back only when the next thread ends; one thread ends before
  // the first reading, so that a thread the test lets end gives back as much as it took.
  void SetUp() override {
    const HANDLE thread = CreateThread(nullptr, 0, ReturnAtOnce, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, kWaitMillis), WAIT_OBJECT_0);
    CloseHandle(thread);
  }

  Parking parking_;
};

TEST_P(FootprintLeak, IsCaughtWhileHeldAndGoneOnceCleanedUp) {
  const LeakCase& leak = GetParam();
  const Footprint before = Footprint::Now();
  const CleanUp cleanUp = leak.plant(parking_);
  const Footprint held = Footprint::Now();
  std::cout << "held:       " << Describe(before, held) << '\n';

  EXPECT_EQ(HandleChanges(before, held), leak.handles) << Describe(before, held);
  EXPECT_EQ(held.Handles() - before.Handles(), Total(leak.handles)) << Describe(before, held);
  EXPECT_EQ(held.threads - before.threads, leak.threads) << Describe(before, held);
  EXPECT_GE(Growth(before.reservedBytes, held.reservedBytes), leak.addressSpace)
      << Describe(before, held);
  EXPECT_GE(Growth(before.heapBytes, held.heapBytes), leak.heap) << Describe(before, held);
  EXPECT_FALSE(WithinSlack(before, held, kNothing)) << Describe(before, held);

  cleanUp();
  Footprint after;
  ASSERT_TRUE(WaitUntilWithinSlack(before, kAnyBytesButNoHandle, after))
      << "threads and handles come back: " << Describe(before, after);
  // Once threads and handles are back, what comes back has come back; a stack this Wine
  // keeps is still kept a second later.
  const bool keeps = leak.keptBytes > 0;
  EXPECT_EQ(WaitUntilWithinSlack(before, leak.cleanedUpWithin, after, keeps ? 1s : 10s), !keeps)
      << Describe(before, after);
  std::cout << "cleaned up: " << Describe(before, after) << '\n';
  EXPECT_GE(Growth(before.reservedBytes, after.reservedBytes), leak.keptBytes)
      << Describe(before, after);
}

INSTANTIATE_TEST_SUITE_P(
    Plants, FootprintLeak,
    testing::Values(
        LeakCase{"EventNotClosed", LeakAnEvent, {{"Event", 1}}, 0, 0, 0, kNothing, 0},
        LeakCase{"EventNotClosedAboveClosedOnes", LeakAnEventAboveClosedOnes, {{"Event", 1}},
                 0, 0, 0, kNothing, 0},
        LeakCase{"AddressSpaceReservedNotReleased", ReserveAddressSpace, {}, 0, kMebibyte, 0,
                 kNothing, 0},
        LeakCase{"AKilobyteACycleOnTheHeap", KeepAKilobyteACycle, {}, 0, 0,
                 std::uint64_t{kLeakCycles} * kLeakPerCycle, kNothing, 0},
        LeakCase{"ThreadParkedThenReturned", ParkAThreadThatWillReturn, {{"Thread", 1}}, 1,
                 kMebibyte, 0, kStackNoise, 0},
        // This Wine keeps 2 to 3 MB reserved for each thread it terminates.
        LeakCase{"ThreadParkedThenTerminated", ParkAThreadThatWillBeTerminated,
                 {{"Thread", 1}}, 1, kMebibyte, 0, kStackNoise, kMebibyte}));

TEST(FootprintReading, CountsAndNamesWhatTheProcessHolds) {
  const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  const HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId());
  const Footprint now = Footprint::Now();
  CloseHandle(thread);
  CloseHandle(event);
  std::cout << Describe(now, now) << '\n';

  EXPECT_GT(now.Handles(), 0);
  // Its main thread alone: this process starts none before, and counting other processes'
  // threads would make it more.
  EXPECT_EQ(now.threads, 1) << Describe(now, now);
  EXPECT_GT(now.reservedBytes, 0u);
  EXPECT_GT(now.heapBytes, 0u);
  EXPECT_GE(now.HandlesOfType("Event"), 1) << Describe(now, now);
  EXPECT_GE(now.HandlesOfType("Thread"), 1) << Describe(now, now);
}

struct SlackCase {
  const char* name;
  Footprint after;
  Slack slack;
  bool within;
  friend void PrintTo(const SlackCase& row, std::ostream* out) { *out << row.name; }
};

const Footprint kBefore{{{"Event", 2}, {"Key", 1}}, 3, 10 * kMebibyte, 2 * kMebibyte};

Footprint WithHandles(HandleCounts handles) {
  Footprint after = kBefore;
  after.handlesByType = std::move(handles);
  return after;
}

Footprint WithThreads(int threads) {
  Footprint after = kBefore;
  after.threads = threads;
  return after;
}

Footprint WithAddressSpace(std::uint64_t bytes) {
  Footprint after = kBefore;
  after.reservedBytes = bytes;
  return after;
}

Footprint WithHeap(std::uint64_t bytes) {
  Footprint after = kBefore;
  after.heapBytes = bytes;
  return after;
}

class FootprintSlack : public testing::TestWithParam<SlackCase> {};

TEST_P(FootprintSlack, CountsOnlyGrowth) {
  const SlackCase& row = GetParam();
  EXPECT_EQ(WithinSlack(kBefore, row.after, row.slack), row.within)
      << Describe(kBefore, row.after);
}

constexpr std::uint64_t kBytesSlack = 64 * kKibibyte;
const Slack kAKeyMore{{{"Key", 1}}, 0, 0};
const Slack kAnEventAndAKeyMore{{{"Event", 1}, {"Key", 1}}, 0, 0};
const Slack kAddressSpaceSlack{{}, kBytesSlack, 0};
const Slack kHeapSlack{{}, 0, kBytesSlack};
const Slack kPlenty{{{"Event", 100}, {"Key", 100}}, kMebibyte, kMebibyte};

INSTANTIATE_TEST_SUITE_P(
    Comparisons, FootprintSlack,
    testing::Values(
        SlackCase{"Unchanged", kBefore, kNothing, true},
        SlackCase{"HandlesGrownBySlack", WithHandles({{"Event", 3}, {"Key", 2}}),
                  kAnEventAndAKeyMore, true},
        SlackCase{"ATypeGrownPastItsSlack", WithHandles({{"Event", 2}, {"Key", 3}}), kAKeyMore,
                  false},
        SlackCase{"ATypeWithoutSlackGrown", WithHandles({{"Event", 3}, {"Key", 1}}), kAKeyMore,
                  false},
        SlackCase{"AShrunkTypeDoesNotPayForAGrownOne", WithHandles({{"Event", 1}, {"Key", 2}}),
                  kNothing, false},
        SlackCase{"ANewType", WithHandles({{"Event", 2}, {"Key", 1}, {"Mutant", 1}}), kNothing,
                  false},
        SlackCase{"ATypeGone", WithHandles({{"Event", 2}}), kNothing, true},
        SlackCase{"AddressSpaceGrownBySlack",
                  WithAddressSpace(kBefore.reservedBytes + kBytesSlack), kAddressSpaceSlack, true},
        SlackCase{"AddressSpaceGrownPastSlack",
                  WithAddressSpace(kBefore.reservedBytes + kBytesSlack + 4096), kAddressSpaceSlack,
                  false},
        SlackCase{"AddressSpaceShrunk", WithAddressSpace(kBefore.reservedBytes - kMebibyte),
                  kNothing, true},
        SlackCase{"HeapGrownBySlack", WithHeap(kBefore.heapBytes + kBytesSlack), kHeapSlack, true},
        SlackCase{"HeapGrownPastSlackByAByte", WithHeap(kBefore.heapBytes + kBytesSlack + 1),
                  kHeapSlack, false},
        SlackCase{"HeapNotPaidForByAddressSpaceSlack", WithHeap(kBefore.heapBytes + 1),
                  kAddressSpaceSlack, false},
        SlackCase{"AddressSpaceNotPaidForByHeapSlack",
                  WithAddressSpace(kBefore.reservedBytes + 4096), kHeapSlack, false},
        SlackCase{"HeapShrunk", WithHeap(kBefore.heapBytes - kMebibyte), kNothing, true},
        SlackCase{"AThreadMore", WithThreads(4), kPlenty, false},
        SlackCase{"AThreadFewer", WithThreads(2), kPlenty, false}));

TEST(FootprintPastSlack, NamesEachCountPastItsSlackWithBoth) {
  Footprint after = WithHandles({{"Event", 3}, {"Key", 2}});
  after.heapBytes = kBefore.heapBytes + 2048;
  after.threads = kBefore.threads + 1;
  EXPECT_EQ(PastSlack(kBefore, after, kAKeyMore), "threads +1 (slack 0), Event +1 (slack 0), "
                                                  "heap +2048 bytes (slack 0 bytes)");
  EXPECT_EQ(PastSlack(kBefore, kBefore, kNothing), "");
}

TEST(FootprintDescribe, ShowsEveryTypeOfEitherSideThreadsAddressSpaceAndHeap) {
  const Footprint small{{{"Event", 12}, {"Key", 3}}, 4, kMebibyte, 512 * kKibibyte};
  const Footprint large{{{"Event", 13}, {"Mutant", 1}}, 5, 3 * kMebibyte + 512 * kKibibyte,
                        512 * kKibibyte + 300};

  EXPECT_EQ(Describe(small, large), "Event 12 -> 13, Key 3 -> 0, Mutant 0 -> 1, threads 4 -> 5, "
                                    "address space 1.0 MB -> 3.5 MB (+2560 KB), "
                                    "heap 512.0 KB -> 512.3 KB (+300 bytes)");
  EXPECT_EQ(Describe(large, small), "Event 13 -> 12, Key 0 -> 3, Mutant 1 -> 0, threads 5 -> 4, "
                                    "address space 3.5 MB -> 1.0 MB (-2560 KB), "
                                    "heap 512.3 KB -> 512.0 KB (-300 bytes)");
}

} // namespace
} // namespace lumivar::footprint
