// The box robot, for the Windows tests: a watcher thread that finds every message box the
// test process (or a process it names) shows, records what it shows, and answers it from the test's script. No box
// stays open longer than a time bound, so a test that forgets a box, or a library that shows
// one too many, fails with a record of it instead of hanging.
//
// Boxes are numbered 0, 1, 2, ... in the order the robot first sees them visible. Every member
// function may be called from any thread, including while another thread is inside
// MessageBoxA; none of them waits longer than its timeout.
#ifndef LUMIVAR_BOX_ROBOT_H
#define LUMIVAR_BOX_ROBOT_H

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <iosfwd>
#include <string>
#include <vector>

namespace lumivar::boxrobot {

enum class Button { Ok, Cancel, Yes, No };

// Under Wine a thread holds a handle to its message queue (a handle whose type has no name)
// from its first wait for a message on. A thread that shows a box answered before the thread
// ever waited, or that sends a box a message whose reply is already there, has none yet, so
// whether it holds one depends on timing. This opens it now, with a wait that returns at
// once, for a thread whose handles a test counts.
void OpenThisThreadsMessageQueue();

// What the robot does with a box: press a button, or leave it open until the test calls
// AnswerBox (or the time bound answers it).
enum class Answer { Ok, Cancel, Yes, No, Leave };

enum class Outcome {
  Open,     // still on screen
  Answered, // closed after the robot pressed the script's (or AnswerBox's) button
  TimedOut, // closed after the robot pressed the safe button at the time bound
  Vanished, // closed without the robot pressing anything
};

using Millis = std::chrono::milliseconds;

struct BoxRecord {
  HWND window = nullptr;
  std::string title;
  std::string text;            // exactly as shown, "\r" and "\n" included
  std::vector<Button> buttons; // in the order Ok, Cancel, Yes, No
  std::optional<Button> defaultButton;
  bool hasIcon = false;
  HWND owner = nullptr;
  DWORD threadId = 0;             // the thread that shows the box
  Answer planned = Answer::Leave; // what the script asked for this box
  Millis seenAt{0};               // since the robot started, on the steady clock
  std::optional<Button> pressed;  // by the robot, for the script or at the time bound
  Outcome outcome = Outcome::Open;
  std::optional<Millis> closedAt; // since the robot started
};

constexpr Millis kDefaultTimeBound{10000};
// Longer than the default time bound, so waiting for a box the robot will answer at the bound
// succeeds.
constexpr Millis kDefaultWait{15000};

class BoxRobot {
public:
  // Starts watching, and returns once the robot has had its first look. The first boxes get
  // the script's answers in order; every box after them gets `otherwise`. A box left open
  // (Answer::Leave, or a scripted button the box lacks) is answered with the safe button once
  // it has been open for `timeBound`: No, else Cancel, else Ok, so that the bound never agrees
  // to anything.
  explicit BoxRobot(std::vector<Answer> script = {}, Answer otherwise = Answer::Leave,
                    Millis timeBound = kDefaultTimeBound);
  // The same for the boxes of another process, such as a program the test has started.
  BoxRobot(DWORD processId, std::vector<Answer> script, Answer otherwise = Answer::Leave,
           Millis timeBound = kDefaultTimeBound);
  // Stops watching, answering every box still open with the safe button and waiting up to 2 s
  // for them to close, so that the next test starts with none on screen.
  ~BoxRobot();
  BoxRobot(const BoxRobot&) = delete;
  BoxRobot& operator=(const BoxRobot&) = delete;

  std::vector<BoxRecord> Boxes() const;
  // Box `index`; throws std::out_of_range if the robot has not seen that many boxes (see
  // WaitForBoxes).
  BoxRecord Box(std::size_t index) const;

  // Presses a button of an open box the robot has not answered yet. False if there is no such
  // box, or it lacks the button, or the answer is Leave.
  bool AnswerBox(std::size_t index, Answer answer);

  // Each returns false if its condition does not hold within the timeout. A box counts as
  // closed once it is off screen; MessageBoxA may return a moment later.
  bool WaitForBoxes(std::size_t count, Millis timeout = kDefaultWait) const;
  bool WaitUntilClosed(std::size_t index, Millis timeout = kDefaultWait) const;
  bool WaitUntilNoneOpen(Millis timeout = kDefaultWait) const;

private:
  class Watcher;
  std::unique_ptr<Watcher> watcher_;
};

// For GoogleTest failure messages: `<< Describe(robot.Boxes())` lists every box, one a line.
std::string Describe(const std::vector<BoxRecord>& boxes);
std::ostream& operator<<(std::ostream& out, const BoxRecord& box);
std::ostream& operator<<(std::ostream& out, Button button);
std::ostream& operator<<(std::ostream& out, Answer answer);
std::ostream& operator<<(std::ostream& out, Outcome outcome);

} // namespace lumivar::boxrobot

#endif
