// The sender's pause, in both builds of the library: the shipped one waits on a
// high-resolution waitable timer, armed for DmxRate ms at every pause; the test build that is
// refused that timer, as on Windows before 10 1803, waits in a timed wait with the system's
// tick raised to 1 ms while it sends. This file is built once against each. In both, a pause
// lasts at least DmxRate ms, a rate of 0 or less means none, and a stop ends even the longest
// pause at once and leaves nothing behind. How the pause was timed is read from the library's
// calls to the system, through its import table.
#include <windows.h>

#include <climits>
#include <cstring>
#include <mutex>

#include <mmsystem.h> // after windows.h, which it needs

#include "dll_fixture.h"
#include "footprint_check.h"

namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Eq;
using ::testing::IsEmpty;
using lumivar::footprint::Footprint;

constexpr bool kPausesOnTheTimer = LUMIVAR_PAUSES_ON_THE_TIMER;

// The line time of a frame without its pause: the two break calls of 250 us each and 513
// bytes (start code and slots) of 44 us.
constexpr std::uint64_t kFrameLineNs = 2 * 250'000 + 513 * 44'000;
// How much longer than its line time and pause the quickest of a few frames may take: the
// host's scheduling has made single frames 17 ms late on a loaded machine. A pause ignoring
// its rate for the default 30 ms, or taking ten times the rate, passes it.
constexpr std::uint64_t kSchedulingNs = 30'000'000;

// A timer due time of this many 100 ns units counts from now: -10,000 is one millisecond.
constexpr LONGLONG RelativeDueTime(std::int32_t milliseconds) {
  return -10'000LL * milliseconds;
}

// What the library asked of the system's timers. The sender calls in while the test reads,
// hence the lock.
struct TimerCalls {
  std::mutex lock;
  std::vector<LONGLONG> dueTimes; // of every SetWaitableTimer
  std::vector<UINT> periodsBegun; // of every timeBeginPeriod
  std::vector<UINT> periodsEnded; // of every timeEndPeriod
};
TimerCalls timerCalls;

decltype(&SetWaitableTimer) systemSetWaitableTimer = nullptr;
decltype(&timeBeginPeriod) systemTimeBeginPeriod = nullptr;
decltype(&timeEndPeriod) systemTimeEndPeriod = nullptr;

void Record(std::vector<LONGLONG>& values, LONGLONG value) {
  const std::lock_guard<std::mutex> held(timerCalls.lock);
  values.push_back(value);
}
void Record(std::vector<UINT>& values, UINT value) {
  const std::lock_guard<std::mutex> held(timerCalls.lock);
  values.push_back(value);
}

BOOL WINAPI RecordedSetWaitableTimer(HANDLE timer, const LARGE_INTEGER* due, LONG period,
                                     PTIMERAPCROUTINE routine, LPVOID argument, BOOL resume) {
  Record(timerCalls.dueTimes, due->QuadPart);
  return systemSetWaitableTimer(timer, due, period, routine, argument, resume);
}
MMRESULT WINAPI RecordedTimeBeginPeriod(UINT period) {
  Record(timerCalls.periodsBegun, period);
  return systemTimeBeginPeriod(period);
}
MMRESULT WINAPI RecordedTimeEndPeriod(UINT period) {
  Record(timerCalls.periodsEnded, period);
  return systemTimeEndPeriod(period);
}

// Routes the library's calls of `function` through `recorded`, keeping the system's in `system`.
template <typename Function>
void RouteImport(HMODULE library, const char* dll, const char* function, Function recorded,
                 Function& system) {
  void* replacement = nullptr;
  std::memcpy(&replacement, &recorded, sizeof replacement);
  void* const original = ReplaceImport(library, dll, function, replacement);
  ASSERT_NE(original, nullptr) << "Lumivar.dll imports no " << function << " from " << dll;
  std::memcpy(&system, &original, sizeof system);
}

int TimerHandles() { return Footprint::Now().HandlesOfType("Timer"); }

class PauseTest : public DllTest {
protected:
  void RecordTimerCalls() {
    RouteImport(dll.Module(), "KERNEL32.dll", "SetWaitableTimer", &RecordedSetWaitableTimer,
                systemSetWaitableTimer);
    RouteImport(dll.Module(), "WINMM.dll", "timeBeginPeriod", &RecordedTimeBeginPeriod,
                systemTimeBeginPeriod);
    RouteImport(dll.Module(), "WINMM.dll", "timeEndPeriod", &RecordedTimeEndPeriod,
                systemTimeEndPeriod);
  }

  // The timed wait's tick raised once for the sender's run and lowered once at its end, and
  // no timer armed; or, on the timer, the tick left alone.
  static void ExpectTheTickRaisedOnlyForTheTimedWait() {
    const std::lock_guard<std::mutex> held(timerCalls.lock);
    if (kPausesOnTheTimer) {
      EXPECT_THAT(timerCalls.periodsBegun, IsEmpty()) << "the host's timer resolution is changed";
      EXPECT_THAT(timerCalls.periodsEnded, IsEmpty());
    } else {
      EXPECT_THAT(timerCalls.dueTimes, IsEmpty()) << "a refused timer is armed";
      EXPECT_THAT(timerCalls.periodsBegun, ElementsAre(1u));
      EXPECT_THAT(timerCalls.periodsEnded, ElementsAre(1u));
    }
  }

