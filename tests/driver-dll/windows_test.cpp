// How the library's boxes sit among the host's windows. The foreground window is the whole
// display's, so these tests run with the display to themselves.
#include <atomic>
#include <thread>

#include "dll_fixture.h"

namespace {

using ::testing::ElementsAre;
using lumivar::boxrobot::Button;

using DllWindowsTest = DllTest;

// A host window thread calling a setter: its box is owned by the foreground window, and the
// thread's other window is disabled while the box is up and enabled again afterwards.
TEST_F(DllWindowsTest, ABoxIsOwnedByTheForegroundWindowAndDisablesTheOthers) {
  Script({Answer::Leave});
  HWND main = nullptr;
  HWND other = nullptr;
  std::atomic<bool> ready{false};
  std::atomic<bool> checked{false};
  std::thread host([&] {
    main = CreateWindowA("STATIC", "host main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                         nullptr, nullptr, nullptr, nullptr);
    other = CreateWindowA("STATIC", "host other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 0, 200,
                          100, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(main);
    ready = true;
    dll.SetDmxRate(40);
    while (!checked) {
      Sleep(5);
    }
    DestroyWindow(other);
    DestroyWindow(main);
  });
  ASSERT_TRUE(robot->WaitForBoxes(1));
  ASSERT_TRUE(ready);
  const lumivar::boxrobot::BoxRecord box = robot->Box(0);
  EXPECT_EQ(box.owner, main);
  EXPECT_THAT(box.buttons, ElementsAre(Button::Ok));
  EXPECT_FALSE(box.hasIcon);
  EXPECT_FALSE(IsWindowEnabled(other)) << "the thread's other window waits for the box";
  EXPECT_TRUE(robot->AnswerBox(0, Answer::Ok));
  ASSERT_TRUE(robot->WaitUntilClosed(0));
  EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(other) != FALSE; }));
  checked = true;
  host.join();
}

} // namespace
