// The sender's pause on both of its paths. Where the system has a high-resolution waitable
// timer, the sender makes one and arms it for DmxRate ms at every pause; where the system
// refuses it, as Windows before 10 1803 does (here: the test answers the library's call for
// the system), the sender waits DmxRate ms on its stop event with the system's tick raised to
// 1 ms while it runs. On both, a pause lasts at least DmxRate ms, a rate of 0 or less means
// none, and a stop ends even the longest pause at once and leaves nothing behind. What the
// library asked of the system is read from its calls, routed through its import table.
#include <windows.h>

#include <climits>
#include <cstring>
#include <mutex>
#include <tuple>

#include <mmsystem.h> // after windows.h, which it needs

#include "dll_fixture.h"
#include "footprint_check.h"
#include "module_tables.h"

namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Eq;
using ::testing::IsEmpty;
using lumivar::footprint::Footprint;

enum class PausePath { OnTheTimer, TimedWait };

const char* NameOf(PausePath path) {
  return path == PausePath::OnTheTimer ? "OnTheTimer" : "TimedWait";
}
void PrintTo(PausePath path, std::ostream* out) { *out << NameOf(path); }

// CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, the system's value.
constexpr DWORD kHighResolutionTimer = 0x00000002;

// A timer due time of this many 100 ns units counts from now: -10,000 is one millisecond.
constexpr LONGLONG RelativeDueTime(std::int32_t milliseconds) {
  return -10'000LL * milliseconds;
}

// What the library asked of the system's timers. The sender calls in while the test reads,
// hence the lock.
struct TimerCalls {
  bool refuseTheTimer = false;
  std::vector<DWORD> timersCreated; // the flags of every CreateWaitableTimerExW
  std::vector<LONGLONG> dueTimes;   // of every SetWaitableTimer
  std::vector<DWORD> timedWaits;    // the timeout of every WaitForSingleObject
  std::vector<UINT> periodsBegun;   // of every timeBeginPeriod
  std::vector<UINT> periodsEnded;   // of every timeEndPeriod
};
TimerCalls timerCalls;
std::mutex timerCallsLock;

decltype(&CreateWaitableTimerExW) systemCreateWaitableTimerExW = nullptr;
decltype(&SetWaitableTimer) systemSetWaitableTimer = nullptr;
decltype(&WaitForSingleObject) systemWaitForSingleObject = nullptr;
decltype(&timeBeginPeriod) systemTimeBeginPeriod = nullptr;
decltype(&timeEndPeriod) systemTimeEndPeriod = nullptr;

// Records `value` and tells whether the timer is to be refused.
template <typename Value> bool Record(std::vector<Value> TimerCalls::*calls, Value value) {
  const std::lock_guard<std::mutex> held(timerCallsLock);
  (timerCalls.*calls).push_back(value);
  return timerCalls.refuseTheTimer;
}

