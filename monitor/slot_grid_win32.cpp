#include "slot_grid_win32.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "grid_colours_win32.h"
#include "object_window_win32.h"

namespace lumivar::monitor {
namespace {

using namespace colours;

constexpr const wchar_t* kGridClass = L"LumivarMonitorSlotGrid";
constexpr const wchar_t* kLegendClass = L"LumivarMonitorLegend";

// How much of the glow's colour a slot that just changed takes on.
constexpr double kGlowStrength = 0.75;
// The gap between cells.
constexpr int kGap = 1;
// The fonts are tried from the largest down, the channel number's at least two pixels smaller
// than the level's.
constexpr int kLargestLevelFont = 13;
constexpr int kSmallestLevelFont = 8;
constexpr int kLargestNumberFont = 10;
constexpr int kSmallestNumberFont = 7;
// Pixels of a cell's box above the number's ink, between the number and the level, and below
// the level, at the least.
constexpr int kLinesRoom = 1 + 2 + 2;

// A share of 0 gives `from`, 1 gives `to`. The difference is an int, so it may be negative; 44
// towards 255 at 0.75 gives 202.
BYTE Mixed(BYTE from, BYTE to, double share) {
  return static_cast<BYTE>(from + (to - from) * share);
}

COLORREF Mixed(COLORREF from, COLORREF to, double share) {
  return RGB(Mixed(GetRValue(from), GetRValue(to), share),
             Mixed(GetGValue(from), GetGValue(to), share),
             Mixed(GetBValue(from), GetBValue(to), share));
}

// The stock DC brush takes its colour from the DC, so no brush has to be created and deleted for
// each cell.
void Fill(HDC dc, const RECT& box, COLORREF colour) {
  SetDCBrushColor(dc, colour);
  FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// FrameRect draws a border one unit wide, so each pass draws another just inside the last. The box
// is a copy, which leaves the caller's unshrunk.
void Frame(HDC dc, RECT box, COLORREF colour, int thickness) {
  for (int i = 0; i < thickness; ++i) {
    SetDCBrushColor(dc, colour);
    FrameRect(dc, &box, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    InflateRect(&box, -1, -1);
  }
}

// `text` centred on `x`, on the baseline `y`, cut at `box`.
void Text(HDC dc, const std::wstring& text, const RECT& box, int x, int y, HFONT font,
          COLORREF colour) {
  SelectObject(dc, font);
  SetTextColor(dc, colour);
  SetTextAlign(dc, TA_CENTER | TA_BASELINE);
  ExtTextOutW(dc, x, y, ETO_CLIPPED, &box, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

// The negative height asks for the height of the characters, without the font's internal leading.
HFONT GridFont(int pixelHeight, int weight) {
  return CreateFontW(-pixelHeight, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, L"Tahoma");
}

// The width of `text` in `font`, and the height of a digit's ink above the baseline.
struct TextSize {
  int width;
  int ink;
};

// In a font of `pixelHeight` and `weight`, made for the measure alone.
TextSize MeasureFont(HDC dc, int pixelHeight, int weight, const wchar_t* text) {
  HFONT font = GridFont(pixelHeight, weight);
  const HGDIOBJ previous = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &size);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, previous);
  DeleteObject(font);
  return {size.cx, metrics.tmAscent - metrics.tmInternalLeading};
}

void RegisterClassOnce(const wchar_t* name, WNDPROC procedure, LPCWSTR cursor) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, cursor);
  windowClass.lpszClassName = name;
  RegisterClassW(&windowClass); // fails harmlessly when already registered
}

HWND CreateChild(const wchar_t* className, HWND parent, int id, void* object) {
  return CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), object);
}

void MoveTo(HWND window, const Box& box) {
  MoveWindow(window, box.left, box.top, box.width, box.height, TRUE);
}

} // namespace

SlotGrid::SlotGrid(HWND parent, int id, const LineView& view, OnSelect onSelect)
    : view_(view), onSelect_(std::move(onSelect)) {
  RegisterClassOnce(kGridClass, &ObjectWindowProcedure<SlotGrid>,
                    reinterpret_cast<LPCWSTR>(IDC_HAND));
  // The window's handle reaches window_ through WM_NCCREATE.
  // cppcheck-suppress ignoredReturnValue
  CreateChild(kGridClass, parent, id, this);
}

