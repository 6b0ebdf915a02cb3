// The sender's pause on both of its paths. Where the system has a high-resolution waitable
// timer, the sender makes one and arms it for DmxRate ms at every pause; where the system
// refuses it, as Windows before 10 1803 does (here: the test answers the library's call for
// the system), the sender waits DmxRate ms on its stop event with the system's tick raised to
// 1 ms while it runs; where the system makes the timer but then will not arm it or wait on it,
// the sender gives it up at its first pause for the timed wait. On every path, a pause lasts
// at least DmxRate ms, a rate of 0 or less means
// none, and a stop ends even the longest pause at once and leaves nothing behind. What the
// library asked of the system is read from its calls, routed through its import table, in one
// record in the order they were made: the tick is raised before the first pause and lowered
// after the last.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <tuple>

#include <mmsystem.h> // after windows.h, which it needs

#include "dll_fixture.h"
#include "footprint_check.h"
#include "module_tables.h"

namespace {

using ::testing::ElementsAreArray;
using lumivar::footprint::Footprint;

// Where the sender pauses. The last two are a timer that the system made but then would not
// arm, or would not wait on: the sender gives it up for the timed wait.
enum class PausePath { OnTheTimer, TimedWait, ArmFails, TimerWaitFails };

const char* NameOf(PausePath path) {
  static const char* const names[] = {"OnTheTimer", "TimedWait", "ArmFails", "TimerWaitFails"};
  return names[static_cast<int>(path)];
}
void PrintTo(PausePath path, std::ostream* out) { *out << NameOf(path); }

// CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, the system's value.
constexpr DWORD kHighResolutionTimer = 0x00000002;

// A timer due time of this many 100 ns units counts from now: -10,000 is one millisecond.
constexpr LONGLONG RelativeDueTime(std::int32_t milliseconds) {
  return -10'000LL * milliseconds;
}

// A call the library made of the system's timers, with its one argument that matters: the
// flags of CreateWaitableTimerExW, the due time of SetWaitableTimer, the timeout of a
// WaitForSingleObject, the period of timeBeginPeriod and timeEndPeriod; none for a
// WaitForMultipleObjects on the timer.
enum class TimerCallKind { CreateTimer, ArmTimer, WaitOnTheTimer, TimedWait, RaiseTick, LowerTick };

const char* NameOf(TimerCallKind kind) {
  static const char* const names[] = {"CreateWaitableTimerExW", "SetWaitableTimer",
                                      "WaitForMultipleObjects", "WaitForSingleObject",
                                      "timeBeginPeriod",        "timeEndPeriod"};
  return names[static_cast<int>(kind)];
}

struct TimerCall {
  TimerCallKind kind;
  LONGLONG argument = 0;
  bool operator==(const TimerCall& other) const {
    return kind == other.kind && argument == other.argument;
  }
};
void PrintTo(const TimerCall& call, std::ostream* out) {
  *out << NameOf(call.kind) << "(" << call.argument << ")";
}

// What the library asked of the system's timers, in the order it asked. The sender calls in
// while the test reads, hence the lock.
struct TimerCalls {
  PausePath path = PausePath::OnTheTimer;
  std::vector<TimerCall> calls;
  std::vector<HANDLE> timers; // made for the library, to tell its waits on them from others
};
TimerCalls timerCalls;
std::mutex timerCallsLock;

decltype(&CreateWaitableTimerExW) systemCreateWaitableTimerExW = nullptr;
decltype(&SetWaitableTimer) systemSetWaitableTimer = nullptr;
decltype(&WaitForMultipleObjects) systemWaitForMultipleObjects = nullptr;
decltype(&WaitForSingleObject) systemWaitForSingleObject = nullptr;
decltype(&timeBeginPeriod) systemTimeBeginPeriod = nullptr;
decltype(&timeEndPeriod) systemTimeEndPeriod = nullptr;

// Records the call and gives the path the test runs.
PausePath Record(TimerCallKind kind, LONGLONG argument) {
  const std::lock_guard<std::mutex> held(timerCallsLock);
  timerCalls.calls.push_back({kind, argument});
  return timerCalls.path;
}

HANDLE WINAPI RecordedCreateWaitableTimerExW(LPSECURITY_ATTRIBUTES attributes, LPCWSTR name,
                                             DWORD flags, DWORD access) {
  if (Record(TimerCallKind::CreateTimer, flags) == PausePath::TimedWait) {
    SetLastError(ERROR_INVALID_PARAMETER); // what a system without the flag answers
    return nullptr;
  }
  const HANDLE timer = systemCreateWaitableTimerExW(attributes, name, flags, access);
  const std::lock_guard<std::mutex> held(timerCallsLock);
  timerCalls.timers.push_back(timer);
  return timer;
}
BOOL WINAPI RecordedSetWaitableTimer(HANDLE timer, const LARGE_INTEGER* due, LONG period,
                                     PTIMERAPCROUTINE routine, LPVOID argument, BOOL resume) {
  if (Record(TimerCallKind::ArmTimer, due->QuadPart) == PausePath::ArmFails) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return systemSetWaitableTimer(timer, due, period, routine, argument, resume);
}
bool IsATimerMade(const HANDLE* handles, DWORD count) {
  const std::lock_guard<std::mutex> held(timerCallsLock);
  return std::any_of(handles, handles + count, [](HANDLE handle) {
    return std::find(timerCalls.timers.begin(), timerCalls.timers.end(), handle) !=
           timerCalls.timers.end();
  });
}
// Only the waits on a timer are the pause's: the library waits on other handles too.
DWORD WINAPI RecordedWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL all,
                                            DWORD milliseconds) {
  if (IsATimerMade(handles, count) &&
      Record(TimerCallKind::WaitOnTheTimer, 0) == PausePath::TimerWaitFails) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return systemWaitForMultipleObjects(count, handles, all, milliseconds);
}
DWORD WINAPI RecordedWaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  Record(TimerCallKind::TimedWait, milliseconds);
  return systemWaitForSingleObject(handle, milliseconds);
}
MMRESULT WINAPI RecordedTimeBeginPeriod(UINT period) {
  Record(TimerCallKind::RaiseTick, period);
  return systemTimeBeginPeriod(period);
}
MMRESULT WINAPI RecordedTimeEndPeriod(UINT period) {
  Record(TimerCallKind::LowerTick, period);
  return systemTimeEndPeriod(period);
}