  // The sender's first frame is out and it is in its pause.
  void WaitForTheFirstPause() const {
    ASSERT_TRUE(WaitFor([&] {
      const auto first = device.ReadFrame(0);
      return first && first->slotCount == 512 && !device.CallInProgress();
    }));
  }
};

struct RateCase {
  const char* name;
  std::int32_t rate;
  std::uint64_t pauseNs; // what the sender must wait after each frame
  std::uint64_t frames;  // looked at
};

void PrintTo(const RateCase& c, std::ostream* out) { *out << c.name; }

class PauseRateTest : public PauseTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(PauseRateTest, EveryPauseLastsTheRateAndIsTimedAsTheSystemAllows) {
  const RateCase c = GetParam();
  RecordTimerCalls();
  dll.SetDmxRate(c.rate); // before the sender starts, so that it paces every frame
  const int timersBefore = TimerHandles();
  OpenInterface();
  ASSERT_TRUE(device.WaitForFrames(c.frames + 1, std::chrono::seconds(30)));
  const int timersWhileSending = TimerHandles();
  EXPECT_EQ(dll.CloseDmx(), 1);

  std::uint64_t shortestNs = UINT64_MAX;
  for (std::uint64_t number = 0; number < c.frames; ++number) {
    const auto frame = device.ReadFrame(number);
    ASSERT_TRUE(frame.has_value());
    EXPECT_GE(frame->periodNs, kFrameLineNs + c.pauseNs) << "frame " << number;
    shortestNs = std::min(shortestNs, frame->periodNs);
  }
  EXPECT_LT(shortestNs, kFrameLineNs + c.pauseNs + kSchedulingNs);

  if (kPausesOnTheTimer) {
    EXPECT_EQ(timersWhileSending, timersBefore + 1) << "the sender holds no timer";
    const std::lock_guard<std::mutex> held(timerCalls.lock);
    EXPECT_THAT(timerCalls.dueTimes, Each(Eq(RelativeDueTime(c.rate))));
    // The pause after each frame looked at began before the frame after it.
    EXPECT_GE(timerCalls.dueTimes.size(), c.pauseNs > 0 ? c.frames : 0);
    if (c.pauseNs == 0) {
      EXPECT_THAT(timerCalls.dueTimes, IsEmpty()) << "a timer is armed for no pause";
    }
  } else {
    EXPECT_EQ(timersWhileSending, timersBefore);
  }
  ExpectTheTickRaisedOnlyForTheTimedWait();
  EXPECT_EQ(TimerHandles(), timersBefore) << "the stopped sender left its timer open";
  ExpectNoViolations();
}

INSTANTIATE_TEST_SUITE_P(Rates, PauseRateTest,
                         ::testing::Values(RateCase{"Negative", -5, 0, 8},
                                           RateCase{"Zero", 0, 0, 8},
                                           RateCase{"OneMillisecond", 1, 1'000'000, 8},
                                           RateCase{"FiveMilliseconds", 5, 5'000'000, 8},
                                           RateCase{"Default", 30, 30'000'000, 8},
                                           RateCase{"OneSecond", 1000, 1'000'000'000, 3}),
                         [](const auto& row) { return std::string(row.param.name); });

enum class Stop { CloseDmx, Unload };

const char* NameOf(Stop stop) { return stop == Stop::CloseDmx ? "CloseDmx" : "Unload"; }
void PrintTo(Stop stop, std::ostream* out) { *out << NameOf(stop); }

class LongestPauseTest : public PauseTest, public ::testing::WithParamInterface<Stop> {};

// The largest rate, 2^31 - 1 ms, is over three weeks: a stop that did not cut it short would
// hang the test, and a due time that overflowed would end it at once.
TEST_P(LongestPauseTest, HoldsUntilAStopEndsItAtOnceLeavingNothing) {
  const ImportsHeld imports(dll.Module());
  OpenCloseAndReload(dll, *robot);
  ASSERT_TRUE(device.Reset());
  // Read as the stop matrix reads it: with the library unloaded, after a fresh robot's box.
  dll.Unload();
  Script({});
  ShowABoxForTheRobot();
  const Footprint before = Footprint::Quietest();
  dll.Load();
  RecordTimerCalls();
  dll.SetDmxRate(INT_MAX);
  ASSERT_EQ(dll.Lumivar(), 1);
  WaitForTheFirstPause();
  Sleep(500);
  EXPECT_EQ(device.ReadCounters().framesTotal, 1u) << "the longest pause ended early";
  if (kPausesOnTheTimer) {
    const std::lock_guard<std::mutex> held(timerCalls.lock);
    EXPECT_THAT(timerCalls.dueTimes, ElementsAre(RelativeDueTime(INT_MAX)));
  }

  if (GetParam() == Stop::CloseDmx) {
    EXPECT_EQ(dll.CloseDmx(), 1);
  } else {
    dll.Unload();
  }
  EXPECT_EQ(OpenHandle(), 0u) << "the device is given back";
  ExpectTheTickRaisedOnlyForTheTimedWait();
  ExpectNoViolations();
  dll.Unload();
  Script({});
  ShowABoxForTheRobot();
  ExpectFootprintBackTo(before, kStopSlack);
}

INSTANTIATE_TEST_SUITE_P(Stops, LongestPauseTest,
                         ::testing::Values(Stop::CloseDmx, Stop::Unload),
                         [](const auto& row) { return std::string(NameOf(row.param)); });

} // namespace
