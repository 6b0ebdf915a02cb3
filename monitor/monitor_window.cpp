#include "monitor_window.h"

#include <array>
#include <memory>
#include <string>

#include "line_view.h"
#include "monitor_ids.h"
#include "object_window_win32.h"
#include "publication_reader_win32.h"
#include "slot_grid_layout.h"
#include "slot_grid_win32.h"
#include "wide_text.h"

namespace lumivar::monitor {
namespace {

constexpr const wchar_t* kTitle = L"Lumivar Monitor";
constexpr DWORD kWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr UINT_PTR kLookTimer = 1;
// Ten looks a second: changes show at once to the eye, and a look costs the sender nothing.
constexpr UINT kLookIntervalMs = 100;

// Pixels of the layout.
constexpr int kMargin = 12;
constexpr int kColumns = 8;
constexpr int kColumnWidth = kGridWidth / kColumns;
constexpr int kTileGap = 6;
constexpr int kStatusHeight = 24;
constexpr int kLabelHeight = 16;
constexpr int kValueHeight = 22;
constexpr int kTileHeight = kLabelHeight + kValueHeight + 8;
constexpr int kTileRows = 3;
constexpr int kTilesTop = kMargin + kStatusHeight + 6;
constexpr int kGridTop = kTilesTop + kTileRows * kTileHeight + 4;
constexpr int kClientWidth = kMargin + kGridWidth + kMargin;
constexpr int kClientHeight = kGridTop + kGridHeight + kMargin;

constexpr COLORREF kAlarmBackground = RGB(198, 40, 40);
constexpr COLORREF kAlarmText = RGB(255, 255, 255);

// A readout: its label above its value, `span` columns wide.
struct Tile {
  const wchar_t* label;
  Readout readout;
  int column;
  int row;
  int span;
};

constexpr Tile kTiles[] = {
    {L"Start code", Readout::StartCode, 0, 0, 1},
    {L"Frames per second", Readout::FramesPerSecond, 1, 0, 1},
    {L"Frame period", Readout::FramePeriod, 2, 0, 1},
    {L"Break", Readout::BreakLength, 3, 0, 1},
    {L"Mark after break", Readout::MarkAfterBreak, 4, 0, 1},
    {L"Slots per frame", Readout::SlotsPerFrame, 5, 0, 1},
    {L"Frames", Readout::FramesTotal, 6, 0, 2},
    {L"Line", Readout::Line, 0, 1, 2},
    {L"Device", Readout::Device, 2, 1, 1},
    {L"Interface", Readout::Interface, 3, 1, 2},
    {L"Calls on a closed handle", Readout::CallsOnClosedHandle, 5, 1, 2},
    {L"Overlapping calls", Readout::OverlappingCalls, 7, 1, 1},
    {L"Channel (click a cell to follow it)", Readout::Channel, 0, 2, 3},
};

struct Button {
  int id;
  const wchar_t* text;
  int column;
  int span;
};

constexpr Button kButtons[] = {
    {kUnplugButton, L"Unplug", 4, 1},
    {kPlugBackButton, L"Plug back", 5, 1},
    {kFailWritesButton, L"Fail next 2 writes", 6, 2},
};

int ColumnLeft(int column) { return kMargin + column * kColumnWidth; }
int TileTop(int row) { return kTilesTop + row * kTileHeight; }
int SpanWidth(int span) { return span * kColumnWidth - kTileGap; }

HFONT MessageFont(int heightScalePercent, int weight) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONTW font = metrics.lfMessageFont;
  font.lfHeight = font.lfHeight * heightScalePercent / 100;
  font.lfWeight = weight;
  return CreateFontIndirectW(&font);
}

HWND CreateChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int id,
                 int x, int y, int width, int height, HFONT font) {
  HWND child = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width,
                               height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleW(nullptr), nullptr);
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return child;
}

