#include "win32_host.h"

namespace virtual_interface::win32 {
namespace {

constexpr Nanoseconds kNanosecondsPerSecond = 1'000'000'000;
constexpr Nanoseconds kNanosecondsPerDelayUnit = 100;

LONGLONG Counter() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return counter.QuadPart;
}

} // namespace

// ntdll is in every process and always has NtDelayExecution.
Win32Host::Win32Host()
    : origin_(Counter()),
      delayExecution_(reinterpret_cast<NtDelayExecutionFn>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtDelayExecution")))) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  ticksPerSecond_ = frequency.QuadPart;
  InitializeCriticalSection(&lock_);
}

Nanoseconds Win32Host::Now() {
  const auto ticks = static_cast<Nanoseconds>(Counter() - origin_);
  const auto perSecond = static_cast<Nanoseconds>(ticksPerSecond_);
  // In two parts, so that days of ticks times 10^9 cannot overflow.
  return ticks / perSecond * kNanosecondsPerSecond +
         ticks % perSecond * kNanosecondsPerSecond / perSecond;
}

void Win32Host::WaitUntil(Nanoseconds moment) {
  // A sleep may end a little early; go on until the moment has really come.
  for (Nanoseconds now = Now(); now < moment; now = Now()) Sleep(moment - now);
}

void Win32Host::Sleep(Nanoseconds length) {
  LARGE_INTEGER interval;
  // Negative: relative to now, in 100 ns units, rounded up.
  interval.QuadPart =
      -static_cast<LONGLONG>((length + kNanosecondsPerDelayUnit - 1) / kNanosecondsPerDelayUnit);
  delayExecution_(FALSE, &interval);
}

} // namespace virtual_interface::win32
