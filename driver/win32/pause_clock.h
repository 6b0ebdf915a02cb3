// How the sender waits out its pause: on a high-resolution waitable timer where the system
// has one (Windows 10 1803 and later), else, or from the first pause where that timer fails,
// in a timed wait with the system's timer tick brought down to 1 ms while the sender runs.
#ifndef LUMIVAR_PAUSE_CLOCK_H
#define LUMIVAR_PAUSE_CLOCK_H

#include <windows.h>

#include <cstdint>

namespace lumivar::win32 {

class PauseClock {
public:
  PauseClock() = default;
  // It owns the timer, or the raised tick rate.
  PauseClock(const PauseClock&) = delete;
  PauseClock& operator=(const PauseClock&) = delete;
  ~PauseClock() = default; // Finish gives everything back

  // The sender thread, before its first pause.
  void Start();
  // The sender thread, after its last pause: closes the timer, or lowers the tick rate again.
  void Finish();

  // Waits `milliseconds`, or until `stop` is signalled, whichever comes first.
  void Wait(HANDLE stop, std::uint32_t milliseconds);

private:
  bool WaitOnTheTimer(HANDLE stop, std::uint32_t milliseconds) const;
  bool Arm(std::uint32_t milliseconds) const;
  void RaiseTheTick();

  HANDLE timer_ = nullptr; // null: the timed wait
  bool tickRaised_ = false;
};

} // namespace lumivar::win32

#endif
