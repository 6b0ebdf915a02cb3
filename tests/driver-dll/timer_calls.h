// What the library asks of the system's timers, read from its calls, routed through its
// import table, in one record in the order they were made; and, for the pause tests, a
// system that refuses the high-resolution timer, or makes it and then will not arm it or
// wait on it.
#ifndef LUMIVAR_TESTS_TIMER_CALLS_H
#define LUMIVAR_TESTS_TIMER_CALLS_H

#include <windows.h>

#include <cstdint>
#include <ostream>
#include <vector>

// Where the sender pauses. The last two are a timer that the system made but then would not
// arm, or would not wait on: the sender gives it up for the timed wait.
enum class PausePath { OnTheTimer, TimedWait, ArmFails, TimerWaitFails };

const char* NameOf(PausePath path);
void PrintTo(PausePath path, std::ostream* out);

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

const char* NameOf(TimerCallKind kind);

struct TimerCall {
  TimerCallKind kind{};
  LONGLONG argument = 0;
  bool operator==(const TimerCall& other) const {
    return kind == other.kind && argument == other.argument;
  }
};
void PrintTo(const TimerCall& call, std::ostream* out);

// From now on the timer calls of `library` are recorded, from an empty record, and answered
// as `path` has them. Fails the test if the library does not import one of them.
void RecordTimerCalls(HMODULE library, PausePath path);

// The calls recorded so far, in the order they were made.
std::vector<TimerCall> RecordedTimerCalls();

#endif
