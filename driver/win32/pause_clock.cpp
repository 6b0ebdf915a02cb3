// The sender's pause. A high-resolution waitable timer keeps a pause close to what was asked
// whatever the rest of the process does: Windows 11 no longer honours timeBeginPeriod for a
// process whose windows are all minimised or hidden, so a lighting host minimised during a
// show would otherwise pause to the next 15.6 ms tick. Where the system has no such timer,
// or where it fails, the pause is a timed wait with the tick rate raised to 1 ms for as long as
// the sender runs; only then does the library change the system's timer resolution.
#include "pause_clock.h"

#include <mmsystem.h>

namespace lumivar::win32 {
namespace {

// CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, which not every MinGW header has yet. Systems
// before Windows 10 1803 refuse it (ERROR_INVALID_PARAMETER).
constexpr DWORD kHighResolutionTimer = 0x00000002;

// A due time of this many 100 ns units before now means "so long from now".
constexpr LONGLONG kRelativeUnitsPerMillisecond = -10'000;

} // namespace

void PauseClock::Start() {
  timer_ = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
  if (timer_ == nullptr) {
    RaiseTheTick();
  }
}

// Without this a timed wait is rounded up to the system's 15.6 ms tick.
void PauseClock::RaiseTheTick() { tickRaised_ = timeBeginPeriod(1) == TIMERR_NOERROR; }

void PauseClock::Finish() {
  if (timer_ != nullptr) {
    CloseHandle(timer_); // which cancels it, if a stop ended the pause
    timer_ = nullptr;
  }
  if (tickRaised_) {
    timeEndPeriod(1);
    tickRaised_ = false;
  }
}

void PauseClock::Wait(HANDLE stop, std::uint32_t milliseconds) {
  if (milliseconds == 0) { // a wait of 0 would still cost a trip into the system
    return;
  }
  if (timer_ != nullptr) {
    if (WaitOnTheTimer(stop, milliseconds)) {
      return;
    }
    // A timer that cannot be armed would never end the wait on it, and a wait on it that
    // fails ends at once: every pause would be none and the sender would spin. The timer is
    // given up for the timed wait, this pause and every one after it.
    CloseHandle(timer_);
    timer_ = nullptr;
    RaiseTheTick();
  }
  WaitForSingleObject(stop, milliseconds);
}

// False when the timer could not be armed, or the wait on it failed.
bool PauseClock::WaitOnTheTimer(HANDLE stop, std::uint32_t milliseconds) const {
  if (!Arm(milliseconds)) {
    return false;
  }
  const HANDLE stopOrDue[] = {stop, timer_};
  const DWORD woken = WaitForMultipleObjects(2, stopOrDue, FALSE, INFINITE);
  return woken == WAIT_OBJECT_0 || woken == WAIT_OBJECT_0 + 1;
}

// Relative, counted from now: any pause up to 2^31 - 1 ms (3.7 weeks) fits in the due time.
bool PauseClock::Arm(std::uint32_t milliseconds) const {
  LARGE_INTEGER due;
  due.QuadPart = kRelativeUnitsPerMillisecond * static_cast<LONGLONG>(milliseconds);
  return SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE) != 0;
}

} // namespace lumivar::win32
