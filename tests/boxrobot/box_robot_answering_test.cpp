// How the robot ends boxes: from its script, later on the test's word, at its time bound or
// at its own end; and how it records a box that someone else ended.
#include "box_robot.h"
#include "show_box.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumivar::boxrobot {
namespace {

using namespace std::chrono_literals;

constexpr char kTitle[] = "Lumivar";
constexpr Millis kShortTimeBound{300};
// Long enough for the robot (polling every few ms) to see the box before it ends itself.
constexpr UINT kSelfEndingAfterMillis = 300;

// ShowBoxHere returns only when its box has ended, so the boxes open one after another and each
// meets the next answer of the script.
TEST(BoxRobotAnswering, AnswersBoxesInScriptOrder) {
  BoxRobot robot({Answer::Yes, Answer::No, Answer::Ok});
  int first = ShowBoxHere("first", kTitle, MB_YESNO).result;
  int second = ShowBoxHere("second", kTitle, MB_YESNO).result;
  int third = ShowBoxHere("third", kTitle, MB_OK).result;

  EXPECT_EQ(first, IDYES);
  EXPECT_EQ(second, IDNO);
  EXPECT_EQ(third, IDOK);
  // A returned call shows that the box is gone, not that the robot has recorded it, so the records
  // are read after this wait.
  ASSERT_TRUE(robot.WaitUntilNoneOpen());
  std::vector<BoxRecord> boxes = robot.Boxes();
  ASSERT_EQ(boxes.size(), 3u) << Describe(boxes);
  EXPECT_EQ(boxes[0].text, "first");
  EXPECT_EQ(boxes[0].pressed, Button::Yes) << Describe(boxes);
  EXPECT_EQ(boxes[1].pressed, Button::No) << Describe(boxes);
  EXPECT_EQ(boxes[2].pressed, Button::Ok) << Describe(boxes);
  for (const BoxRecord& box : boxes) {
    EXPECT_EQ(box.outcome, Outcome::Answered) << box;
  }
}

TEST(BoxRobotAnswering, LeavesABoxOpenUntilTheTestAnswers) {
  // Declared before the robot and so destroyed after it. If an ASSERT leaves the test early, the
  // robot's end answers the open box before the future goes away.
  std::future<ShownBox> shown;
  BoxRobot robot({Answer::Leave});
  shown = ShowBoxOnNewThread("wait for me", kTitle, MB_YESNO);
  ASSERT_TRUE(robot.WaitForBoxes(1));

  EXPECT_FALSE(robot.WaitUntilClosed(0, 200ms)) << robot.Box(0);
  // The refused answers must leave the box untouched; the IDYES below shows that only the accepted
  // one pressed a button.
  EXPECT_FALSE(robot.AnswerBox(0, Answer::Ok)) << "the box has no Ok button";
  EXPECT_FALSE(robot.AnswerBox(0, Answer::Leave));
  EXPECT_TRUE(robot.AnswerBox(0, Answer::Yes));
  EXPECT_FALSE(robot.AnswerBox(0, Answer::No)) << "the box is answered already";

  EXPECT_EQ(shown.get().result, IDYES);
  ASSERT_TRUE(robot.WaitUntilClosed(0));
  EXPECT_EQ(robot.Box(0).pressed, Button::Yes);
  EXPECT_EQ(robot.Box(0).outcome, Outcome::Answered);
}

// Enumeration callback: TRUE moves on to the next window, FALSE stops. "#32770" is the system's
// window class for dialogs, which message boxes use.
BOOL CALLBACK EndIfVisibleBox(HWND window, LPARAM timer) {
  char name[16] = {};
  GetClassNameA(window, name, sizeof name);
  if (std::string(name) != "#32770" || !IsWindowVisible(window)) {
    return TRUE;
  }
  // A thread timer repeats, so it is stopped only once a box is found; a tick that comes too early
  // leaves it running for another try.
  KillTimer(nullptr, static_cast<UINT_PTR>(timer));
  EndDialog(window, IDOK);
  return FALSE;
}

// A box's own thread ends it from a thread timer (which its modal loop runs), as a box that
// closes itself would.
VOID CALLBACK EndThisThreadsBox(HWND, UINT, UINT_PTR timer, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), EndIfVisibleBox, static_cast<LPARAM>(timer));
}

struct VanishCase {
  const char* name;
  bool endedByItsOwnThread;
  // The case prints as its name, which CTest then uses in the test's name.
  friend void PrintTo(const VanishCase& row, std::ostream* out) { *out << row.name; }
};

// Both cases end the box without the robot: one by a message from the test's thread, the other by
// a timer on the box's own thread.
class BoxRobotVanishing : public testing::TestWithParam<VanishCase> {};

