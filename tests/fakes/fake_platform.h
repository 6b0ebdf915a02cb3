// The library's seam filled with fakes for native tests and the fuzzer: the fake driver as
// the loaded module, message boxes answered from a script, and worker threads on std::thread,
// free-running on the clock or stepped by their caller.
#ifndef LUMIVAR_TESTS_FAKE_PLATFORM_H
#define LUMIVAR_TESTS_FAKE_PLATFORM_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform.h"

namespace fakes {

constexpr int kOk = 1;
constexpr int kNo = 7;
// Holds the box open until the showing thread is asked to stop (or the test answers).
constexpr int kHold = -1;

struct ShownBox {
  std::string title;
  std::string text;
  bool yesNo;
  std::thread::id thread;
  bool takenAway = false; // closed by a stop, not by an answer
  // What had happened when it showed: boxes are answered at once, so only these tie a box
  // to the driver calls and threads around it.
  std::size_t driverCallsBefore = 0;
  int threadsStartedBefore = 0;
};

class FakePlatform final : public lumivar::Platform {
public:
  FakePlatform();
  ~FakePlatform() override;

  // Set-up of the fakes
  bool driverPresent = true;
  std::string missingEntryPoint;
  bool threadsCanStart = true;
  // Answers for the next boxes in order; a box beyond the script is answered with OK or No.
  void Script(std::vector<int> answers);
  // Answers the box that is held open.
  void Answer(int answer);

  // Stepped threads, for runs that must come out the same every time: a worker thread runs
  // only when it is moved on, and parks at its start, in every Pause and in every box it
  // shows, until it is moved on again or asked to stop (a stop takes its box away). Its
  // pauses take no time. Set before a thread starts; the newest thread is the one moved on.
  // Boxes of other threads are answered from the script, as without stepping.
  bool steppedThreads = false;
  enum class Place { Running, Start, Pause, Box, Call, Finished };
  // Where the newest worker thread is; Finished when none is left.
  Place WorkerPlace() const;
  std::thread::id WorkerId() const;
  // Moves the parked newest worker on, `answer` answering the box it is parked in, and returns
  // once it has parked again or finished. Does nothing when no worker is parked.
  void MoveOn(int answer);
  // Moves the parked newest worker on to run through its next `pauses` - 1 pauses (through
  // every one when negative) and park in the one after; returns at once.
  void RunFree(int pauses);
  // Returns once the newest worker is parked or finished.
  void WaitUntilParked();
  // For a driver's call hook: a stepped worker parks inside its driver call (place Call)
  // until moved on or asked to stop; the call then goes on. Other threads go on at once.
  void HoldInCall();
  // Every pause a worker asked for, in milliseconds, in order, from the `from`th on.
  std::vector<std::uint32_t> Pauses(std::size_t from = 0) const;

  std::vector<ShownBox> Boxes(std::size_t from = 0) const; // from the `from`th box on
  std::vector<std::string> BoxTexts() const; // "title / text" for each box
  int ModulesHeld() const { return modulesHeld_; }
  int ThreadsRunning() const { return threadsRunning_; }
  int ThreadsStarted() const;

  // Polls `done` until it holds or five seconds have passed.
  static bool WaitFor(const std::function<bool()>& done);
  bool WaitForBoxes(std::size_t count) const;

  void* LoadDriverModule() override;
  lumivar::EntryPointLookup DriverEntryPointLookup() override;
  void ReleaseDriverModule(void* module) override;
  void Notify(const char* title, const char* text) override;
  int AskYesNo(const char* title, const char* text) override;
  std::unique_ptr<lumivar::WorkerThread>
  StartThread(lumivar::ThreadBody body, void* context) override;
  void LetOtherThreadsRun() override;

  class Thread;

private:
  int Show(const char* title, const char* text, bool yesNo);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<int> script_;
  int heldAnswer_ = 0;
  std::vector<ShownBox> boxes_;
  std::vector<std::uint32_t> pauses_;
  Thread* newest_ = nullptr;
  int modulesHeld_ = 0;
  std::atomic<int> threadsRunning_{0};
  int threadsStarted_ = 0;
};

} // namespace fakes

#endif
