/*
 * Runs the monitor's main window on the thread that calls RunMonitorWindow. On creation and at
 * each timer tick it reads the block, gives the result to the LineView and copies the view's
 * texts, alarm states and possible requests into child controls, found again by their ids. A
 * button only hands a request to the reader, so its effect can show no sooner than a later look.
 * The controls must exist before the first look, because showing it writes to them.
 */
#include "monitor_window.h"

#include <array>
#include <memory>
#include <string>

#include "line_view.h"
#include "monitor_ids.h"
#include "monitor_layout.h"
#include "object_window_win32.h"
#include "publication_reader_win32.h"
#include "slot_grid_win32.h"
#include "wide_text.h"

namespace lumivar::monitor {
namespace {

constexpr const wchar_t* kTitle = L"Lumivar Monitor";
// Resizable: the readouts and the grid follow the window's size (monitor_layout.h).
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr UINT_PTR kLookTimer = 1;
// Ten looks a second: changes show at once to the eye, and a look costs the sender nothing.
constexpr UINT kLookIntervalMs = 100;

constexpr COLORREF kAlarmBackground = RGB(198, 40, 40);
constexpr COLORREF kAlarmText = RGB(255, 255, 255);

// The tiles' labels, in the order of the readouts they show.
constexpr const wchar_t* kTileLabels[kTileCount] = {
    L"Start code",
    L"Frames per second",
    L"Frame period",
    L"Break",
    L"Mark after break",
    L"Slots per frame",
    L"Frames",
    L"Line",
    L"Device",
    L"Interface",
    L"Calls on a closed handle",
    L"Overlapping calls",
    L"Channel (click a cell to follow it)",
};

struct Button {
  int id;
  const wchar_t* text;
};

// In the order the layout places them.
constexpr Button kButtons[kButtonCount] = {
    {kUnplugButton, L"Unplug"},
    {kPlugBackButton, L"Plug back"},
    {kFailWritesButton, L"Fail next 2 writes"},
};

// The outer size of a window whose client area is `width` by `height`.
SIZE FrameAround(int width, int height) {
  // AdjustWindowRect moves the left and top edges below zero to make room for the frame, so the
  // outer size is the difference of the edges.
  RECT frame{0, 0, width, height};
  AdjustWindowRect(&frame, kWindowStyle, FALSE);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

void MoveTo(HWND window, const Box& box) {
  MoveWindow(window, box.left, box.top, box.width, box.height, TRUE);
}

// The scaled height keeps its sign, which tells Windows whether it means character or cell height.
// Integer division drops the fraction: -12 at 140 percent gives -16. The caller owns the font and
// must delete it.
HFONT MessageFont(int heightScalePercent, int weight) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONTW font = metrics.lfMessageFont;
  font.lfHeight = font.lfHeight * heightScalePercent / 100;
  font.lfWeight = weight;
  return CreateFontIndirectW(&font);
}

// A control of no size yet: Arrange places it.
HWND CreateChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int id,
                 HFONT font) {
  HWND child = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                               parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleW(nullptr), nullptr);
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return child;
}

// Must outlive its window, since the window's user data points at it. It owns the fonts, the alarm
// brush and the objects of the grid and the legend.
class MonitorWindow {
public:
  explicit MonitorWindow(std::optional<DWORD> onlyProcess) : reader_(onlyProcess) {}
  ~MonitorWindow() {
    // The legend was given labelFont_, so it goes before the fonts; left to the members' own
    // destruction, it would go after them.
    grid_.reset();
    legend_.reset();
    DeleteObject(labelFont_);
    DeleteObject(valueFont_);
    DeleteObject(statusFont_);
  }

private:
  friend LRESULT CALLBACK ObjectWindowProcedure<MonitorWindow>(HWND, UINT, WPARAM, LPARAM);

  // Called by the friend above, which cppcheck does not follow into the template.
  // cppcheck-suppress unusedPrivateFunction
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  void Arrange(const MonitorLayout& layout);
  void LookAtTheBlock();
  void Show();
  void ShowText(Readout readout);
  void OnButton(int id);
  LRESULT ColourOf(HDC dc, HWND control);

