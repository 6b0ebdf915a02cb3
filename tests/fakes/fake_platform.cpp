/*
 * Runs worker threads, message boxes and the driver module in place of the real platform, under
 * one lock and one condition variable. Workers and threads showing a held box sleep on changed_;
 * the test wakes them with an answer, a move or a stop. In stepped mode control is handed back and
 * forth: MoveOn() sets the newest worker running, then sleeps until that worker parks or finishes.
 * Test and workers share changed_, so each wait rechecks its own condition and each change is
 * announced with notify_all.
 */
#include "fake_platform.h"

#include <atomic>

#include "fake_driver.h"
#include "items_from.h"

namespace fakes {
namespace {

// Only its address is used, as a module handle that is not null.
int moduleToken = 0;

} // namespace

// A worker thread on std::thread whose pause and held boxes end at once on a stop. Stepped,
// it also parks where the platform's header says, and the fields of its place are guarded by
// the platform's lock.
class FakePlatform::Thread final : public lumivar::WorkerThread {
public:
  Thread(FakePlatform& platform, lumivar::ThreadBody body, void* context)
      : platform_(platform), body_(body), context_(context) {
    // Set before the thread exists, so a stepped worker counts as parked from the start and
    // MoveOn() works even before the thread first runs.
    place_ = platform_.steppedThreads ? Place::Start : Place::Running;
    ++platform_.threadsRunning_;
    thread_ = std::thread([this] {
      current = this;
      if (platform_.steppedThreads) {
        // place_ is Start already, so there is no Park() here; a move that came earlier is kept in
        // moved_ and ends this wait at once. After a stop the body still runs and has to check
        // StopRequested() itself.
        std::unique_lock<std::mutex> lock(platform_.mutex_);
        WaitToBeMovedOn(lock);
      }
      body_(*this, context_);
      // Counted down before place_ turns Finished, so whoever sees Finished no longer finds this
      // thread in ThreadsRunning().
      --platform_.threadsRunning_;
      {
        std::lock_guard<std::mutex> lock(platform_.mutex_);
        place_ = Place::Finished;
        platform_.changed_.notify_all();
      }
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
      finishedChanged_.notify_all();
    });
    id_ = thread_.get_id();
  }
  ~Thread() override {
    // Joined without the platform's lock, which the thread needs in order to finish. Nothing here
    // asks for a stop, so a worker still parked must be stopped or moved on first, or the join
    // never returns.
    thread_.join();
    std::lock_guard<std::mutex> lock(platform_.mutex_);
    // A later StartThread() may have made another worker the newest; that one stays.
    if (platform_.newest_ == this) {
      platform_.newest_ = nullptr;
    }
  }

  void RequestStop() override {
    // Set before the lock is taken: a waiter that has just read false holds the lock until it
    // sleeps, so the notification cannot fall between its check and its sleep.
    stopRequested_ = true;
    // Wakes the pause, and a box the thread holds open.
    std::lock_guard<std::mutex> lock(platform_.mutex_);
    platform_.changed_.notify_all();
  }
  bool StopRequested() const override { return stopRequested_; }
  void Pause(std::uint32_t milliseconds) override {
    std::unique_lock<std::mutex> lock(platform_.mutex_);
    // Logged before the stop is checked, so a pause asked for after a stop is listed too.
    platform_.pauses_.push_back(milliseconds);
    if (!platform_.steppedThreads) {
      platform_.changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                  [this] { return stopRequested_.load(); });
      return;
    }
    if (stopRequested_) {
      return;
    }
    // With 3, the first pause leaves 2, the second leaves 1 and the third parks. A negative count
    // is never used up, so no pause parks.
    if (freePauses_ > 1 || freePauses_ < 0) {
      freePauses_ -= freePauses_ > 0 ? 1 : 0;
      return;
    }
    Park(lock, Place::Pause);
  }
  void WaitUntilStopped() override {
    std::unique_lock<std::mutex> lock(mutex_);
    finishedChanged_.wait(lock, [this] { return finished_; });
  }