HANDLE WINAPI RecordedCreateWaitableTimerExW(LPSECURITY_ATTRIBUTES attributes, LPCWSTR name,
                                             DWORD flags, DWORD access) {
  if (Record(&TimerCalls::timersCreated, flags)) {
    SetLastError(ERROR_INVALID_PARAMETER); // what a system without the flag answers
    return nullptr;
  }
  return systemCreateWaitableTimerExW(attributes, name, flags, access);
}
BOOL WINAPI RecordedSetWaitableTimer(HANDLE timer, const LARGE_INTEGER* due, LONG period,
                                     PTIMERAPCROUTINE routine, LPVOID argument, BOOL resume) {
  Record(&TimerCalls::dueTimes, due->QuadPart);
  return systemSetWaitableTimer(timer, due, period, routine, argument, resume);
}
DWORD WINAPI RecordedWaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  Record(&TimerCalls::timedWaits, milliseconds);
  return systemWaitForSingleObject(handle, milliseconds);
}
MMRESULT WINAPI RecordedTimeBeginPeriod(UINT period) {
  Record(&TimerCalls::periodsBegun, period);
  return systemTimeBeginPeriod(period);
}
MMRESULT WINAPI RecordedTimeEndPeriod(UINT period) {
  Record(&TimerCalls::periodsEnded, period);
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
  // From now on the library's timer calls are recorded, and on the timed-wait path its timer
  // is refused.
  void RecordTimerCalls(PausePath path) {
    {
      const std::lock_guard<std::mutex> held(timerCallsLock);
      timerCalls = {};
      timerCalls.refuseTheTimer = path == PausePath::TimedWait;
    }
    const HMODULE library = dll.Module();
    RouteImport(library, "KERNEL32.dll", "CreateWaitableTimerExW",
                &RecordedCreateWaitableTimerExW, systemCreateWaitableTimerExW);
    RouteImport(library, "KERNEL32.dll", "SetWaitableTimer", &RecordedSetWaitableTimer,
                systemSetWaitableTimer);
    RouteImport(library, "KERNEL32.dll", "WaitForSingleObject", &RecordedWaitForSingleObject,
                systemWaitForSingleObject);
    RouteImport(library, "WINMM.dll", "timeBeginPeriod", &RecordedTimeBeginPeriod,
                systemTimeBeginPeriod);
    RouteImport(library, "WINMM.dll", "timeEndPeriod", &RecordedTimeEndPeriod,
                systemTimeEndPeriod);
  }

  // Once a sender has run and stopped: it asked for one high-resolution timer; on the timer
  // path it armed that for `rate` at `pauses` pauses or more and never touched the tick, on
  // the timed-wait path it waited `rate` as often, with the tick raised once and lowered once.
  static void ExpectOneSenderPausedOn(PausePath path, std::int32_t rate, std::size_t pauses) {
    const std::lock_guard<std::mutex> held(timerCallsLock);
    EXPECT_THAT(timerCalls.timersCreated, ElementsAre(kHighResolutionTimer));
    const std::vector<LONGLONG>& armed = timerCalls.dueTimes;
    const std::vector<DWORD>& waited = timerCalls.timedWaits;
    if (path == PausePath::OnTheTimer) {
      EXPECT_THAT(armed, Each(Eq(RelativeDueTime(rate))));
      EXPECT_GE(armed.size(), pauses);
      EXPECT_THAT(waited, IsEmpty());
      EXPECT_THAT(timerCalls.periodsBegun, IsEmpty()) << "the timer resolution is changed";
      EXPECT_THAT(timerCalls.periodsEnded, IsEmpty());
    } else {
      EXPECT_THAT(armed, IsEmpty()) << "a refused timer is armed";
      EXPECT_THAT(waited, Each(Eq(static_cast<DWORD>(rate))));
      EXPECT_GE(waited.size(), pauses);
      EXPECT_THAT(timerCalls.periodsBegun, ElementsAre(1u));
      EXPECT_THAT(timerCalls.periodsEnded, ElementsAre(1u));
    }
  }
};

struct RateCase {
  const char* name;
  std::int32_t rate;
  std::uint64_t pauseNs; // what the sender must wait after each frame
  std::size_t frames;    // looked at
};

void PrintTo(const RateCase& c, std::ostream* out) { *out << c.name; }

using PathAndRate = std::tuple<PausePath, RateCase>;

class PauseRateTest : public PauseTest, public ::testing::WithParamInterface<PathAndRate> {};

TEST_P(PauseRateTest, EveryPauseLastsTheRateOnTheTimerOrInTheTimedWait) {
  const auto& [path, c] = GetParam();
  RecordTimerCalls(path);
  if (HasFatalFailure()) {
    return;
  }
  dll.SetDmxRate(c.rate); // before the sender starts, so that it paces every frame
  const int timersBefore = TimerHandles();
  OpenInterface();
  ASSERT_TRUE(device.WaitForFrames(c.frames + 1, std::chrono::seconds(30)));
  const int timersWhileSending = TimerHandles();
  EXPECT_EQ(dll.CloseDmx(), 1);

  for (std::uint64_t number = 0; number < c.frames; ++number) {
    const auto frame = device.ReadFrame(number);
    ASSERT_TRUE(frame.has_value());
    EXPECT_GE(frame->periodNs, kFrameLineNs + c.pauseNs) << "frame " << number;
  }
  // The pause after each frame looked at began before the frame after it.
  ExpectOneSenderPausedOn(path, c.rate, c.pauseNs > 0 ? c.frames : 0);
  if (c.pauseNs == 0) {
    const std::lock_guard<std::mutex> held(timerCallsLock);
    EXPECT_THAT(timerCalls.dueTimes, IsEmpty()) << "a timer is armed for no pause";
    EXPECT_THAT(timerCalls.timedWaits, IsEmpty()) << "a wait is made for no pause";
  }
  EXPECT_EQ(timersWhileSending, timersBefore + (path == PausePath::OnTheTimer ? 1 : 0))
      << "the timers held while sending";
  EXPECT_EQ(TimerHandles(), timersBefore) << "the stopped sender left its timer open";
  ExpectNoViolations();
}