// What a sender that ran and stopped, having paused `pauses` times at `rate`, asked of the
// system on `path`, in order. It asks for one high-resolution timer. On the timer it arms it
// and waits on it at every pause and never touches the tick. Without a timer it raises the
// tick before its first pause and lowers it after its last, and waits `rate` in between; a
// timer it cannot arm or wait on at its first pause is given up there for the same.
std::vector<TimerCall> DueTimerCalls(PausePath path, std::int32_t rate, std::size_t pauses) {
  std::vector<TimerCall> due{{TimerCallKind::CreateTimer, kHighResolutionTimer}};
  const auto repeat = [&](std::initializer_list<TimerCall> pause, std::size_t times) {
    for (std::size_t i = 0; i < times; ++i) {
      due.insert(due.end(), pause);
    }
  };
  const TimerCall arm{TimerCallKind::ArmTimer, RelativeDueTime(rate)};
  const TimerCall waitOnTheTimer{TimerCallKind::WaitOnTheTimer};
  const TimerCall timedWait{TimerCallKind::TimedWait, rate};
  const bool timerGivenUp = path != PausePath::OnTheTimer && pauses > 0;
  if (path == PausePath::OnTheTimer) {
    repeat({arm, waitOnTheTimer}, pauses);
  }
  if (path == PausePath::ArmFails && pauses > 0) {
    due.push_back(arm);
  }
  if (path == PausePath::TimerWaitFails && pauses > 0) {
    due.insert(due.end(), {arm, waitOnTheTimer});
  }
  if (path == PausePath::TimedWait || timerGivenUp) {
    due.push_back({TimerCallKind::RaiseTick, 1});
    repeat({timedWait}, pauses);
    due.push_back({TimerCallKind::LowerTick, 1});
  }
  return due;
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
  // From now on the library's timer calls are recorded, and answered as `path` has them.
  void RecordTimerCalls(PausePath path) {
    {
      const std::lock_guard<std::mutex> held(timerCallsLock);
      timerCalls = {};
      timerCalls.path = path;
    }
    const HMODULE library = dll.Module();
    RouteImport(library, "KERNEL32.dll", "CreateWaitableTimerExW",
                &RecordedCreateWaitableTimerExW, systemCreateWaitableTimerExW);
    RouteImport(library, "KERNEL32.dll", "SetWaitableTimer", &RecordedSetWaitableTimer,
                systemSetWaitableTimer);
    RouteImport(library, "KERNEL32.dll", "WaitForMultipleObjects",
                &RecordedWaitForMultipleObjects, systemWaitForMultipleObjects);
    RouteImport(library, "KERNEL32.dll", "WaitForSingleObject", &RecordedWaitForSingleObject,
                systemWaitForSingleObject);
    RouteImport(library, "WINMM.dll", "timeBeginPeriod", &RecordedTimeBeginPeriod,
                systemTimeBeginPeriod);
    RouteImport(library, "WINMM.dll", "timeEndPeriod", &RecordedTimeEndPeriod,
                systemTimeEndPeriod);
  }

  // Once a sender has run and stopped: it paused `pauses` times or more, and its calls, in
  // their order, are those due for as many pauses. Gives the number of pauses it made.
  static std::size_t ExpectOneSenderPausedOn(PausePath path, std::int32_t rate,
                                             std::size_t pauses) {
    const std::lock_guard<std::mutex> held(timerCallsLock);
    const std::vector<TimerCall>& calls = timerCalls.calls;
    const TimerCallKind pause =
        path == PausePath::OnTheTimer ? TimerCallKind::ArmTimer : TimerCallKind::TimedWait;
    const auto made = static_cast<std::size_t>(std::count_if(
        calls.begin(), calls.end(), [&](const TimerCall& call) { return call.kind == pause; }));
    EXPECT_GE(made, pauses) << "pauses";
    EXPECT_THAT(calls, ElementsAreArray(DueTimerCalls(path, rate, made)));
    return made;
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
  const std::size_t pauses = ExpectOneSenderPausedOn(path, c.rate, c.pauseNs > 0 ? c.frames : 0);
  if (c.pauseNs == 0) {
    EXPECT_EQ(pauses, 0u) << "a pause is made for no pause";
  }
  const bool timerHeld =
      path == PausePath::OnTheTimer || (path != PausePath::TimedWait && pauses == 0);
  EXPECT_EQ(timersWhileSending, timersBefore + (timerHeld ? 1 : 0))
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
    ::testing::Combine(::testing::Values(PausePath::OnTheTimer, PausePath::TimedWait,
                                         PausePath::ArmFails, PausePath::TimerWaitFails),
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
  const Footprint before = ReadWithTheLibraryUnloaded(dll, robot);
  RecordTimerCalls(path);
  if (HasFatalFailure()) {
    return;
  }
  dll.SetDmxRate(INT_MAX);
  ASSERT_EQ(dll.Lumivar(), 1);
  ASSERT_TRUE(WaitForTheFirstFrameAndNoCall()) << "the first frame is not sent";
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
  ExpectBackWithTheLibraryUnloaded(dll, robot, before);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, LongestPauseTest,
    ::testing::Combine(::testing::Values(PausePath::OnTheTimer, PausePath::TimedWait),
                       ::testing::Values(Stop::CloseDmx, Stop::Unload)),
    [](const auto& row) {
      return std::string(NameOf(std::get<0>(row.param))) + "_" + NameOf(std::get<1>(row.param));
    });

} // namespace
