#include "bare_wait.h"

#include <windows.h>

#include <mmsystem.h>

#include <cmath>
#include <initializer_list>
#include <stdexcept>

#include "bench_figures.h"

namespace bench {
namespace {

// As pause_clock.cpp asks for them: CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, and a due time in
// 100 ns units before now meaning "so long from now".
constexpr DWORD kHighResolutionTimer = 0x00000002;
constexpr LONGLONG kRelativeUnitsPerMillisecond = -10'000;

LARGE_INTEGER Counter() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return counter;
}

// Between two pauses the sender writes a frame: on the virtual interface it sleeps through the
// slot write's 22.53 ms in the driver, then its pause begins, at a moment that owes nothing to
// the system's timer tick. The bare waits are spaced the same way, for the same conditions:
// under Wine a wait begun on a thread that has just slept that long ends some 0.3 ms later
// than one begun right as the wait before it ended (seen here at 5 ms waits, medians 0.55 ms
// against 0.22 ms), and a wait begun right after another begins in step with the tick. So
// before each wait the thread sleeps 22 ms, then busy-waits `index` times the golden ratio's
// fraction of a millisecond, which spreads the waits' starts evenly over the millisecond.
void IdleAsTheSenderDoesBetweenPauses(std::size_t index) {
  constexpr DWORD kSlotWriteWholeMillis = 22;
  constexpr double kGoldenFraction = 0.6180339887498949;
  Sleep(kSlotWriteWholeMillis);
  double whole = 0;
  const double spinUs = 1e3 * std::modf(static_cast<double>(index) * kGoldenFraction, &whole);
  const LARGE_INTEGER start = Counter();
  while (MicrosBetween(start, Counter()) < spinUs) {
  }
}

struct Run {
  PausePath path{};
  std::uint32_t milliseconds = 0;
  std::size_t count = 0;
  // Never signalled: there to be waited on beside the timer, as the sender's stop event is.
  HANDLE stop = nullptr;
  HANDLE timer = nullptr;
  BareWaits taken;
};

// The library's own calls for one pause (PauseClock::Wait).
bool WaitOnce(const Run& run) {
  if (run.path == PausePath::kTimedWait) {
    return WaitForSingleObject(run.stop, run.milliseconds) == WAIT_TIMEOUT;
  }
  LARGE_INTEGER due;
  due.QuadPart = kRelativeUnitsPerMillisecond * static_cast<LONGLONG>(run.milliseconds);
  if (SetWaitableTimer(run.timer, &due, 0, nullptr, nullptr, FALSE) == 0) {
    return false;
  }
  const HANDLE stopOrDue[] = {run.stop, run.timer};
  return WaitForMultipleObjects(2, stopOrDue, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
}

DWORD WINAPI TakeWaits(void* context) {
  Run& run = *static_cast<Run*>(context);
  run.taken.threadPriority = GetThreadPriority(GetCurrentThread());
  const bool tickRaised =
      run.path == PausePath::kTimedWait && timeBeginPeriod(1) == TIMERR_NOERROR;
  const double lengthUs = 1e3 * static_cast<double>(run.milliseconds);
  for (std::size_t index = 0; index < run.count; ++index) {
    IdleAsTheSenderDoesBetweenPauses(index);
    const LARGE_INTEGER before = Counter();
    if (!WaitOnce(run)) {
      break;
    }
    run.taken.latenessUs.push_back(MicrosBetween(before, Counter()) - lengthUs);
  }
  if (tickRaised) {
    timeEndPeriod(1);
  }
  return 0;
}

} // namespace

PausePath OtherPath(PausePath path) {
  return path == PausePath::kHighResolutionTimer ? PausePath::kTimedWait
                                                 : PausePath::kHighResolutionTimer;
}

const char* PathName(PausePath path) {
  return path == PausePath::kHighResolutionTimer ? "on the high-resolution timer"
                                                 : "in the timed wait";
}

BareWaits TakeBareWaits(PausePath path, std::uint32_t milliseconds, std::size_t count,
                        int priority) {
  Run run{path, milliseconds, count, nullptr, nullptr, {}};
  run.taken.latenessUs.reserve(count);
  if (path == PausePath::kHighResolutionTimer) {
    run.timer = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
    if (run.timer == nullptr) {
      throw std::runtime_error("the system refuses a high-resolution waitable timer");
    }
  }
  run.stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // Suspended until it has the sender's priority, so that no wait is taken at another.
  HANDLE thread = run.stop != nullptr
                      ? CreateThread(nullptr, 0, &TakeWaits, &run, CREATE_SUSPENDED, nullptr)
                      : nullptr;
  if (thread != nullptr) {
    SetThreadPriority(thread, priority);
    ResumeThread(thread);
    WaitForSingleObject(thread, INFINITE);
  }
  for (HANDLE handle : {thread, run.timer, run.stop}) {
    if (handle != nullptr) {
      CloseHandle(handle);
    }
  }
  if (thread == nullptr) {
    throw std::runtime_error("the system refuses the bare waits a thread");
  }
  return run.taken;
}

} // namespace bench
