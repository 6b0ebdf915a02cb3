// What the library needs from the system, and nothing more. The core (state, open and close,
// the sender's loop, the frame hand-over) sees the system only through this seam: the Win32
// side fills it for the real DLL, and the native tests fill it with fakes.
#ifndef LUMIVAR_PLATFORM_H
#define LUMIVAR_PLATFORM_H

#include <cstdint>
#include <memory>

#include "driver_table.h"

namespace lumivar {

// The button code AskYesNo gives back for Yes; any other code counts as No.
constexpr int kAnswerYes = 6;

// A thread of the library's own, with a stop request. The sender is the only one.
class WorkerThread {
public:
  virtual ~WorkerThread() = default; // only once the thread has stopped

  // Any thread: asks the thread to stop. It wakes the thread's Pause at once and takes away
  // any message box the thread has open, unanswered. Stopping a thread that has ended does
  // nothing.
  virtual void RequestStop() = 0;

  // Any thread: whether a stop has been asked for. The thread's body checks it between any
  // two driver calls and after every box, and returns as soon as it is set.
  virtual bool StopRequested() const = 0;

  // The thread itself: sleeps `milliseconds`, or less when a stop is requested meanwhile.
  virtual void Pause(std::uint32_t milliseconds) = 0;

  // Another thread: returns once the body has returned, so the thread makes no further
  // driver call; the thread may still be on its way out of the system.
  virtual void WaitUntilStopped() = 0;
};

// What a worker thread runs: called once, on the new thread, with that thread and the context
// given to StartThread. A plain function and a pointer, so that starting a thread takes no
// allocation beyond the thread's own.
using ThreadBody = void (*)(WorkerThread& self, void* context);

class Platform {
public:
  virtual ~Platform() = default;

  // Loads the D2XX driver library "FTD2XX.DLL" from the places the library trusts; null
  // when it cannot be loaded. Host thread.
  virtual void* LoadDriverModule() = 0;
  // The lookup that BindDriverTable uses on a module from LoadDriverModule.
  virtual EntryPointLookup DriverEntryPointLookup() = 0;
  // Gives back one load of LoadDriverModule.
  virtual void ReleaseDriverModule(void* module) = 0;

  // Modal box with an OK button and no icon; returns once it is dismissed (or taken away by
  // a stop of the thread that shows it). Any thread.
  virtual void Notify(const char* title, const char* text) = 0;
  // The same with Yes (the default button) and No; gives back the code of the button pressed.
  virtual int AskYesNo(const char* title, const char* text) = 0;

  // Starts a thread that runs `body(thread, context)`. Null when the system cannot start one
  // (or has no memory for it). Host thread.
  virtual std::unique_ptr<WorkerThread> StartThread(ThreadBody body, void* context) = 0;

  // Gives the processor to another ready thread, if there is one: the frame hand-over's guard
  // waits so while a preempted thread holds it. Any thread.
  virtual void LetOtherThreadsRun() = 0;
};

} // namespace lumivar

#endif
