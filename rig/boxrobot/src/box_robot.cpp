#include "box_robot.h"

#include "box_window.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace lumivar::boxrobot {
namespace {

using Clock = std::chrono::steady_clock;

constexpr Millis kPollInterval{5};
// How long the robot's end waits for the boxes it answered to close.
constexpr Millis kCloseOnStop{2000};

// The system's own lock, which holds no handle. The C++ library's mutex (on the MinGW threads)
// makes an event the first time two threads meet at it, and its condition variable makes
// semaphores the first time one waits, so that what a test counts would depend on timing.
class Lock {
public:
  void lock() { AcquireSRWLockExclusive(&lock_); }
  void unlock() { ReleaseSRWLockExclusive(&lock_); }
  // Waits, with the lock held, for `changed` or at most `timeout` ms, releasing it meanwhile.
  void Wait(CONDITION_VARIABLE& changed, DWORD timeout) {
    SleepConditionVariableSRW(&changed, &lock_, timeout, 0);
  }

private:
  SRWLOCK lock_ = SRWLOCK_INIT;
};

std::optional<Button> ButtonFor(Answer answer) {
  switch (answer) {
  case Answer::Ok:
    return Button::Ok;
  case Answer::Cancel:
    return Button::Cancel;
  case Answer::Yes:
    return Button::Yes;
  case Answer::No:
    return Button::No;
  case Answer::Leave:
    break;
  }
  return std::nullopt;
}

bool Has(const std::vector<Button>& buttons, Button button) {
  return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}

// The answer the time bound gives: No, else Cancel, so that it never agrees to anything; a box
// with neither gets Ok.
Button SafeButton(const std::vector<Button>& buttons) {
  for (Button safe : {Button::No, Button::Cancel}) {
    if (Has(buttons, safe)) {
      return safe;
    }
  }
  return Button::Ok;
}

struct TrackedBox {
  BoxRecord record;
  bool pressedAtTimeBound = false;
};

bool NoneOpen(const std::vector<TrackedBox>& boxes) {
  return std::none_of(boxes.begin(), boxes.end(),
                      [](const TrackedBox& box) { return box.record.outcome == Outcome::Open; });
}

} // namespace

void OpenThisThreadsMessageQueue() { MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT); }

// One watcher thread polls the process's windows; the record list is shared with the test's
// threads under one lock. Buttons are pressed only with that lock held, so each box is pressed
// at most once, whoever presses it. Reading a new box (which may send it a message) is done
// with the lock released.
// The thread is the system's, not the C++ library's: the MinGW runtime keeps a record of each
// of its threads once ended (about 900 bytes) and, at times, an event of its lock, and the
// soaks, which renew the robot between their readings, would count them.
class BoxRobot::Watcher {
public:
  Watcher(std::vector<Answer> script, Answer otherwise, Millis timeBound, DWORD processId)
      : script_(std::move(script)), otherwise_(otherwise), timeBound_(timeBound),
        processId_(processId), start_(Clock::now()),
        thread_(CreateThread(nullptr, 0, &Watcher::RunThread, this, 0, nullptr)) {
    if (thread_ == nullptr) {
      throw std::runtime_error("the box robot's thread did not start");
    }
    // The first look at the windows is the watcher thread's first window call, with which the
    // system sets up its windowing for the process (under Wine it loads the display driver,
    // megabytes of it, and reads registry keys). Waited for here, it lands before anything the
    // test counts.
    std::lock_guard<Lock> hold(lock_);
    while (!looked_) {
      lock_.Wait(changed_, INFINITE);
    }
  }

  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  ~Watcher() {
    {
      std::lock_guard<Lock> hold(lock_);
      stopping_ = true;
      stopDeadline_ = Clock::now() + kCloseOnStop;
    }
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }

  std::vector<BoxRecord> Boxes() const {
    std::lock_guard<Lock> hold(lock_);
    std::vector<BoxRecord> records;
    records.reserve(boxes_.size());
    for (const TrackedBox& box : boxes_) {
      records.push_back(box.record);
    }
    return records;
  }

  BoxRecord Box(std::size_t index) const {
    std::lock_guard<Lock> hold(lock_);
    return boxes_.at(index).record;
  }

  bool AnswerBox(std::size_t index, Answer answer) {
    std::lock_guard<Lock> hold(lock_);
    std::optional<Button> button = ButtonFor(answer);
    if (index >= boxes_.size() || !button) {
      return false;
    }
    BoxRecord& record = boxes_[index].record;
    if (record.outcome != Outcome::Open || record.pressed || !Has(record.buttons, *button)) {
      return false;
    }
    PressLocked(record, *button);
    return true;
  }

  template <typename Condition> bool WaitFor(Millis timeout, Condition condition) const {
    const Clock::time_point deadline = Clock::now() + timeout;
    std::lock_guard<Lock> hold(lock_);
    while (!condition(boxes_)) {
      const auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
      if (left <= 0) {
        return false;
      }
      lock_.Wait(changed_, static_cast<DWORD>(left));
    }
    return true;
  }

private:
  static DWORD WINAPI RunThread(LPVOID watcher) {
    static_cast<Watcher*>(watcher)->Run();
    return 0;
  }