  // Stepped, with the platform's lock held: parks at `place` until moved on (true) or asked
  // to stop (false).
  bool Park(std::unique_lock<std::mutex>& lock, Place place) {
    place_ = place;
    platform_.changed_.notify_all();
    return WaitToBeMovedOn(lock);
  }
  // With the platform's lock held.
  bool Parked() const { return place_ != Place::Running && place_ != Place::Finished; }
  void MoveOn(int answer, int pauses) {
    answer_ = answer;
    freePauses_ = pauses;
    moved_ = true;
    // Set here and not left to the woken thread: FakePlatform::MoveOn() waits for a place other
    // than Running and would otherwise return at once on the old one.
    place_ = Place::Running;
    platform_.changed_.notify_all();
  }

  // Null on threads not started here, which is how Show() and HoldInCall() tell a worker from the
  // test's own threads.
  static thread_local Thread* current;

  Place place_ = Place::Running;
  int answer_ = 0;
  std::thread::id id_;

private:
  bool WaitToBeMovedOn(std::unique_lock<std::mutex>& lock) {
    platform_.changed_.wait(lock, [this] { return moved_ || stopRequested_; });
    // A move wins over a stop that came with it, so the answer given still counts. Clearing moved_
    // makes each move good for one park.
    const bool moved = moved_;
    moved_ = false;
    place_ = Place::Running;
    return moved;
  }

  // Used until the destructor ends, so the platform must outlive its workers.
  FakePlatform& platform_;
  lumivar::ThreadBody body_;
  void* context_;
  std::atomic<bool> stopRequested_{false};
  std::mutex mutex_;
  std::condition_variable finishedChanged_;
  bool finished_ = false;
  bool moved_ = false;
  int freePauses_ = 0; // pauses still to run through: parks in the pause where it is 1 or 0
  std::thread thread_;
};

thread_local FakePlatform::Thread* FakePlatform::Thread::current = nullptr;

// The driver is one instance for the whole process; resetting it at both ends keeps one test's
// calls and failures out of the next.
FakePlatform::FakePlatform() { FakeDriver::Instance().Reset(); }
FakePlatform::~FakePlatform() { FakeDriver::Instance().Reset(); }

void FakePlatform::Script(std::vector<int> answers) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.assign(answers.begin(), answers.end());
}

void FakePlatform::Answer(int answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  // 0 stands for no answer yet, so answering 0 leaves the box open.
  heldAnswer_ = answer;
  changed_.notify_all();
}

std::vector<ShownBox> FakePlatform::Boxes(std::size_t from) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ItemsFrom(boxes_, from);
}

std::vector<std::string> FakePlatform::BoxTexts() const {
  std::vector<std::string> texts;
  for (const ShownBox& box : Boxes()) {
    texts.push_back(box.title + " / " + box.text);
  }
  return texts;
}

bool FakePlatform::WaitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Called with no lock held, so `done` may use the locking getters.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool FakePlatform::WaitForBoxes(std::size_t count) const {
  return WaitFor([this, count] { return Boxes().size() >= count; });
}

void* FakePlatform::LoadDriverModule() {
  if (!driverPresent) {
    return nullptr;
  }
  ++modulesHeld_;
  return &moduleToken;
}

lumivar::EntryPointLookup FakePlatform::DriverEntryPointLookup() {
  // Static, so the lambda needs no capture; a later call changes the missing name for lookups
  // handed out before as well.
  static std::string missing;
  missing = missingEntryPoint;
  return [](void* module, const char* name) -> void* {
    return name == missing ? nullptr : FakeDriver::Lookup(module, name);
  };
}

void FakePlatform::ReleaseDriverModule(void*) { --modulesHeld_; }

void FakePlatform::Notify(const char* title, const char* text) { Show(title, text, false); }

int FakePlatform::AskYesNo(const char* title, const char* text) { return Show(title, text, true); }

