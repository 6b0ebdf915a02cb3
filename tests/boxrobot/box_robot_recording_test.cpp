// What the robot records about a real box: where it was shown, its exact text, its buttons,
// default button, icon and owner.
#include "box_robot.h"
#include "show_box.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace lumivar::boxrobot {
namespace {

// Shows real boxes with MessageBoxA while a BoxRobot, built with a list of answers, presses their
// buttons, then compares the robot's records with what the calls returned. The robot must exist
// before a box is shown on the test's own thread, since that call returns only once the box is
// closed. Each such test waits on the robot before it reads a record by index, and indexes follow
// the order of showing. The last test shows no box: it fills a record by hand and checks its
// printed form.
constexpr char kTitle[] = "Lumivar";

struct ThreadCase {
  const char* name;
  bool onNewThread;
  // The case prints as its name, which CTest then uses in the test's name.
  friend void PrintTo(const ThreadCase& row, std::ostream* out) { *out << row.name; }
};

class BoxRobotThreads : public testing::TestWithParam<ThreadCase> {};

// The robot's thread answers while the showing thread is blocked inside MessageBoxA.
TEST_P(BoxRobotThreads, RecordsAndAnswersTheBox) {
  // Stays without a result in the TestThread row, where get() on it would be invalid; hence the
  // same condition is tested twice below.
  std::future<ShownBox> later;
  BoxRobot robot({Answer::Ok});
  if (GetParam().onNewThread) {
    later = ShowBoxOnNewThread("hello", kTitle, MB_OK);
  }
  ShownBox shown = GetParam().onNewThread ? later.get() : ShowBoxHere("hello", kTitle, MB_OK);

  // MessageBoxA may return before the robot has noted the close, so its return alone is not
  // enough. The assertion is fatal because closedAt is dereferenced below.
  ASSERT_TRUE(robot.WaitUntilClosed(0)) << Describe(robot.Boxes());
  BoxRecord box = robot.Box(0);
  EXPECT_EQ(shown.result, IDOK);
  EXPECT_EQ(box.threadId, shown.threadId);
  EXPECT_EQ(box.pressed, Button::Ok);
  EXPECT_EQ(box.outcome, Outcome::Answered);
  EXPECT_LE(box.seenAt, *box.closedAt);
  EXPECT_EQ(robot.Boxes().size(), 1u) << Describe(robot.Boxes());
}

INSTANTIATE_TEST_SUITE_P(Boxes, BoxRobotThreads,
                         testing::Values(ThreadCase{"TestThread", false},
                                         ThreadCase{"NewThread", true}));

// The text mixes \r\n, \n\r and \r\r\n, so normalising any line end would fail the comparison. It
// is 38 + 300 + 5 = 343 characters long, and a read cut short would lose the closing "end".
TEST(BoxRobotRecording, KeepsTitleAndTextExactly) {
  // Longer than the robot's first read buffer, too.
  const std::string text =
      "First line\r\nSecond line\n\rThird\tline\r\r\n" + std::string(300, 'x') + "\r\nend";
  BoxRobot robot({Answer::Ok});
  ShowBoxHere(text, "A title: with punctuation!", MB_OK);

  ASSERT_TRUE(robot.WaitForBoxes(1));
  EXPECT_EQ(robot.Box(0).text, text);
  EXPECT_EQ(robot.Box(0).title, "A title: with punctuation!");
}

struct KindCase {
  const char* name;
  UINT type;
  // Compared as a whole vector, so the order of the buttons counts too.
  std::vector<Button> buttons;
  Button defaultButton;
  bool hasIcon;
  // Has to name one of the row's own buttons, and `result` the ID that MessageBoxA returns for it.
  Answer answer;
  int result;
  friend void PrintTo(const KindCase& row, std::ostream* out) { *out << row.name; }
};

class BoxRobotKinds : public testing::TestWithParam<KindCase> {};

TEST_P(BoxRobotKinds, RecordsButtonsDefaultAndIcon) {
  const KindCase& kind = GetParam();
  BoxRobot robot({kind.answer});
  ShownBox shown = ShowBoxHere("text", kTitle, kind.type);

  ASSERT_TRUE(robot.WaitForBoxes(1));
  BoxRecord box = robot.Box(0);
  EXPECT_EQ(box.buttons, kind.buttons) << box;
  EXPECT_EQ(box.defaultButton, kind.defaultButton) << box;
  EXPECT_EQ(box.hasIcon, kind.hasIcon) << box;
  EXPECT_EQ(shown.result, kind.result) << box;
}

using B = Button;
// OkCancelSecondDefault separates the default from the answer: Cancel is the default, yet Ok is
// pressed, so IDOK shows that the robot did not just take the default.
INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxRobotKinds,
    testing::Values(
        KindCase{"Ok", MB_OK, {B::Ok}, B::Ok, false, Answer::Ok, IDOK},
        KindCase{
            "OkCancel", MB_OKCANCEL, {B::Ok, B::Cancel}, B::Ok, false, Answer::Cancel, IDCANCEL},
        KindCase{"OkCancelSecondDefault",
                 MB_OKCANCEL | MB_DEFBUTTON2,
                 {B::Ok, B::Cancel},
                 B::Cancel,
                 false,
                 Answer::Ok,
                 IDOK},
        KindCase{"YesNo", MB_YESNO, {B::Yes, B::No}, B::Yes, false, Answer::Yes, IDYES},
        KindCase{"YesNoSecondDefault",
                 MB_YESNO | MB_DEFBUTTON2,
                 {B::Yes, B::No},
                 B::No,
                 false,
                 Answer::No,
                 IDNO},
        KindCase{
            "OkInformation", MB_OK | MB_ICONINFORMATION, {B::Ok}, B::Ok, true, Answer::Ok, IDOK},
        KindCase{"YesNoWarning",
                 MB_YESNO | MB_ICONWARNING,
                 {B::Yes, B::No},
                 B::Yes,
                 true,
                 Answer::No,
                 IDNO}));

