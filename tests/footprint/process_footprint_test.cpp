// The footprint's counts are real, each of them catches a leak planted in this process, and
// they come back once the leak is cleaned up, except for what the cleanup cannot give back:
// the stack of a terminated thread, which this Wine keeps reserved.
#include "process_footprint.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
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
constexpr Slack kNothing{};
// What a thread that ended by returning may leave behind: the heap settles a little.
constexpr Slack kStackNoise{0, 256 * kKibibyte};
constexpr Slack kAnyAddressSpace{0, std::numeric_limits<std::uint64_t>::max()};
constexpr DWORD kWaitMillis = 10000;

int CountOf(const Footprint& footprint, const std::string& type) {
  const auto found = footprint.handlesByType.find(type);
  return found == footprint.handlesByType.end() ? 0 : found->second;
}

std::uint64_t ByteGrowth(const Footprint& before, const Footprint& after) {
  return after.reservedBytes > before.reservedBytes ? after.reservedBytes - before.reservedBytes
                                                    : 0;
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

// The handle types whose counts differ, by how much.
std::map<std::string, int> HandleChanges(const Footprint& before, const Footprint& after) {
  std::map<std::string, int> changes = after.handlesByType;
  for (const auto& [type, count] : before.handlesByType) {
    changes[type] -= count;
  }
  for (auto change = changes.begin(); change != changes.end();) {
    change = change->second == 0 ? changes.erase(change) : std::next(change);
  }
  return changes;
}

int Total(const std::map<std::string, int>& handles) {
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
  // much address space.
  std::map<std::string, int> handles;
  int threads;
  std::uint64_t bytes;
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
  EXPECT_GE(ByteGrowth(before, held), leak.bytes) << Describe(before, held);
  EXPECT_FALSE(WithinSlack(before, held, kNothing)) << Describe(before, held);

  cleanUp();
  Footprint after;
  ASSERT_TRUE(WaitUntilWithinSlack(before, kAnyAddressSpace, after))
      << "threads and handles come back: " << Describe(before, after);
  // Once threads and handles are back, what comes back has come back; a stack this Wine
  // keeps is still kept a second later.
  const bool keeps = leak.keptBytes > 0;
  EXPECT_EQ(WaitUntilWithinSlack(before, leak.cleanedUpWithin, after, keeps ? 1s : 10s), !keeps)
      << Describe(before, after);
  std::cout << "cleaned up: " << Describe(before, after) << '\n';
  EXPECT_GE(ByteGrowth(before, after), leak.keptBytes) << Describe(before, after);
}

INSTANTIATE_TEST_SUITE_P(
    Plants, FootprintLeak,
    testing::Values(
        LeakCase{"EventNotClosed", LeakAnEvent, {{"Event", 1}}, 0, 0, kNothing, 0},
        LeakCase{"EventNotClosedAboveClosedOnes", LeakAnEventAboveClosedOnes, {{"Event", 1}},
                 0, 0, kNothing, 0},
        LeakCase{"AddressSpaceReservedNotReleased", ReserveAddressSpace, {}, 0, kMebibyte,
                 kNothing, 0},
        LeakCase{"ThreadParkedThenReturned", ParkAThreadThatWillReturn, {{"Thread", 1}}, 1,
                 kMebibyte, kStackNoise, 0},
        // This Wine keeps 2 to 3 MB reserved for each thread it terminates.
        LeakCase{"ThreadParkedThenTerminated", ParkAThreadThatWillBeTerminated,
                 {{"Thread", 1}}, 1, kMebibyte, kStackNoise, kMebibyte}));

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
  EXPECT_GE(CountOf(now, "Event"), 1) << Describe(now, now);
  EXPECT_GE(CountOf(now, "Thread"), 1) << Describe(now, now);
}

struct SlackCase {
  const char* name;
  Footprint after;
  Slack slack;
  bool within;
  friend void PrintTo(const SlackCase& row, std::ostream* out) { *out << row.name; }
};

const Footprint kBefore{{{"Event", 2}, {"Key", 1}}, 3, 10 * kMebibyte};

Footprint WithHandles(std::map<std::string, int> handles) {
  Footprint after = kBefore;
  after.handlesByType = std::move(handles);
  return after;
}

Footprint WithThreads(int threads) {
  Footprint after = kBefore;
  after.threads = threads;
  return after;
}

Footprint WithBytes(std::uint64_t bytes) {
  Footprint after = kBefore;
  after.reservedBytes = bytes;
  return after;
}

class FootprintSlack : public testing::TestWithParam<SlackCase> {};

TEST_P(FootprintSlack, CountsOnlyGrowth) {
  const SlackCase& row = GetParam();
  EXPECT_EQ(WithinSlack(kBefore, row.after, row.slack), row.within)
      << Describe(kBefore, row.after);
}

constexpr std::uint64_t kBytesSlack = 64 * kKibibyte;

INSTANTIATE_TEST_SUITE_P(
    Comparisons, FootprintSlack,
    testing::Values(
        SlackCase{"Unchanged", kBefore, kNothing, true},
        SlackCase{"HandlesGrownBySlack", WithHandles({{"Event", 3}, {"Key", 2}}), {2, 0}, true},
        SlackCase{"HandlesGrownPastSlack", WithHandles({{"Event", 3}, {"Key", 2}}), {1, 0}, false},
        SlackCase{"AShrunkTypeDoesNotPayForAGrownOne", WithHandles({{"Event", 1}, {"Key", 2}}),
                  kNothing, false},
        SlackCase{"ANewType", WithHandles({{"Event", 2}, {"Key", 1}, {"Mutant", 1}}), kNothing,
                  false},
        SlackCase{"ATypeGone", WithHandles({{"Event", 2}}), kNothing, true},
        SlackCase{"BytesGrownBySlack", WithBytes(kBefore.reservedBytes + kBytesSlack),
                  {0, kBytesSlack}, true},
        SlackCase{"BytesGrownPastSlack", WithBytes(kBefore.reservedBytes + kBytesSlack + 4096),
                  {0, kBytesSlack}, false},
        SlackCase{"BytesShrunk", WithBytes(kBefore.reservedBytes - kMebibyte), kNothing, true},
        SlackCase{"AThreadMore", WithThreads(4), {100, kMebibyte}, false},
        SlackCase{"AThreadFewer", WithThreads(2), {100, kMebibyte}, false}));

TEST(FootprintDescribe, ShowsEveryTypeOfEitherSideThreadsAndAddressSpace) {
  const Footprint small{{{"Event", 12}, {"Key", 3}}, 4, kMebibyte};
  const Footprint large{{{"Event", 13}, {"Mutant", 1}}, 5, 3 * kMebibyte + 512 * kKibibyte};

  EXPECT_EQ(Describe(small, large), "Event 12 -> 13, Key 3 -> 0, Mutant 0 -> 1, threads 4 -> 5, "
                                    "address space 1.0 MB -> 3.5 MB (+2560 KB)");
  EXPECT_EQ(Describe(large, small), "Event 13 -> 12, Key 0 -> 3, Mutant 1 -> 0, threads 5 -> 4, "
                                    "address space 3.5 MB -> 1.0 MB (-2560 KB)");
}

} // namespace
} // namespace lumivar::footprint
