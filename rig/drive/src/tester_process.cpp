// Clicks and scroll-bar reports are posted, as the system posts a person's input: a message
// sent from another process is handled while the sender waits, which a real click never is,
// and Wine swallows a fault in a window procedure that handles a sent message. The driver
// then waits for what the message does: a call the library sees, a thumb that has moved, a box.
#include "tester_process.h"

#include "drive_problems.h"
#include "running_process.h"

namespace {

constexpr UINT kCrossProcessTimeoutMs = 2000;

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

DWORD ProcessOf(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

struct WindowSearch {
  DWORD process;
  std::string className;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<WindowSearch*>(context);
  if (ProcessOf(window) == search.process && IsWindowVisible(window) &&
      ClassOf(window) == search.className) {
    search.found.push_back(window);
  }
  return TRUE;
}

// Top-level windows of `process` of class `className` that are on screen.
std::vector<HWND> VisibleWindowsOf(DWORD process, const std::string& className) {
  WindowSearch search{process, className, {}};
  EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// WM_GETTEXT, since GetWindowText does not read a control of another process.
std::string SentText(HWND window) {
  char text[1024] = {};
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                      SMTO_ABORTIFHUNG, kCrossProcessTimeoutMs, &ignored);
  return text;
}

} // namespace

TesterProcess::TesterProcess(const std::string& folder, const std::string& currentFolder) {
  std::string command = "\"" + folder + "\\LumivarTester.exe\"";
  // Shown without taking the foreground: other windows and boxes on the same display may
  // need it. A driver that sends keys or the mouse brings the tester to the front itself.
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNOACTIVATE;
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      (currentFolder.empty() ? folder : currentFolder).c_str(), &startup,
                      &process_)) {
    drive::ReportProblem("the tester does not start: " + command + ": error " +
                         std::to_string(GetLastError()));
    return;
  }
  WaitForWindow();
}

TesterProcess::TesterProcess(DWORD id) : process_(RunningProcess(id, "tester")) {
  if (process_.hProcess != nullptr) {
    WaitForWindow();
  }
}

void TesterProcess::WaitForWindow() {
  WaitFor([&] {
    const std::vector<HWND> windows = VisibleWindowsOf(process_.dwProcessId, "LumivarDLL");
    window_ = windows.empty() ? nullptr : windows.front();
    return window_ != nullptr;
  });
  if (window_ == nullptr) {
    drive::ReportProblem("the tester's window did not open");
  }
}

TesterProcess::~TesterProcess() {
  if (process_.hProcess == nullptr) {
    return;
  }
  PostMessageA(window_, WM_CLOSE, 0, 0);
  const bool ended = WaitFor([&] {
    for (const ProcessBox& box : Boxes()) {
      PostMessageA(box.window, WM_COMMAND, IDOK, 0);
    }
    return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0;
  });
  if (!ended) {
    drive::ReportProblem("the tester did not end when its window was closed");
    TerminateProcess(process_.hProcess, 1);
  }
  DWORD exitCode = 0;
  GetExitCodeProcess(process_.hProcess, &exitCode);
  if (exitCode != 0) {
    drive::ReportProblem("the tester ended with a fault, exit code " + std::to_string(exitCode));
  }
  ReleaseProcess(process_);
}

HWND TesterProcess::Control(int tabOrder) const {
  HWND control = GetWindow(window_, GW_CHILD);
  for (int i = 0; i < tabOrder && control != nullptr; ++i) {
    control = GetWindow(control, GW_HWNDNEXT);
  }
  return control;
}

bool TesterProcess::Running() const {
  return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

void TesterProcess::WaitUntilEnded() const { WaitForSingleObject(process_.hProcess, INFINITE); }

void TesterProcess::Click(int tabOrder) { PostMessageA(Control(tabOrder), BM_CLICK, 0, 0); }

void TesterProcess::PostScroll(int index, int request, int position) {
  PostMessageA(window_, WM_VSCROLL, MAKEWPARAM(request, position),
               reinterpret_cast<LPARAM>(Control(tab::Slider(index))));
}

void TesterProcess::Drag(int index, int position) {
  const int from = Position(index);
  constexpr int kSteps = 4;
  for (int step = 1; step <= kSteps; ++step) {
    PostScroll(index, SB_THUMBTRACK, from + (position - from) * step / kSteps);
  }
  PostScroll(index, SB_THUMBPOSITION, position);
  PostScroll(index, SB_ENDSCROLL, 0);
  WaitForSliderAt(index, position, "dragged to");
}

void TesterProcess::Move(int index, int request, int expectedPosition) {
  PostScroll(index, request, 0);
  PostScroll(index, SB_ENDSCROLL, 0);
  WaitForSliderAt(index, expectedPosition, "expected");
}

void TesterProcess::WaitForSliderAt(int index, int position, const char* wanted) {
  if (!WaitFor([&] { return Position(index) == position; })) {
    drive::ReportProblem("slider " + std::to_string(index) + " stands at " +
                         std::to_string(Position(index)) + ", " + wanted + " " +
                         std::to_string(position));
  }
  WaitUntilPostedMessagesHandled();
}

// The thumb stands where it should once the report that puts it there is handled; the
// reports after it (the release, the end of scrolling) may still wait in the queue. The
// tester's thread takes posted messages in the order they were posted, so once a flip of the
// rate box's "modified" flag, posted after them, shows, they have all been handled. The
// tester never reads that flag.
void TesterProcess::WaitUntilPostedMessagesHandled() {
  const bool flipped = !RateBoxModified();
  PostMessageA(Control(tab::kRate), EM_SETMODIFY, flipped ? TRUE : FALSE, 0);
  if (!WaitFor([&] { return RateBoxModified() == flipped; })) {
    drive::ReportProblem("the tester did not get through the messages posted to it");
  }
}

bool TesterProcess::RateBoxModified() const {
  DWORD_PTR modified = 0;
  SendMessageTimeoutA(Control(tab::kRate), EM_GETMODIFY, 0, 0, SMTO_ABORTIFHUNG,
                      kCrossProcessTimeoutMs, &modified);
  return modified != 0;
}

int TesterProcess::Position(int index) const {
  return GetScrollPos(Control(tab::Slider(index)), SB_CTL);
}

void TesterProcess::SetText(int tabOrder, const std::string& text) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(Control(tabOrder), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                      SMTO_ABORTIFHUNG, kCrossProcessTimeoutMs, &ignored);
}

std::string TesterProcess::Text(int tabOrder) const { return SentText(Control(tabOrder)); }

bool TesterProcess::Enabled(int tabOrder) const { return IsWindowEnabled(Control(tabOrder)) != 0; }

std::vector<ProcessBox> TesterProcess::Boxes() const {
  std::vector<ProcessBox> boxes;
  for (HWND window : VisibleWindowsOf(process_.dwProcessId, "#32770")) {
    char title[256] = {};
    GetWindowTextA(window, title, sizeof title);
    boxes.push_back({window, title, SentText(GetDlgItem(window, 0xFFFF))});
  }
  return boxes;
}

std::optional<ProcessBox> TesterProcess::WaitForBox(std::chrono::milliseconds timeout) const {
  std::optional<ProcessBox> box;
  WaitFor(
      [&] {
        const std::vector<ProcessBox> boxes = Boxes();
        if (!boxes.empty()) {
          box = boxes.front();
        }
        return box.has_value();
      },
      timeout);
  return box;
}

bool TesterProcess::AnswerOk(const ProcessBox& box) const {
  PostMessageA(box.window, WM_COMMAND, IDOK, 0);
  return WaitFor([&] { return IsWindow(box.window) == 0; });
}