const RateCase kRates[] = {{"Negative", -5, 0, 8},
                           {"Zero", 0, 0, 8},
                           {"OneMillisecond", 1, 1'000'000, 8},
                           {"FiveMilliseconds", 5, 5'000'000, 8},
                           {"Default", 30, 30'000'000, 8},
                           {"OneSecond", 1000, 1'000'000'000, 3}};

INSTANTIATE_TEST_SUITE_P(
    Rates, PauseRateTest,
    ::testing::Combine(::testing::Values(PausePath::OnTheTimer, PausePath::TimedWait),
                       ::testing::ValuesIn(kRates)),
    [](const auto& row) {
      return std::string(NameOf(std::get<0>(row.param))) + "_" + std::get<1>(row.param).name;
    });

enum class Stop { CloseDmx, Unload };

const char* NameOf(Stop stop) { return stop == Stop::CloseDmx ? "CloseDmx" : "Unload"; }
void PrintTo(Stop stop, std::ostream* out) { *out << NameOf(stop); }

using PathAndStop = std::tuple<PausePath, Stop>;

class LongestPauseTest : public PauseTest, public ::testing::WithParamInterface<PathAndStop> {};

// The largest rate, 2^31 - 1 ms, is over three weeks: a stop that did not cut it short would
// hang the test, and a due time that overflowed would end it at once.
TEST_P(LongestPauseTest, HoldsUntilAStopEndsItAtOnceLeavingNothing) {
  const auto& [path, stop] = GetParam();
  const ImportsHeld imports(dll.Module());
  OpenCloseAndReload(dll, *robot);
  ASSERT_TRUE(device.Reset());
  // Read as the stop matrix reads it: with the library unloaded, after a fresh robot's box.
  dll.Unload();
  Script({});
  ShowABoxForTheRobot();
  const Footprint before = Footprint::Quietest();
  dll.Load();
  RecordTimerCalls(path);
  if (HasFatalFailure()) {
    return;
  }
  dll.SetDmxRate(INT_MAX);
  ASSERT_EQ(dll.Lumivar(), 1);
  ASSERT_TRUE(WaitFor([&] {
    const auto first = device.ReadFrame(0);
    return first && first->slotCount == 512 && !device.CallInProgress();
  })) << "the first frame is not sent";
  Sleep(500);
  EXPECT_EQ(device.ReadCounters().framesTotal, 1u) << "the longest pause ended early";

  if (stop == Stop::CloseDmx) {
    EXPECT_EQ(dll.CloseDmx(), 1);
  } else {
    dll.Unload();
  }
  EXPECT_EQ(OpenHandle(), 0u) << "the device is given back";
  ExpectOneSenderPausedOn(path, INT_MAX, 1);
  ExpectNoViolations();
  dll.Unload();
  Script({});
  ShowABoxForTheRobot();
  ExpectFootprintBackTo(before, kStopSlack);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, LongestPauseTest,
    ::testing::Combine(::testing::Values(PausePath::OnTheTimer, PausePath::TimedWait),
                       ::testing::Values(Stop::CloseDmx, Stop::Unload)),
    [](const auto& row) {
      return std::string(NameOf(std::get<0>(row.param))) + "_" + NameOf(std::get<1>(row.param));
    });

} // namespace
