/*
 * Puts recording functions in place of six timer and wait functions in the library's import table.
 * Each one notes its call and then passes it to the system, or fails it where the chosen path says
 * so. RecordTimerCalls empties the record and sets the path before it routes the imports, and
 * RecordedTimerCalls hands out what has gathered since. The record, the path and the list of
 * timers share one lock.
 */
#include "timer_calls.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include <gtest/gtest.h>
#include <mmsystem.h> // after windows.h, which it needs

#include "module_tables.h"

namespace {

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
  // The lock ends with this function, before the caller goes on to the system, so a long wait in
  // the library does not keep the test from reading the record.
  const std::lock_guard<std::mutex> held(timerCallsLock);
  timerCalls.calls.push_back({kind, argument});
  return timerCalls.path;
}

HANDLE WINAPI RecordedCreateWaitableTimerExW(LPSECURITY_ATTRIBUTES attributes, LPCWSTR name,
                                             DWORD flags, DWORD access) {
  // The request is noted even when it is refused. ArmFails and TimerWaitFails let the timer be
  // made, since they fail at a later call.
  if (Record(TimerCallKind::CreateTimer, flags) == PausePath::TimedWait) {
    SetLastError(ERROR_INVALID_PARAMETER); // what a system without the flag answers
    return nullptr;
  }
  const HANDLE timer = systemCreateWaitableTimerExW(attributes, name, flags, access);
  // Record has released the lock by now; std::mutex is not recursive, so taking it here while
  // still held would deadlock.
  const std::lock_guard<std::mutex> held(timerCallsLock);
  timerCalls.timers.push_back(timer);
  return timer;
}
BOOL WINAPI RecordedSetWaitableTimer(HANDLE timer, const LARGE_INTEGER* due, LONG period,
                                     PTIMERAPCROUTINE routine, LPVOID argument, BOOL resume) {
  // A relative due time is negative: a pause of 30 ms is noted as -300,000.
  if (Record(TimerCallKind::ArmTimer, due->QuadPart) == PausePath::ArmFails) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return systemSetWaitableTimer(timer, due, period, routine, argument, resume);
}
bool IsATimerMade(const HANDLE* handles, DWORD count) {
  const std::lock_guard<std::mutex> held(timerCallsLock);
  // One known timer among the handles is enough, so a wait on a timer together with other handles
  // counts too.
  return std::any_of(handles, handles + count, [](HANDLE handle) {
    return std::find(timerCalls.timers.begin(), timerCalls.timers.end(), handle) !=
           timerCalls.timers.end();
  });
}
// Only the waits on a timer are the pause's: the library waits on other handles too.
DWORD WINAPI RecordedWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL all,
                                            DWORD milliseconds) {
  // The order matters: Record runs only for a wait that includes a timer, so other waits are
  // neither noted nor made to fail.
  if (IsATimerMade(handles, count) &&
      Record(TimerCallKind::WaitOnTheTimer, 0) == PausePath::TimerWaitFails) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return systemWaitForMultipleObjects(count, handles, all, milliseconds);
}
DWORD WINAPI RecordedWaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  // Noted whatever the handle is; an INFINITE timeout appears as 4294967295, not -1.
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


// Routes the library's calls of `function` through `recorded`, keeping the system's in `system`.
template <typename Function>
void RouteImport(HMODULE library, const char* dll, const char* function, Function recorded,
                 Function& system) {
  void* replacement = nullptr;
  // The bytes are copied because static_cast does not convert between function and object
  // pointers.
  std::memcpy(&replacement, &recorded, sizeof replacement);
  void* const original = ReplaceImport(library, dll, function, replacement);
  // A failed assertion leaves only this function: `system` stays as it was and RecordTimerCalls
  // goes on to the next import.
  ASSERT_NE(original, nullptr) << "Lumivar.dll imports no " << function << " from " << dll;
  std::memcpy(&system, &original, sizeof system);
}

} // namespace

const char* NameOf(PausePath path) {
  static const char* const names[] = {"OnTheTimer", "TimedWait", "ArmFails", "TimerWaitFails"};
  // The enumerator's value is the index, so the names must keep the order of PausePath: ArmFails
  // is 2.
  return names[static_cast<int>(path)];
}
void PrintTo(PausePath path, std::ostream* out) { *out << NameOf(path); }

const char* NameOf(TimerCallKind kind) {
  static const char* const names[] = {"CreateWaitableTimerExW", "SetWaitableTimer",
                                      "WaitForMultipleObjects", "WaitForSingleObject",
                                      "timeBeginPeriod",        "timeEndPeriod"};
  return names[static_cast<int>(kind)];
}

void PrintTo(const TimerCall& call, std::ostream* out) {
  *out << NameOf(call.kind) << "(" << call.argument << ")";
}

void RecordTimerCalls(HMODULE library, PausePath path) {
  {
    const std::lock_guard<std::mutex> held(timerCallsLock);
    // This also resets the path to OnTheTimer, so the wanted path is set after it.
    timerCalls = {};
    timerCalls.path = path;
  }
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

std::vector<TimerCall> RecordedTimerCalls() {
  const std::lock_guard<std::mutex> held(timerCallsLock);
  // The copy is made before the lock is released, so the caller can walk it while the sender adds
  // calls.
  return timerCalls.calls;
}
