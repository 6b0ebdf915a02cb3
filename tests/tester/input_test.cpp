// The tester driven by real keyboard and mouse input on the virtual display, and its picture
// at start. These tests run alone (RUN_SERIAL): input goes to whatever window is in front or
// under the pointer, and no other test's window may cover the tester.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "call_record.h"
#include "test_folders.h"
#include "tester_process.h"
#include "window_picture.h"

namespace {

HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
  return info.hwndFocus;
}

void SendKeys(std::initializer_list<std::pair<WORD, bool>> keys) { // key, down
  std::vector<INPUT> inputs;
  for (const auto& [key, down] : keys) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void SendMouse(POINT at, DWORD button) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = at.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = at.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | button;
  SendInput(1, &input, sizeof input);
  std::this_thread::sleep_for(std::chrono::milliseconds(20)); // as a hand moves, not at once
}

class TesterInputTest : public ::testing::Test {
protected:
  void BringToFront() {
    SetForegroundWindow(tester.Window());
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == tester.Window(); }));
  }
  // The tab order of the control that has the focus; -1 for none of them.
  int FocusedTabOrder() const {
    const HWND focus = FocusOf(tester.Window());
    for (int tabOrder = 0; tabOrder < tab::kControlCount; ++tabOrder) {
      if (tester.Control(tabOrder) == focus) {
        return tabOrder;
      }
    }
    return -1;
  }
  bool WaitForFocusOn(int tabOrder) const {
    return WaitFor([&] { return FocusedTabOrder() == tabOrder; }, std::chrono::seconds(5));
  }

  // Presses the thumb of a slider at position 255, moves it past the top and lets go. At 255
  // the thumb stands at the bottom, right above the lower arrow. (The scroll bar's own account
  // of its parts, GetScrollBarInfo, does not cross processes under Wine.)
  void DragToTheTopWithTheMouse(int index) {
    RECT bar;
    GetWindowRect(tester.Control(tab::Slider(index)), &bar);
    POINT at{(bar.left + bar.right) / 2,
             bar.bottom - GetSystemMetrics(SM_CYVSCROLL) - GetSystemMetrics(SM_CYVTHUMB) / 2};
    SendMouse(at, 0);
    SendMouse(at, MOUSEEVENTF_LEFTDOWN);
    for (; at.y > bar.top - 10; at.y -= 10) {
      SendMouse(at, 0);
    }
    SendMouse(at, MOUSEEVENTF_LEFTUP);
  }

  CallRecord record;
  TesterProcess tester{TestFolder("recording")};
};

TEST_F(TesterInputTest, TabAndShiftTabFollowTheTabOrder) {
  BringToFront();
  ASSERT_TRUE(WaitForFocusOn(0)) << "the first control has the focus at start";
  for (int step = 1; step <= tab::kControlCount; ++step) {
    SendKeys({{VK_TAB, true}, {VK_TAB, false}});
    ASSERT_TRUE(WaitForFocusOn(step % tab::kControlCount))
        << "Tab number " << step << " went to tab order " << FocusedTabOrder();
  }
  for (int expected : {21, 20, 19}) {
    SendKeys({{VK_SHIFT, true}, {VK_TAB, true}, {VK_TAB, false}, {VK_SHIFT, false}});
    ASSERT_TRUE(WaitForFocusOn(expected)) << "Shift+Tab went to " << FocusedTabOrder();
  }
}

// A real drag with the mouse: the scroll bar reports the thumb's moves and the tester follows
// them. Slider 12 shows that the reports write the level: the send step does not read it.
TEST_F(TesterInputTest, MouseDragsToTheTopGiveFullAtTheNextUpdate) {
  BringToFront();
  for (int index : {0, 12}) {
    DragToTheTopWithTheMouse(index);
    ASSERT_TRUE(WaitFor([&] { return tester.Position(index) == 0; }))
        << "the thumb of slider " << index << " stands at " << tester.Position(index);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(record.Calls().empty()) << "a drag sends nothing";

  tester.Click(tab::kUpdateOnce);
  ASSERT_TRUE(record.WaitForCalls(1));
  const recorded::Call call = record.Calls().front();
  EXPECT_EQ(call.called, recorded::Export::UpdateDmx);
  std::vector<std::uint8_t> expected(recorded::kFrameBytes, 0);
  expected[0] = 255;
  expected[12] = 255;
  EXPECT_EQ(std::vector<std::uint8_t>(call.frame, call.frame + recorded::kFrameBytes), expected);
}

// The window as it looks at start, frame and caption included, kept as
// screenshots/tester.png in the Windows build folder.
TEST_F(TesterInputTest, ScreenshotAtStart) {
  const Picture picture = PictureOf(tester.Window());

  // A point of the client area's background, right of the sliders: the picture is the tester.
  RECT frame;
  GetWindowRect(tester.Window(), &frame);
  POINT background{470, 100};
  MapWindowPoints(tester.Window(), nullptr, &background, 1);
  EXPECT_EQ(picture.At(background.x - frame.left, background.y - frame.top),
            GetSysColor(COLOR_BTNFACE));

  const std::string folder = ProgramFolder() + "\\..\\..\\screenshots";
  CreateDirectoryA(folder.c_str(), nullptr);
  EXPECT_TRUE(SavePicture(picture, folder + "\\tester.png"));
}

} // namespace