class MonitorWindow {
public:
  explicit MonitorWindow(std::optional<DWORD> onlyProcess) : reader_(onlyProcess) {}
  ~MonitorWindow() {
    grid_.reset();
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
  void LookAtTheBlock();
  void Show();
  void ShowText(Readout readout);
  void OnButton(int id);
  LRESULT ColourOf(HDC dc, HWND control);

  HWND window_ = nullptr;
  virtual_interface::PublicationReader reader_;
  LineView view_;
  std::unique_ptr<SlotGrid> grid_;
  HFONT labelFont_ = MessageFont(100, FW_NORMAL);
  HFONT valueFont_ = MessageFont(140, FW_BOLD);
  HFONT statusFont_ = MessageFont(150, FW_BOLD);
  HBRUSH alarmBrush_ = nullptr;
  std::array<std::wstring, kReadoutCount> shownTexts_;
  std::array<bool, kReadoutCount> shownAlarms_{};
};

LRESULT MonitorWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CREATE:
    CreateControls();
    LookAtTheBlock();
    SetTimer(window_, kLookTimer, kLookIntervalMs, nullptr);
    return 0;
  case WM_TIMER:
    LookAtTheBlock();
    return 0;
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
  const DWORD textStyle = SS_LEFTNOWORDWRAP | SS_NOPREFIX;
  CreateChild(window_, L"STATIC", L"", textStyle, ReadoutId(Readout::Watch), kMargin, kMargin,
              kGridWidth, kStatusHeight, statusFont_);
  for (const Tile& tile : kTiles) {
    const int left = ColumnLeft(tile.column);
    const int top = TileTop(tile.row);
    CreateChild(window_, L"STATIC", tile.label, textStyle, ReadoutLabelId(tile.readout), left, top,
                SpanWidth(tile.span), kLabelHeight, labelFont_);
    CreateChild(window_, L"STATIC", L"", textStyle, ReadoutId(tile.readout), left,
                top + kLabelHeight, SpanWidth(tile.span), kValueHeight, valueFont_);
  }
  for (const Button& button : kButtons) {
    CreateChild(window_, L"BUTTON", button.text, WS_TABSTOP | BS_PUSHBUTTON, button.id,
                ColumnLeft(button.column), TileTop(2) + kLabelHeight - 4, SpanWidth(button.span),
                kValueHeight + 6, labelFont_);
  }
  grid_ = std::make_unique<SlotGrid>(window_, kSlotGrid, kMargin, kGridTop, view_,
                                     [this](std::size_t slot) {
                                       view_.Select(slot);
                                       Show();
                                     });
}

TimeOfDay TimeOfDayNow() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  return {local.wHour, local.wMinute, local.wSecond};
}

void MonitorWindow::LookAtTheBlock() {
  const virtual_interface::Look look = reader_.Read();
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
    reader_.Request(VI_REQUEST_FAIL_WRITES, kWritesFailed);
    break;
  default:
    break;
  }
}

// A count of what must never happen stands out in white on red once it is not zero.
LRESULT MonitorWindow::ColourOf(HDC dc, HWND control) {
  const int id = GetDlgCtrlID(control);
  const int readout = id - kFirstReadout;
  if (readout >= 0 && readout < static_cast<int>(kReadoutCount) &&
      view_.Alarming(static_cast<Readout>(readout))) {
    SetTextColor(dc, kAlarmText);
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
  MonitorWindow monitor(onlyProcess);
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRect(&frame, kWindowStyle, FALSE);
  HWND window = CreateWindowExW(0, kMonitorWindowClass, kTitle, kWindowStyle, CW_USEDEFAULT,
                                CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                                nullptr, nullptr, GetModuleHandleW(nullptr), &monitor);
  if (window == nullptr) {
    return 1;
  }
  ShowWindow(window, show);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!IsDialogMessageW(window, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return static_cast<int>(message.wParam);
}

} // namespace lumivar::monitor