// A visible top-level window of the calling thread, to own a box.
class OwnerWindow {
public:
  OwnerWindow()
      : window_(CreateWindowA("STATIC", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr)) {}
  // Windows lets only the creating thread destroy a window, so the object must end on the thread
  // that made it.
  ~OwnerWindow() { DestroyWindow(window_); }
  // A copy would destroy the same window twice.
  OwnerWindow(const OwnerWindow&) = delete;
  OwnerWindow& operator=(const OwnerWindow&) = delete;
  HWND Handle() const { return window_; }

private:
  HWND window_;
};

TEST(BoxRobotRecording, RecordsTheOwnerWindowOrNone) {
  OwnerWindow owner;
  ASSERT_NE(owner.Handle(), nullptr);
  // One answer for each of the two boxes below.
  BoxRobot robot({Answer::Ok, Answer::Ok});
  ShowBoxHere("owned", kTitle, MB_OK, owner.Handle());
  ShowBoxHere("not owned", kTitle, MB_OK);

  ASSERT_TRUE(robot.WaitForBoxes(2)) << Describe(robot.Boxes());
  EXPECT_EQ(robot.Box(0).owner, owner.Handle()) << robot.Box(0);
  EXPECT_EQ(robot.Box(1).owner, nullptr) << robot.Box(1);
}

TEST(BoxRobotDescribe, ShowsLineBreaksEscaped) {
  BoxRecord box;
  box.title = "T";
  box.text = "one\r\ntwo\x01";
  box.buttons = {Button::Yes, Button::No};

  std::string description = Describe({box});

  // In the raw string the backslashes are plain characters: the carriage return must print as the
  // two characters \r, and the byte 1 as \x01.
  EXPECT_NE(description.find(R"("one\r\ntwo\x01" [Yes No])"), std::string::npos) << description;
  EXPECT_EQ(description.find('\r'), std::string::npos) << description;
}

} // namespace
} // namespace lumivar::boxrobot