SlotGrid::~SlotGrid() {
  // Goes first, while the object is whole: the window's last messages still arrive at Handle
  // during this call.
  DestroyWindow(window_);
  DeleteObject(numberFont_);
  DeleteObject(levelFont_);
}

void SlotGrid::Place(const Box& box, const SlotGridLayout& cells) {
  const bool resized = !(cells == cells_) || numberFont_ == nullptr;
  cells_ = cells;
  if (resized) {
    FitFonts();
  }
  MoveTo(window_, box);
  Refresh();
}

// The largest level font whose widest level leaves kCellTextRoom at both sides of the cell's
// box with room above it for the smallest number font, and then the largest number font that
// fits the room above it likewise; the smallest fonts where none does.
void SlotGrid::FitFonts() {
  const int roomWide = cells_.cellWidth - 2 * kGap - 2 * kCellTextRoom;
  const int roomHigh = cells_.cellHeight - 2 * kGap - kLinesRoom;
  HDC dc = GetDC(window_);
  const int smallestNumberInk = MeasureFont(dc, kSmallestNumberFont, FW_NORMAL, L"512").ink;
  int level = kLargestLevelFont;
  TextSize shown = MeasureFont(dc, level, FW_BOLD, L"255");
  while (level > kSmallestLevelFont &&
         (shown.width > roomWide || shown.ink + smallestNumberInk > roomHigh)) {
    shown = MeasureFont(dc, --level, FW_BOLD, L"255");
  }
  int number = std::min(kLargestNumberFont, level - 2);
  TextSize channel = MeasureFont(dc, number, FW_NORMAL, L"512");
  while (number > kSmallestNumberFont &&
         (channel.width > roomWide || channel.ink + shown.ink > roomHigh)) {
    channel = MeasureFont(dc, --number, FW_NORMAL, L"512");
  }
  ReleaseDC(window_, dc);
  DeleteObject(numberFont_);
  DeleteObject(levelFont_);
  numberFont_ = GridFont(number, FW_NORMAL);
  levelFont_ = GridFont(level, FW_BOLD);
  numberInk_ = channel.ink;
  levelInk_ = shown.ink;
}

// Only marks the window as due for painting; several calls before the next WM_PAINT end in one
// paint.
void SlotGrid::Refresh() { InvalidateRect(window_, nullptr, FALSE); }

LRESULT SlotGrid::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_ERASEBKGND:
    return 1; // the paint covers every pixel
  case WM_PAINT:
    Paint();
    return 0;
  case WM_LBUTTONDOWN:
    if (const auto slot = SlotAt(cells_, static_cast<short>(LOWORD(lParam)),
                                 static_cast<short>(HIWORD(lParam)))) {
      onSelect_(*slot);
    }
    return 0;
  default:
    return DefWindowProcW(window_, message, wParam, lParam);
  }
}

void SlotGrid::Paint() {
  PAINTSTRUCT paint;
  HDC screen = BeginPaint(window_, &paint);
  HDC buffer = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, cells_.Width(), cells_.Height());
  HGDIOBJ previousBitmap = SelectObject(buffer, bitmap);
  HGDIOBJ previousFont = SelectObject(buffer, numberFont_);
  Draw(buffer);
  BitBlt(screen, 0, 0, cells_.Width(), cells_.Height(), buffer, 0, 0, SRCCOPY);
  SelectObject(buffer, previousFont);
  SelectObject(buffer, previousBitmap);
  DeleteObject(bitmap);
  DeleteDC(buffer);
  EndPaint(window_, &paint);
}

void SlotGrid::Draw(HDC dc) const {
  const RECT all{0, 0, cells_.Width(), cells_.Height()};
  Fill(dc, all, kGridBackground);
  SetBkMode(dc, TRANSPARENT);
  const Moment now = Clock::now();
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
    DrawCell(dc, slot, now);
  }
}

