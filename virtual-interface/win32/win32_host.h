// The model's host on Windows: QueryPerformanceCounter for the clock, NtDelayExecution for
// waiting (it sleeps, in 100 ns units, instead of keeping the processor busy), the Win32
// thread id and a critical section. None of them needs tearing down at process exit, so the
// model stays usable after the DLL's DLL_PROCESS_DETACH then.
//
// The lock is a critical section, not an SRW lock, for the process's end: the system ends
// every other thread first, maybe one inside a driver call that holds the lock, and a library
// detached after this DLL may still close the device. No thread is kept waiting for a critical
// section while the process exits (Wine lets it in, Windows ends the process); an SRW lock left
// held by an ended thread would keep that close, and so the process, waiting for ever.
#ifndef VIRTUAL_INTERFACE_WIN32_HOST_H
#define VIRTUAL_INTERFACE_WIN32_HOST_H

#include <windows.h>

#include "host.h"

namespace virtual_interface::win32 {

class Win32Host final : public Host {
public:
  // The line clock starts at 0 here.
  Win32Host();
  ~Win32Host() override { DeleteCriticalSection(&lock_); }
  Win32Host(const Win32Host&) = delete;
  Win32Host& operator=(const Win32Host&) = delete;

  Nanoseconds Now() override;
  void WaitUntil(Nanoseconds moment) override;
  std::uint32_t CurrentThreadId() override { return GetCurrentThreadId(); }
  void lock() override { EnterCriticalSection(&lock_); }
  void unlock() override { LeaveCriticalSection(&lock_); }

private:
  using NtDelayExecutionFn = LONG(NTAPI*)(BOOLEAN alertable, const LARGE_INTEGER* interval);

  // Sleeps about `length` (under Wine some 60-80 us more); it may also end early.
  void Sleep(Nanoseconds length);

  LONGLONG origin_;
  LONGLONG ticksPerSecond_;
  NtDelayExecutionFn delayExecution_;
  CRITICAL_SECTION lock_{}; // made in the constructor
};

} // namespace virtual_interface::win32

#endif
