// The model's host on Windows: QueryPerformanceCounter for the clock, NtDelayExecution for
// waiting (it sleeps, in 100 ns units, instead of keeping the processor busy), the Win32
// thread id and an SRWLOCK. None of them needs setting up or tearing down, so the model stays
// usable after the DLL's DLL_PROCESS_DETACH at process exit.
#ifndef VIRTUAL_INTERFACE_WIN32_HOST_H
#define VIRTUAL_INTERFACE_WIN32_HOST_H

#include <windows.h>

#include "host.h"

namespace virtual_interface::win32 {

class Win32Host final : public Host {
public:
  // The line clock starts at 0 here.
  Win32Host();

  Nanoseconds Now() override;
  void WaitUntil(Nanoseconds moment) override;
  std::uint32_t CurrentThreadId() override { return GetCurrentThreadId(); }
  void lock() override { AcquireSRWLockExclusive(&lock_); }
  void unlock() override { ReleaseSRWLockExclusive(&lock_); }

private:
  using NtDelayExecutionFn = LONG(NTAPI*)(BOOLEAN alertable, const LARGE_INTEGER* interval);

  // Sleeps about `length` (under Wine some 60-80 us more); it may also end early.
  void Sleep(Nanoseconds length);

  LONGLONG origin_;
  LONGLONG ticksPerSecond_;
  NtDelayExecutionFn delayExecution_;
  SRWLOCK lock_ = SRWLOCK_INIT;
};

} // namespace virtual_interface::win32

#endif