// The number at the top of the cell, the level centred in the room below it.
void SlotGrid::DrawCell(HDC dc, std::size_t slot, Moment now) const {
  const CellBox cell = CellOf(cells_, slot);
  const RECT box{cell.left + kGap, cell.top + kGap, cell.right - kGap, cell.bottom - kGap};
  const int middle = (box.left + box.right) / 2;
  const int numberBaseline = box.top + 1 + numberInk_;
  const int levelBaseline = (numberBaseline + 2 + box.bottom + levelInk_) / 2;
  const std::wstring number = std::to_wstring(slot + 1);
  const SlotLevel level = view_.Level(slot);
  if (!level) {
    Fill(dc, box, kAbsentCell);
    Text(dc, number, box, middle, numberBaseline, numberFont_, kAbsentNumberText);
  } else {
    const double glow = view_.Highlight(slot, now) * kGlowStrength;
    Fill(dc, box, Mixed(kCellBackground, kChangedGlow, glow));
    const int barHeight = (box.bottom - box.top) * *level / 255;
    const RECT bar{box.left, box.bottom - barHeight, box.right, box.bottom};
    Fill(dc, bar, Mixed(view_.Held() ? kHeldLevelBar : kLevelBar, kChangedGlow, glow));
    Text(dc, number, box, middle, numberBaseline, numberFont_, kNumberText);
    Text(dc, std::to_wstring(*level), box, middle, levelBaseline, levelFont_, kLevelText);
  }
  if (slot == view_.Selected()) {
    // Over the gap around the box and its outermost pixels, clear of the number and level.
    RECT frame = box;
    InflateRect(&frame, kGap, kGap);
    Frame(dc, frame, kSelectedFrame, 2);
  }
}

namespace {

// A swatch is filled with its colour, or framed with it around a cell's background.
struct LegendEntry {
  COLORREF colour;
  bool framed;
  const wchar_t* meaning;
};

constexpr LegendEntry kLegend[] = {
    {kLevelBar, false, L"Level"},
    {kHeldLevelBar, false, L"Level the line ended on"},
    {kChangedGlow, false, L"Changed in the last 1.5 s"},
    {kAbsentCell, false, L"Not in the frame"},
    {kSelectedFrame, true, L"Followed channel"},
};
static_assert(kHighlightTime == std::chrono::milliseconds(1500),
              "the legend names how long a changed slot glows");
constexpr int kSwatchSize = 12;
constexpr int kSwatchToText = 4;
constexpr int kEntryGap = 14;

std::wstring LegendInWords() {
  std::wstring words;
  for (const LegendEntry& entry : kLegend) {
    words += (words.empty() ? L"" : L"; ") + std::wstring(entry.meaning);
  }
  return words;
}

} // namespace

SlotLegend::SlotLegend(HWND parent, int id, HFONT font) : font_(font) {
  RegisterClassOnce(kLegendClass, &ObjectWindowProcedure<SlotLegend>,
                    reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // The window's handle reaches window_ through WM_NCCREATE.
  // cppcheck-suppress ignoredReturnValue
  CreateChild(kLegendClass, parent, id, this);
  SetWindowTextW(window_, LegendInWords().c_str());
}

SlotLegend::~SlotLegend() { DestroyWindow(window_); }

void SlotLegend::Place(const Box& box) { MoveTo(window_, box); }

LRESULT SlotLegend::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    Paint();
    return 0;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

// The entries left to right, each swatch centred on the line's height.
void SlotLegend::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  RECT all;
  GetClientRect(window_, &all);
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  SelectObject(dc, font_);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  const int swatchTop = (all.bottom - kSwatchSize) / 2;
  int x = 0;
  for (const LegendEntry& entry : kLegend) {
    const RECT swatch{x, swatchTop, x + kSwatchSize, swatchTop + kSwatchSize};
    Fill(dc, swatch, entry.framed ? kCellBackground : entry.colour);
    Frame(dc, swatch, entry.framed ? entry.colour : kGridBackground, entry.framed ? 2 : 1);
    x = swatch.right + kSwatchToText;
    RECT text{x, 0, all.right, all.bottom};
    DrawTextW(dc, entry.meaning, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SIZE size{};
    GetTextExtentPoint32W(dc, entry.meaning, static_cast<int>(std::wcslen(entry.meaning)), &size);
    x += size.cx + kEntryGap;
  }
  EndPaint(window_, &paint);
}

} // namespace lumivar::monitor