// Records the box and answers it from the script. A held box waits for the test's answer,
// or ends unanswered when its thread is asked to stop, as the real box is taken away.
int FakePlatform::Show(const char* title, const char* text, bool yesNo) {
  // Read before locking, so the platform's lock is not held while the driver is asked.
  const std::size_t driverCalls = FakeDriver::Instance().Calls().size();
  std::unique_lock<std::mutex> lock(mutex_);
  boxes_.push_back({title, text, yesNo, std::this_thread::get_id()});
  // An index, not a reference: the waits below release the lock, and another thread's box may then
  // reallocate the vector.
  const std::size_t index = boxes_.size() - 1;
  boxes_[index].driverCallsBefore = driverCalls;
  boxes_[index].threadsStartedBefore = threadsStarted_;
  Thread* thread = Thread::current;
  // A stepped worker's box leaves the script untouched; its answer comes from MoveOn().
  if (steppedThreads && thread != nullptr) {
    if (!thread->StopRequested() && thread->Park(lock, Place::Box)) {
      return thread->answer_;
    }
    boxes_[index].takenAway = true;
    return kNo;
  }
  int answer = yesNo ? kNo : kOk;
  if (!script_.empty()) {
    answer = script_.front();
    script_.pop_front();
  }
  if (answer != kHold) {
    return answer;
  }
  // Drops any answer given before this box was held. The lock has been held since the box was
  // recorded, so an answer sent after seeing it in Boxes() is not lost.
  heldAnswer_ = 0;
  changed_.wait(lock, [&] { return heldAnswer_ != 0 || (thread && thread->StopRequested()); });
  // Answer() sets heldAnswer_ from another thread during the wait.
  // cppcheck-suppress knownConditionTrueFalse
  if (heldAnswer_ == 0) {
    boxes_[index].takenAway = true;
    return kNo;
  }
  return heldAnswer_;
}

std::unique_ptr<lumivar::WorkerThread>
FakePlatform::StartThread(lumivar::ThreadBody body, void* context) {
  if (!threadsCanStart) {
    return nullptr;
  }
  auto thread = std::make_unique<Thread>(*this, body, context);
  std::lock_guard<std::mutex> lock(mutex_);
  newest_ = thread.get();
  ++threadsStarted_;
  return thread;
}

int FakePlatform::ThreadsStarted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return threadsStarted_;
}

void FakePlatform::LetOtherThreadsRun() { std::this_thread::yield(); }

FakePlatform::Place FakePlatform::WorkerPlace() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return newest_ != nullptr ? newest_->place_ : Place::Finished;
}

std::thread::id FakePlatform::WorkerId() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return newest_ != nullptr ? newest_->id_ : std::thread::id();
}

void FakePlatform::MoveOn(int answer) {
  std::unique_lock<std::mutex> lock(mutex_);
  Thread* thread = newest_;
  if (thread == nullptr || !thread->Parked()) {
    return;
  }
  // 1 makes the worker park in its very next pause.
  thread->MoveOn(answer, 1);
  changed_.wait(lock, [thread] { return thread->place_ != Place::Running; });
}

void FakePlatform::RunFree(int pauses) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (newest_ != nullptr && newest_->Parked()) {
    // Answers a box it is parked in with OK; later boxes still park.
    newest_->MoveOn(kOk, pauses);
  }
}

void FakePlatform::WaitUntilParked() {
  std::unique_lock<std::mutex> lock(mutex_);
  Thread* thread = newest_;
  if (thread != nullptr) {
    changed_.wait(lock, [thread] { return thread->place_ != Place::Running; });
  }
}

void FakePlatform::HoldInCall() {
  Thread* thread = Thread::current;
  std::unique_lock<std::mutex> lock(mutex_);
  if (steppedThreads && thread != nullptr && !thread->StopRequested()) {
    thread->Park(lock, Place::Call);
  }
}

std::vector<std::uint32_t> FakePlatform::Pauses(std::size_t from) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ItemsFrom(pauses_, from);
}

} // namespace fakes