  HWND window_ = nullptr;
  virtual_interface::PublicationReader reader_;
  LineView view_;
  std::unique_ptr<SlotGrid> grid_;
  std::unique_ptr<SlotLegend> legend_;
  HFONT labelFont_ = MessageFont(100, FW_NORMAL);
  HFONT valueFont_ = MessageFont(140, FW_BOLD);
  HFONT statusFont_ = MessageFont(150, FW_BOLD);
  HBRUSH alarmBrush_ = nullptr;
  // What each control shows now, indexed by Readout. The controls start with empty text and no
  // alarm, the same as these two arrays, so the first comparison holds.
  std::array<std::wstring, kReadoutCount> shownTexts_;
  std::array<bool, kReadoutCount> shownAlarms_{};
};

LRESULT MonitorWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CREATE:
    // window_ is already set, at WM_NCCREATE. The first look follows at once, so the texts do not
    // stay empty until the first timer tick.
    CreateControls();
    LookAtTheBlock();
    SetTimer(window_, kLookTimer, kLookIntervalMs, nullptr);
    return 0;
  case WM_TIMER:
    LookAtTheBlock();
    return 0;
  case WM_SIZE:
    // A minimized window has no client area worth laying out, so the controls keep their places
    // until it is restored.
    if (wParam != SIZE_MINIMIZED) {
      Arrange(LayOutMonitor(LOWORD(lParam), HIWORD(lParam)));
    }
    return 0;
  case WM_GETMINMAXINFO: {
    const SIZE smallest = FrameAround(kSmallestClientWidth, kSmallestClientHeight);
    reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {smallest.cx, smallest.cy};
    return 0;
  }
  case WM_COMMAND:
    if (HIWORD(wParam) == BN_CLICKED) {
      OnButton(LOWORD(wParam));
    }
    return 0;
  case WM_CTLCOLORSTATIC:
    return ColourOf(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
  case WM_DESTROY:
    KillTimer(window_, kLookTimer);
    if (alarmBrush_ != nullptr)
      DeleteObject(alarmBrush_);
    PostQuitMessage(0);
    return 0;
  default:
    return DefWindowProcW(window_, message, wParam, lParam);
  }
}

void MonitorWindow::CreateControls() {
  alarmBrush_ = CreateSolidBrush(kAlarmBackground);
  // SS_NOPREFIX shows an ampersand in a program's name as it is instead of underlining the next
  // letter, and a long text is cut at the edge, not wrapped.
  const DWORD textStyle = SS_LEFTNOWORDWRAP | SS_NOPREFIX;
  CreateChild(window_, L"STATIC", L"", textStyle, ReadoutId(Readout::Watch), statusFont_);
  for (std::size_t i = 0; i < kTileCount; ++i) {
    const auto readout = static_cast<Readout>(i + 1);
    CreateChild(window_, L"STATIC", kTileLabels[i], textStyle, ReadoutLabelId(readout), labelFont_);
    CreateChild(window_, L"STATIC", L"", textStyle, ReadoutId(readout), valueFont_);
  }
  for (const Button& button : kButtons) {
    CreateChild(window_, L"BUTTON", button.text, WS_TABSTOP | BS_PUSHBUTTON, button.id, labelFont_);
  }
  // The callback shows the new channel at once, without a new look and without waiting for the
  // timer.
  grid_ = std::make_unique<SlotGrid>(window_, kSlotGrid, view_, [this](std::size_t slot) {
    view_.Select(slot);
    Show();
  });
  legend_ = std::make_unique<SlotLegend>(window_, kSlotLegend, labelFont_);
  RECT client;
  GetClientRect(window_, &client);
  Arrange(LayOutMonitor(client.right, client.bottom));
}

void MonitorWindow::Arrange(const MonitorLayout& layout) {
  MoveTo(GetDlgItem(window_, ReadoutId(Readout::Watch)), layout.status);
  for (std::size_t i = 0; i < kTileCount; ++i) {
    const auto readout = static_cast<Readout>(i + 1);
    MoveTo(GetDlgItem(window_, ReadoutLabelId(readout)), layout.labels[i]);
    MoveTo(GetDlgItem(window_, ReadoutId(readout)), layout.values[i]);
  }
  for (std::size_t i = 0; i < kButtonCount; ++i) {
    MoveTo(GetDlgItem(window_, kButtons[i].id), layout.buttons[i]);
  }
  grid_->Place(layout.grid, layout.cells);
  legend_->Place(layout.legend);
}

TimeOfDay TimeOfDayNow() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  return {local.wHour, local.wMinute, local.wSecond};
}