  void Run() {
    // Its first wait would otherwise be for the reply to the first message it sends a box.
    OpenThisThreadsMessageQueue();
    do {
      Poll();
      Sleep(static_cast<DWORD>(kPollInterval.count()));
    } while (!Finished());
  }

  bool Finished() const {
    std::lock_guard<Lock> hold(lock_);
    return stopping_ && (NoneOpen(boxes_) || Clock::now() >= stopDeadline_);
  }

  void Poll() {
    std::vector<HWND> visible = VisibleBoxesOf(processId_);
    std::vector<HWND> fresh = NoteClosedAndFindNew(visible);
    std::vector<BoxRecord> read(fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
      ReadBox(fresh[i], read[i]);
    }
    std::lock_guard<Lock> hold(lock_);
    for (BoxRecord& record : read) {
      AddLocked(std::move(record));
    }
    PressOverdueLocked();
    looked_ = true;
    WakeAllConditionVariable(&changed_);
  }

  // Marks the open boxes that are no longer on screen as closed; returns the boxes on screen
  // that the robot has not seen yet.
  std::vector<HWND> NoteClosedAndFindNew(std::vector<HWND> visible) {
    std::lock_guard<Lock> hold(lock_);
    for (TrackedBox& box : boxes_) {
      BoxRecord& record = box.record;
      if (record.outcome != Outcome::Open) {
        continue;
      }
      auto onScreen = std::find(visible.begin(), visible.end(), record.window);
      if (onScreen != visible.end()) {
        visible.erase(onScreen);
      } else {
        record.closedAt = Elapsed();
        record.outcome = !record.pressed          ? Outcome::Vanished
                         : box.pressedAtTimeBound ? Outcome::TimedOut
                                                  : Outcome::Answered;
      }
    }
    return visible;
  }

  void AddLocked(BoxRecord record) {
    std::size_t index = boxes_.size();
    record.planned = index < script_.size() ? script_[index] : otherwise_;
    record.seenAt = Elapsed();
    std::optional<Button> button = ButtonFor(record.planned);
    if (button && Has(record.buttons, *button)) {
      PressLocked(record, *button);
    }
    boxes_.push_back({std::move(record)});
  }

  // While stopping, every box is overdue.
  void PressOverdueLocked() {
    Millis bound = stopping_ ? Millis{0} : timeBound_;
    for (TrackedBox& box : boxes_) {
      BoxRecord& record = box.record;
      if (record.outcome == Outcome::Open && !record.pressed &&
          Elapsed() - record.seenAt >= bound) {
        PressLocked(record, SafeButton(record.buttons));
        box.pressedAtTimeBound = true;
      }
    }
  }

  void PressLocked(BoxRecord& record, Button button) {
    Press(record.window, button);
    record.pressed = button;
  }

  Millis Elapsed() const { return std::chrono::duration_cast<Millis>(Clock::now() - start_); }

  const std::vector<Answer> script_;
  const Answer otherwise_;
  const Millis timeBound_;
  const DWORD processId_;
  const Clock::time_point start_;

  mutable Lock lock_;
  mutable CONDITION_VARIABLE changed_ = CONDITION_VARIABLE_INIT;
  std::vector<TrackedBox> boxes_;
  bool looked_ = false;
  bool stopping_ = false;
  Clock::time_point stopDeadline_;

  // Last, so that it starts after everything it uses.
  const HANDLE thread_;
};

BoxRobot::BoxRobot(std::vector<Answer> script, Answer otherwise, Millis timeBound)
    : BoxRobot(GetCurrentProcessId(), std::move(script), otherwise, timeBound) {}

BoxRobot::BoxRobot(DWORD processId, std::vector<Answer> script, Answer otherwise,
                   Millis timeBound)
    : watcher_(std::make_unique<Watcher>(std::move(script), otherwise, timeBound, processId)) {}

BoxRobot::~BoxRobot() = default;

std::vector<BoxRecord> BoxRobot::Boxes() const { return watcher_->Boxes(); }

BoxRecord BoxRobot::Box(std::size_t index) const { return watcher_->Box(index); }

bool BoxRobot::AnswerBox(std::size_t index, Answer answer) {
  return watcher_->AnswerBox(index, answer);
}

bool BoxRobot::WaitForBoxes(std::size_t count, Millis timeout) const {
  return watcher_->WaitFor(timeout, [count](const auto& boxes) { return boxes.size() >= count; });
}

bool BoxRobot::WaitUntilClosed(std::size_t index, Millis timeout) const {
  return watcher_->WaitFor(timeout, [index](const auto& boxes) {
    return index < boxes.size() && boxes[index].record.closedAt.has_value();
  });
}

bool BoxRobot::WaitUntilNoneOpen(Millis timeout) const {
  return watcher_->WaitFor(timeout, [](const auto& boxes) { return NoneOpen(boxes); });
}

} // namespace lumivar::boxrobot
