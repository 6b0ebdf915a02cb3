/*
 * Starts the monitor or takes over a running one, then reads and drives it from outside through
 * window messages. The constructors fill `process_`, and WaitForWindow then polls until `window_`
 * is set; the later calls work through these two handles. Text is read by sends with a time limit,
 * while clicks are posted, so a caller has to wait for their effect, as FollowChannel does. The
 * destructor closes the window and ends the program by force if it stays.
 */
#include "monitor_process.h"

#include "drive_problems.h"
#include "monitor_ids.h"
#include "running_process.h"
#include "slot_grid_layout.h"
#include "wide_text.h"

using lumivar::monitor::Readout;

namespace {

constexpr UINT kCrossProcessTimeoutMs = 2000;

struct Search {
  DWORD process;
  HWND found;
};

BOOL CALLBACK FindMonitorWindow(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<Search*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  // The class alone would also match a second monitor running at the same time; the process id
  // tells them apart. A window not yet visible is passed over, so the caller's polling goes on
  // until it is shown.
  if (owner == search.process && IsWindowVisible(window) &&
      std::wstring(name) == lumivar::monitor::kMonitorWindowClass) {
    search.found = window;
    return FALSE;
  }
  return TRUE;
}

// The monitor's main window, once it is on screen.
HWND MonitorWindowOf(DWORD process) {
  Search search{process, nullptr};
  EnumWindows(&FindMonitorWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

} // namespace

MonitorProcess::MonitorProcess(const std::string& arguments)
    : MonitorProcess(arguments, ProgramFolder() + "\\LumivarMonitor.exe") {}

MonitorProcess::MonitorProcess(const std::string& arguments, const std::string& program) {
  // CreateProcessA gets no separate program name and takes it from this line, so the quotes keep a
  // path with spaces in one piece.
  std::string command = "\"" + program + "\" " + arguments;
  // Shown without taking the focus, which another program running meanwhile may rely on. Its
  // standard handles lead nowhere: Wine would hand it this program's output otherwise, and a
  // Wine process it starts (the desktop's, when none runs) would keep that open after this
  // program has ended, so that a test of it never seems to end.
  HANDLE nowhere =
      CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
  startup.wShowWindow = SW_SHOWNOACTIVATE;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = nowhere;
  const bool started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &startup, &process_);
  CloseHandle(nowhere);
  if (!started) {
    drive::ReportProblem("cannot start " + command + ": error " + std::to_string(GetLastError()));
    return;
  }
  WaitForWindow();
}

MonitorProcess::MonitorProcess(DWORD id) : process_(RunningProcess(id, "monitor")) {
  // With a null handle RunningProcess has already told of the problem, so there is no wait and no
  // second report.
  if (process_.hProcess != nullptr) {
    WaitForWindow();
  }
}

void MonitorProcess::WaitForWindow() {
  // Each check stores what it found, so `window_` is null after a timeout.
  const bool shown = WaitFor([&] { return (window_ = MonitorWindowOf(process_.dwProcessId)); });
  if (!shown) {
    drive::ReportProblem("the monitor shows no window");
  }
}

MonitorProcess::~MonitorProcess() {
  if (process_.hProcess == nullptr) {
    return;
  }
  if (window_ != nullptr) {
    PostMessageW(window_, WM_CLOSE, 0, 0);
  }
  // Without a window nothing was posted, and this waits the full ten seconds unless the program
  // ends by itself.
  if (WaitForSingleObject(process_.hProcess, 10000) == WAIT_TIMEOUT) {
    drive::ReportProblem("the monitor did not end when its window was closed");
    TerminateProcess(process_.hProcess, 1);
    // TerminateProcess returns before the process is gone, hence the second, bounded wait.
    WaitForSingleObject(process_.hProcess, 5000);
  }
  ReleaseProcess(process_);
}

bool MonitorProcess::Running() const {
  // A zero timeout only asks: the handle is signalled once the process has ended.
  return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

void MonitorProcess::WaitUntilEnded() const { WaitForSingleObject(process_.hProcess, INFINITE); }

HWND MonitorProcess::Control(int id) const { return GetDlgItem(window_, id); }

// WM_GETTEXT, since GetWindowText does not read a control of another process.
std::string MonitorProcess::Text(Readout readout) const {
  // Zeroed, so a send that times out yields an empty text. A readout longer than 255 characters is
  // cut.
  wchar_t text[256] = {};
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(Control(lumivar::monitor::ReadoutId(readout)), WM_GETTEXT, 256,
                      reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, kCrossProcessTimeoutMs,
                      &ignored);
  return virtual_interface::Utf8(text);
}

bool MonitorProcess::WaitForText(Readout readout, const std::string& expected) const {
  if (WaitFor([&] { return Text(readout) == expected; })) {
    return true;
  }
  drive::ReportProblem("readout " + std::to_string(static_cast<int>(readout)) + " shows \"" +
                       Text(readout) + "\", not \"" + expected + "\"");
  return false;
}

bool MonitorProcess::Enabled(int buttonId) const { return IsWindowEnabled(Control(buttonId)); }

void MonitorProcess::Click(int buttonId) const { PostMessageW(Control(buttonId), BM_CLICK, 0, 0); }

lumivar::monitor::SlotGridLayout MonitorProcess::Cells() const {
  RECT grid{};
  GetClientRect(Control(lumivar::monitor::kSlotGrid), &grid);
  // A client rectangle starts at 0, 0, so right and bottom are its width and height.
  return lumivar::monitor::FitSlotGrid(grid.right, grid.bottom);
}

bool MonitorProcess::FollowChannel(std::size_t slot) const {
  const lumivar::monitor::CellBox cell = lumivar::monitor::CellOf(Cells(), slot);
  const LPARAM centre = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  HWND grid = Control(lumivar::monitor::kSlotGrid);
  PostMessageW(grid, WM_LBUTTONDOWN, MK_LBUTTON, centre);
  PostMessageW(grid, WM_LBUTTONUP, 0, centre);
  // Slots count from 0 and channels from 1: slot 0 waits for "Channel 1:". The colon keeps
  // "Channel 12:" from passing for channel 1. A timeout returns false without reporting a problem.
  const std::string channel = "Channel " + std::to_string(slot + 1) + ":";
  return WaitFor([&] { return Text(Readout::Channel).rfind(channel, 0) == 0; });
}

Picture MonitorProcess::Snapshot(int id) const {
  return PictureOf(window_, id == 0 ? nullptr : Control(id));
}