void MonitorWindow::LookAtTheBlock() {
  const virtual_interface::Look look = reader_.Read();
  // The steady clock times the look, so setting the system time cannot distort intervals; the time
  // of day is for the texts.
  view_.Observe(look.watched, look.copy, Clock::now(), TimeOfDayNow());
  Show();
}

void MonitorWindow::Show() {
  for (std::size_t i = 0; i < kReadoutCount; ++i) {
    ShowText(static_cast<Readout>(i));
  }
  const Requests possible = view_.Possible();
  EnableWindow(GetDlgItem(window_, kUnplugButton), possible.unplug);
  EnableWindow(GetDlgItem(window_, kPlugBackButton), possible.plugBack);
  EnableWindow(GetDlgItem(window_, kFailWritesButton), possible.failWrites);
  // A slot's highlight depends on the moment as well as on the levels, so the grid is refreshed
  // even when no text changed.
  grid_->Refresh();
}

// Only what changed is set again, so that nothing flickers.
void MonitorWindow::ShowText(Readout readout) {
  const auto i = static_cast<std::size_t>(readout);
  HWND control = GetDlgItem(window_, ReadoutId(readout));
  const std::wstring text = virtual_interface::Wide(view_.Text(readout));
  if (text != shownTexts_[i]) {
    shownTexts_[i] = text;
    SetWindowTextW(control, text.c_str());
  }
  const bool alarm = view_.Alarming(readout);
  // ColourOf picks the colours while the control paints, so a changed alarm needs a repaint even
  // when the text stays the same.
  if (alarm != shownAlarms_[i]) {
    shownAlarms_[i] = alarm;
    InvalidateRect(control, nullptr, TRUE);
  }
}

void MonitorWindow::OnButton(int id) {
  switch (id) {
  case kUnplugButton:
    reader_.Request(VI_REQUEST_DEVICE_PRESENT, 0);
    break;
  case kPlugBackButton:
    reader_.Request(VI_REQUEST_DEVICE_PRESENT, 1);
    break;
  case kFailWritesButton:
    // The button's label names the same number, 2, so the two must change together.
    reader_.Request(VI_REQUEST_FAIL_WRITES, kWritesFailed);
    break;
  // IsDialogMessageW turns Escape into a command with the id IDCANCEL, which ends here and does
  // nothing.
  default:
    break;
  }
}

// A count of what must never happen stands out in white on red once it is not zero.
LRESULT MonitorWindow::ColourOf(HDC dc, HWND control) {
  const int id = GetDlgCtrlID(control);
  const int readout = id - kFirstReadout;
  // Keeps out the other static controls: the readout of overlapping calls has id 212 and gives 12,
  // while its label has 312 and gives 112, past the last readout at 13.
  if (readout >= 0 && readout < static_cast<int>(kReadoutCount) &&
      view_.Alarming(static_cast<Readout>(readout))) {
    SetTextColor(dc, kAlarmText);
    // This colour fills behind the letters and the returned brush fills the rest of the control,
    // so both must be the same. Windows does not free the brush, so it can be returned again at
    // the next paint.
    SetBkColor(dc, kAlarmBackground);
    return reinterpret_cast<LRESULT>(alarmBrush_);
  }
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

bool RegisterMonitorClass() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = &ObjectWindowProcedure<MonitorWindow>;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = kMonitorWindowClass;
  return RegisterClassW(&windowClass) != 0;
}

} // namespace

int RunMonitorWindow(std::optional<DWORD> onlyProcess, int show) {
  if (!RegisterMonitorClass()) {
    return 1;
  }
  // Made before the window, whose creation already sends messages to it, and destroyed after the
  // message loop has ended.
  MonitorWindow monitor(onlyProcess);
  const SIZE natural = FrameAround(kNaturalClientWidth, kNaturalClientHeight);
  HWND window = CreateWindowExW(0, kMonitorWindowClass, kTitle, kWindowStyle, CW_USEDEFAULT,
                                CW_USEDEFAULT, natural.cx, natural.cy, nullptr, nullptr,
                                GetModuleHandleW(nullptr), &monitor);
  if (window == nullptr) {
    return 1;
  }
  ShowWindow(window, show);
  MSG message;
  // Stops at 0 for WM_QUIT and at -1 for an error.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Moves the focus between the buttons with Tab and the arrow keys; a message it has handled
    // must not be dispatched again.
    if (!IsDialogMessageW(window, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return static_cast<int>(message.wParam);
}

} // namespace lumivar::monitor
