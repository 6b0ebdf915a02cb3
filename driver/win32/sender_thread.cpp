// The library's worker thread on plain Win32 threads (no C++ thread library, so nothing of
// winpthreads runs in the library's DllMain), with the stop request the sender obeys.
//
// Stopping, in order: the stop flag is set and the stop event wakes the thread's pause; the
// stopper then waits until the body has returned, meanwhile taking away every box the thread
// opens and handling the messages other threads send it (a box owned by the stopper's window
// waits for those); only then may the stopper call the driver itself.
//
// Leaving: a thread's exit needs the loader lock, which the unloading thread holds while the
// library's DllMain runs. So the body's end is told by an event, not by the thread's exit.
// A stopped thread then parks in the system (SignalObjectAndWait, outside the library's code,
// holding nothing) until the stopper lets it go; during an unload the stopper ends it there
// instead, since it could never leave and its code is about to be unmapped. A thread whose
// body ended of itself (the user declined to reconnect) leaves at once; should an unload come
// right then, the stopper ends it on its way out, past the body and holding nothing either.
// At process exit the system has already ended the thread, and the wait sees that too.
//
// Starting: a new thread first runs the system's thread start-up, which takes the loader
// lock. Start returns only once the thread runs its body, so that an unload right after it
// never finds the thread still waiting for that lock, where no stop could reach it.
#include "win32_platform.h"

#include <mmsystem.h>

#include <atomic>
#include <utility>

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

class Win32WorkerThread final : public WorkerThread {
public:
  Win32WorkerThread(std::function<void(WorkerThread&)> body, const std::atomic<bool>& detaching)
      : body_(std::move(body)), detaching_(detaching) {}
  // It owns the thread's handle and its events.
  Win32WorkerThread(const Win32WorkerThread&) = delete;
  Win32WorkerThread& operator=(const Win32WorkerThread&) = delete;

  ~Win32WorkerThread() override {
    for (HANDLE handle : {thread_, stopEvent_, finishedEvent_, releaseEvent_, startedEvent_}) {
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
    releaseEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    startedEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (stopEvent_ == nullptr || finishedEvent_ == nullptr || releaseEvent_ == nullptr ||
        startedEvent_ == nullptr) {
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

  void Pause(std::uint32_t milliseconds) override {
    if (milliseconds > 0) { // a wait of 0 would still cost a trip into the system
      WaitForSingleObject(stopEvent_, milliseconds);
    }
  }

  void WaitUntilStopped() override {
    const HANDLE endings[] = {finishedEvent_, thread_};
    const DWORD ended = WaitPumpingSentMessages(endings, 2, [this] { DismissBoxes(); });
    if (ended == 1) {
      return; // ended by the system at process exit
    }
    if (detaching_) {
      // Past its body and holding nothing; it can never leave while we hold the loader lock.
      TerminateThread(thread_, 0);
    } else {
      SetEvent(releaseEvent_);
    }
    WaitPumpingSentMessages(&thread_, 1, [] {});
  }

private:
  static DWORD WINAPI Run(void* context) {
    auto& self = *static_cast<Win32WorkerThread*>(context);
    SetEvent(self.startedEvent_);
    // Without this a pause is rounded up to the system's 15.6 ms timer tick.
    timeBeginPeriod(1);
    self.body_(self);
    timeEndPeriod(1);
    if (self.stopRequested_) {
      SignalObjectAndWait(self.finishedEvent_, self.releaseEvent_, INFINITE, FALSE);
    } else {
      SetEvent(self.finishedEvent_);
    }
    return 0;
  }

  void DismissBoxes() const { EnumThreadWindows(threadId_, &DismissBox, 0); }

  std::function<void(WorkerThread&)> body_;
  const std::atomic<bool>& detaching_;
  std::atomic<bool> stopRequested_{false};
  HANDLE thread_ = nullptr;
  HANDLE stopEvent_ = nullptr;
  HANDLE finishedEvent_ = nullptr;
  HANDLE releaseEvent_ = nullptr;
  HANDLE startedEvent_ = nullptr;
  DWORD threadId_ = 0;
};

} // namespace

std::unique_ptr<WorkerThread> Win32Platform::StartThread(std::function<void(WorkerThread&)> body) {
  auto thread = std::make_unique<Win32WorkerThread>(std::move(body), detaching_);
  if (!thread->Start()) {
    return nullptr;
  }
  return thread;
}

} // namespace lumivar::win32
