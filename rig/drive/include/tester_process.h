// The real LumivarTester.exe in a process of its own, driven from another program as a person
// would drive it, through window messages: messages are posted, as clicks are, and the driver
// waits for their effect (see tester_process.cpp for why). What goes wrong on the way is told
// through drive_problems.h.
#ifndef LUMIVAR_RIG_DRIVE_TESTER_PROCESS_H
#define LUMIVAR_RIG_DRIVE_TESTER_PROCESS_H

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "waiting.h"

// The controls by their tab order, which is also the order the tester creates them in.
namespace tab {
constexpr int kLumivar = 0;
constexpr int kCloseDmx = 1;
constexpr int kSetDmxRate = 2;
constexpr int kRate = 3;
constexpr int kSetStartCode = 4;
constexpr int kStartCode = 5;
constexpr int kUpdateOnce = 6;
constexpr int kEnableAutoSend = 20;
constexpr int kDisableAutoSend = 21;
constexpr int kControlCount = 22;
// DmxSlider 1 to 12 follow "Update Once", slider 0 follows them.
constexpr int Slider(int index) { return index == 0 ? 19 : 6 + index; }
} // namespace tab

// A message box of the tester's process, its own or the library's.
struct ProcessBox {
  HWND window = nullptr;
  std::string title;
  std::string text;
};

class TesterProcess {
public:
  // Starts the tester in `folder` with `currentFolder` as its current folder (by default its
  // own) and waits for its window; a problem at once if there is none.
  explicit TesterProcess(const std::string& folder, const std::string& currentFolder = "");
  // Takes over the tester that another program started, running as process `id`, and waits
  // for its window; a problem at once if there is none.
  explicit TesterProcess(DWORD id);
  // Closes the window, answering any box with OK on the way out, and waits for the program
  // to end; ends it if it does not.
  ~TesterProcess();
  TesterProcess(const TesterProcess&) = delete;
  TesterProcess& operator=(const TesterProcess&) = delete;

  DWORD Id() const { return process_.dwProcessId; }
  HWND Window() const { return window_; }
  HWND Control(int tabOrder) const;
  bool Running() const;
  // Until the program ends, as when a person closes its window.
  void WaitUntilEnded() const;

  void Click(int tabOrder);
  // A thumb drag of slider `index` from where it stands to `position`, as the scroll bar
  // reports one: tracked moves, then the release. Waits until the thumb is there and the
  // tester has handled the release.
  void Drag(int index, int position);
  // One move by an arrow, the trough or a key (SB_LINEUP, SB_PAGEDOWN, SB_TOP, ...), with the
  // end of scrolling after it. Waits until the thumb has moved to `expectedPosition` and the
  // tester has handled the end of scrolling.
  void Move(int index, int request, int expectedPosition);
  int Position(int index) const;
  void SetText(int tabOrder, const std::string& text);
  std::string Text(int tabOrder) const;
  bool Enabled(int tabOrder) const;

  // The visible message boxes of the process right now.
  std::vector<ProcessBox> Boxes() const;
  std::optional<ProcessBox>
  WaitForBox(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Presses OK and waits until the box has gone.
  bool AnswerOk(const ProcessBox& box) const;

private:
  void WaitForWindow();
  void PostScroll(int index, int request, int position);
  // Waits for slider `index` to stand at `position` (else reports where it stands, and the
  // position as `wanted`: "dragged to", "expected"), then for the messages posted after.
  void WaitForSliderAt(int index, int position, const char* wanted);
  void WaitUntilPostedMessagesHandled();
  bool RateBoxModified() const;

  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
};

#endif
