// The library's worker thread on plain Win32 threads (no C++ thread library, so nothing of
// winpthreads is linked into the library or runs in its DllMain), with the stop request the
// sender obeys.
//
// Stopping, in order: the stop flag is set and the stop event wakes the thread's pause; the
// stopper then waits until the body has returned, meanwhile taking away every box the thread
// opens and handling the messages other threads send it (a box owned by the stopper's window
// waits for those); only then may the stopper call the driver itself.
//
// Leaving: whatever ended the body (a stop, or the user declining to reconnect), the thread
// tells it and leaves through the system's own ExitThread in one system call, and never runs
// library code again once the stopper can know the body has ended. That is what an unload
// needs: the unloading thread holds the loader lock, which a thread's exit waits for, so the
// stopper cannot wait for the thread's end there; it returns as soon as the body has ended,
// and the thread finishes leaving, from inside the system, once the unload is done. No thread
// is ever terminated, so none leaves its stack or anything else behind. At process exit the
// system has already ended the thread, and the stopper's wait sees that too.
//
// Starting: a new thread first runs the system's thread start-up, which takes the loader
// lock. Start returns only once the thread runs its body, so that an unload right after it
// never finds the thread still waiting for that lock, where no stop could reach it.
#include "pause_clock.h"
#include "win32_platform.h"

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <new>

namespace lumivar::win32 {
namespace {

constexpr DWORD kDismissIntervalMillis = 10;

BOOL CALLBACK DismissBox(HWND window, LPARAM) {
  char className[16] = {};
  GetClassNameA(window, className, sizeof className);
  if (lstrcmpA(className, "#32770") == 0) {
    const WPARAM button = GetDlgItem(window, IDNO) != nullptr ? IDNO : IDOK;
    PostMessageA(window, WM_COMMAND, button, 0);
  }
  return TRUE;
}

// Waits for any of `handles`, meanwhile handling messages sent to this thread and running
// `onTick` every few milliseconds. Gives back the index of the handle that was signalled.
template <typename Tick>
DWORD WaitPumpingSentMessages(const HANDLE* handles, DWORD count, Tick onTick) {
  for (;;) {
    const DWORD result =
        MsgWaitForMultipleObjects(count, handles, FALSE, kDismissIntervalMillis, QS_SENDMESSAGE);
    if (result < WAIT_OBJECT_0 + count) {
      return result - WAIT_OBJECT_0;
    }
    if (result == WAIT_OBJECT_0 + count) {
      MSG message;
      PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    onTick();
  }
}

// The system's ExitThread as an APC routine. Both take one argument in the system's calling
// convention (ExitThread a DWORD, an APC routine a ULONG_PTR: the same 4 stack bytes on x86,
// the same register on x64), so the thread runs ExitThread(0) when the APC is delivered.
PAPCFUNC ExitThreadAsApc() {
  const auto exitThread = &ExitThread;
  PAPCFUNC routine = nullptr;
  static_assert(sizeof routine == sizeof exitThread, "both are code pointers");
  std::memcpy(&routine, &exitThread, sizeof routine);
  return routine;
}

// Signals `finished` and ends the calling thread within the same system call, so the thread
// executes no instruction of the library after the signal: the exit is queued to the thread
// first, then delivered by an alertable wait that nothing else could end (a thread's own
// handle is not signalled while it runs).
[[noreturn]] void SignalAndExitThread(HANDLE finished) {
  if (QueueUserAPC(ExitThreadAsApc(), GetCurrentThread(), 0) != 0) {
    SignalObjectAndWait(finished, GetCurrentThread(), INFINITE, TRUE);
  }
  // Only when the system could not queue the exit: the plain way, with its short stretch of
  // library code between the signal and the exit.
  SetEvent(finished);
  ExitThread(0);
}

class Win32WorkerThread final : public WorkerThread {
public:
  Win32WorkerThread(ThreadBody body, void* context, const std::atomic<bool>& detaching)
      : body_(body), context_(context), detaching_(detaching) {}
  // It owns the thread's handle and its events.
  Win32WorkerThread(const Win32WorkerThread&) = delete;
  Win32WorkerThread& operator=(const Win32WorkerThread&) = delete;

  ~Win32WorkerThread() override {
    for (HANDLE handle : {thread_, stopEvent_, finishedEvent_, startedEvent_}) {
      if (handle != nullptr) {
        CloseHandle(handle);
      }
    }
  }

  // Called once, on a fresh object; the destructor closes whatever it made.
  bool Start() {
    // cppcheck-suppress publicAllocationError
    stopEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    finishedEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    startedEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (stopEvent_ == nullptr || finishedEvent_ == nullptr || startedEvent_ == nullptr) {
      return false;
    }
    thread_ = CreateThread(nullptr, 0, &Run, this, 0, &threadId_);
    if (thread_ == nullptr) {
      return false;
    }
    const HANDLE startedOrEnded[] = {startedEvent_, thread_};
    return WaitForMultipleObjects(2, startedOrEnded, FALSE, INFINITE) == WAIT_OBJECT_0;
  }

  void RequestStop() override {
    stopRequested_ = true;
    SetEvent(stopEvent_);
  }

  bool StopRequested() const override { return stopRequested_; }

  void Pause(std::uint32_t milliseconds) override { pauseClock_.Wait(stopEvent_, milliseconds); }

  void WaitUntilStopped() override {
    const HANDLE endings[] = {finishedEvent_, thread_};
    WaitPumpingSentMessages(endings, 2, [this] { DismissBoxes(); });
    if (!detaching_) {
      // Past its body the thread is only leaving; waiting for that keeps the count of the
      // host's threads exact once CloseDmx returns.
      WaitPumpingSentMessages(&thread_, 1, [] {});
    }
  }

private:
  static DWORD WINAPI Run(void* context) {
    auto& self = *static_cast<Win32WorkerThread*>(context);
    self.pauseClock_.Start();
    SetEvent(self.startedEvent_);
    self.body_(self, self.context_);
    // Before the stopper can know the body has ended, so that no stop leaves the timer open.
    self.pauseClock_.Finish();
    SignalAndExitThread(self.finishedEvent_);
  }

  void DismissBoxes() const { EnumThreadWindows(threadId_, &DismissBox, 0); }

  ThreadBody body_;
  void* context_;
  const std::atomic<bool>& detaching_;
  std::atomic<bool> stopRequested_{false};
  HANDLE thread_ = nullptr;
  HANDLE stopEvent_ = nullptr;
  HANDLE finishedEvent_ = nullptr;
  HANDLE startedEvent_ = nullptr;
  DWORD threadId_ = 0;
  PauseClock pauseClock_;
};

} // namespace

std::unique_ptr<WorkerThread> Win32Platform::StartThread(ThreadBody body, void* context) {
  std::unique_ptr<Win32WorkerThread> thread(new (std::nothrow)
                                                Win32WorkerThread(body, context, detaching_));
  if (!thread || !thread->Start()) {
    return nullptr;
  }
  return thread;
}

void Win32Platform::LetOtherThreadsRun() { SwitchToThread(); }

} // namespace lumivar::win32