TEST_P(BoxRobotVanishing, RecordsABoxEndedBySomeoneElse) {
  std::future<ShownBox> shown;
  BoxRobot robot({Answer::Leave});
  const bool selfEnding = GetParam().endedByItsOwnThread;
  shown = std::async(std::launch::async, [selfEnding] {
    if (selfEnding) {
      // Must run on the thread that shows the box, as the ticks go to the queue of the thread that
      // set the timer. With no window the system chooses the id, which reaches the callback as
      // `timer`.
      SetTimer(nullptr, 0, kSelfEndingAfterMillis, EndThisThreadsBox);
    }
    return ShowBoxHere("going away", kTitle, MB_YESNO);
  });
  // The robot has to see the box before it goes, or there would be no record to check.
  ASSERT_TRUE(robot.WaitForBoxes(1));
  if (!selfEnding) {
    // A Yes/No box has no OK button, so the IDOK result below cannot come from a button the robot
    // pressed.
    PostMessageA(robot.Box(0).window, WM_COMMAND, IDOK, 0);
  }

  EXPECT_EQ(shown.get().result, IDOK);
  ASSERT_TRUE(robot.WaitUntilClosed(0));
  BoxRecord box = robot.Box(0);
  EXPECT_EQ(box.outcome, Outcome::Vanished) << box;
  EXPECT_EQ(box.pressed, std::nullopt) << box;
}

INSTANTIATE_TEST_SUITE_P(Boxes, BoxRobotVanishing,
                         testing::Values(VanishCase{"PostedByAnotherThread", false},
                                         VanishCase{"EndedByItsOwnThread", true}));

struct TimeBoundCase {
  const char* name;
  std::vector<Answer> script;
  UINT type;
  Button safeButton;
  int result;
  friend void PrintTo(const TimeBoundCase& row, std::ostream* out) { *out << row.name; }
};

class BoxRobotTimeBound : public testing::TestWithParam<TimeBoundCase> {};

// No row's script holds an answer that its box can take, so ShowBoxHere blocks this thread until
// the time bound makes the robot press.
TEST_P(BoxRobotTimeBound, PressesTheSafeButtonOfABoxLeftOpen) {
  const TimeBoundCase& bound = GetParam();
  BoxRobot robot(bound.script, Answer::Leave, kShortTimeBound);
  ShownBox shown = ShowBoxHere("nobody answers", kTitle, bound.type);

  EXPECT_EQ(shown.result, bound.result);
  ASSERT_TRUE(robot.WaitUntilClosed(0));
  BoxRecord box = robot.Box(0);
  EXPECT_EQ(box.outcome, Outcome::TimedOut) << box;
  EXPECT_EQ(box.pressed, bound.safeButton) << box;
  // Only a lower limit is checked, so a slow machine cannot fail the test. `closedAt` is read
  // after WaitUntilClosed has succeeded.
  EXPECT_GE(*box.closedAt - box.seenAt, kShortTimeBound) << box;
}

// The safe button is No for Yes/No, Cancel for OK/Cancel, and Ok where it is the only one. The
// last row shows that a scripted button the box lacks counts as no answer.
INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxRobotTimeBound,
    testing::Values(
        TimeBoundCase{"YesNoUnscripted", {}, MB_YESNO, Button::No, IDNO},
        TimeBoundCase{"OkCancelUnscripted", {}, MB_OKCANCEL, Button::Cancel, IDCANCEL},
        TimeBoundCase{"OkUnscripted", {}, MB_OK, Button::Ok, IDOK},
        TimeBoundCase{"YesNoScriptedLeave", {Answer::Leave}, MB_YESNO, Button::No, IDNO},
        TimeBoundCase{"YesNoScriptedAButtonItLacks", {Answer::Ok}, MB_YESNO, Button::No, IDNO}));

TEST(BoxRobotTimeBound, RobotsEndAnswersTheBoxesStillOpen) {
  std::future<ShownBox> shown;
  {
    // The inner scope ends the robot while `shown` lives on, so the result can be checked
    // afterwards.
    BoxRobot robot;
    shown = ShowBoxOnNewThread("left open", kTitle, MB_YESNO);
    ASSERT_TRUE(robot.WaitForBoxes(1));
  }
  // A bounded wait ahead of get(), which would otherwise wait without limit for a box still open.
  ASSERT_EQ(shown.wait_for(kDefaultWait), std::future_status::ready);
  EXPECT_EQ(shown.get().result, IDNO);
}

// Tries each wait first with no box at all, then with one box left open. With no box,
// WaitUntilNoneOpen succeeds at once while the other two run out.
TEST(BoxRobotWaits, GiveUpAtTheirTimeout) {
  std::future<ShownBox> shown;
  BoxRobot robot({Answer::Leave});
  EXPECT_FALSE(robot.WaitForBoxes(1, 50ms));
  EXPECT_FALSE(robot.WaitUntilClosed(0, 50ms));
  EXPECT_TRUE(robot.WaitUntilNoneOpen(50ms));
  // An index without a recorded box throws instead of giving an empty record.
  EXPECT_THROW(robot.Box(0), std::out_of_range);

  shown = ShowBoxOnNewThread("open", kTitle, MB_OK);
  ASSERT_TRUE(robot.WaitForBoxes(1));
  EXPECT_FALSE(robot.WaitForBoxes(2, 50ms));
  EXPECT_FALSE(robot.WaitUntilClosed(0, 50ms));
  EXPECT_FALSE(robot.WaitUntilNoneOpen(50ms));

  ASSERT_TRUE(robot.AnswerBox(0, Answer::Ok));
  EXPECT_TRUE(robot.WaitUntilNoneOpen());
}

} // namespace
} // namespace lumivar::boxrobot
