/*
 * Paints the slots as a grid of cells and reports clicks on them. The constructor creates the
 * child window, whose messages then arrive at Handle: a paint goes through Paint and Draw to
 * DrawCell, a left click through SlotAt to the callback. Levels, highlights and the selection are
 * read from the view during the paint and not kept here, so a change in the view shows only at the
 * next paint, which Refresh asks for.
 */
#include "slot_grid_win32.h"

#include <string>

#include "object_window_win32.h"
#include "slot_grid_layout.h"

namespace lumivar::monitor {
namespace {

constexpr const wchar_t* kGridClass = L"LumivarMonitorSlotGrid";

constexpr COLORREF kGridBackground = RGB(24, 26, 30);
constexpr COLORREF kCellBackground = RGB(44, 48, 56);
constexpr COLORREF kAbsentCell = RGB(32, 34, 38);
constexpr COLORREF kLevelBar = RGB(40, 110, 190);
constexpr COLORREF kChangedGlow = RGB(255, 176, 0);
constexpr COLORREF kNumberText = RGB(150, 158, 170);
constexpr COLORREF kAbsentNumberText = RGB(80, 84, 92);
constexpr COLORREF kLevelText = RGB(255, 255, 255);
constexpr COLORREF kSelectedFrame = RGB(255, 255, 255);
// How much of the glow's colour a slot that just changed takes on.
constexpr double kGlowStrength = 0.75;
// The gap between cells.
constexpr int kGap = 1;
// In a 32-pixel cell, the two gaps, a 1-pixel offset and this strip for the channel number leave
// 16 pixels for the level.
constexpr int kNumberHeight = 13;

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

// Leaves its font selected in the DC; Paint puts the earlier one back. DT_VCENTER works only
// together with DT_SINGLELINE.
void Text(HDC dc, const std::wstring& text, RECT box, HFONT font, COLORREF colour, UINT format) {
  SelectObject(dc, font);
  SetTextColor(dc, colour);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
            format | DT_SINGLELINE | DT_NOPREFIX);
}

// The negative height asks for the height of the characters, without the font's internal leading.
HFONT GridFont(int pixelHeight, int weight) {
  return CreateFontW(-pixelHeight, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, L"Tahoma");
}

void RegisterGridClass(WNDPROC procedure) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND));
  windowClass.lpszClassName = kGridClass;
  RegisterClassW(&windowClass); // fails harmlessly when already registered
}

} // namespace

// The view is kept by reference and must outlive the grid. CreateWindowExW sends messages to
// Handle before it returns, so the members are set up before the call.
SlotGrid::SlotGrid(HWND parent, int id, int x, int y, const LineView& view, OnSelect onSelect)
    : view_(view), onSelect_(std::move(onSelect)), numberFont_(GridFont(10, FW_NORMAL)),
      levelFont_(GridFont(13, FW_BOLD)) {
  RegisterGridClass(&ObjectWindowProcedure<SlotGrid>);
  // The window's handle reaches window_ through WM_NCCREATE.
  // cppcheck-suppress ignoredReturnValue
  CreateWindowExW(0, kGridClass, L"", WS_CHILD | WS_VISIBLE, x, y, kGridWidth, kGridHeight, parent,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                  this);
}

SlotGrid::~SlotGrid() {
  // Goes first, while the object is whole: the window's last messages still arrive at Handle
  // during this call.
  DestroyWindow(window_);
  DeleteObject(numberFont_);
  DeleteObject(levelFont_);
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
    // The casts to short keep negative coordinates negative, and SlotAt turns those away.
    if (const auto slot =
            SlotAt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)))) {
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
  // Made from the screen's DC, because a new memory DC holds a monochrome bitmap and one made to
  // match it would have no colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kGridWidth, kGridHeight);
  HGDIOBJ previousBitmap = SelectObject(buffer, bitmap);
  HGDIOBJ previousFont = SelectObject(buffer, numberFont_);
  Draw(buffer);
  BitBlt(screen, 0, 0, kGridWidth, kGridHeight, buffer, 0, 0, SRCCOPY);
  // The buffer's original objects go back in first, since a bitmap must not be deleted while a DC
  // has it selected.
  SelectObject(buffer, previousFont);
  SelectObject(buffer, previousBitmap);
  DeleteObject(bitmap);
  DeleteDC(buffer);
  EndPaint(window_, &paint);
}

void SlotGrid::Draw(HDC dc) const {
  const RECT all{0, 0, kGridWidth, kGridHeight};
  Fill(dc, all, kGridBackground);
  SetBkMode(dc, TRANSPARENT);
  // One time for the whole pass, so slots that changed together glow alike.
  const Moment now = Clock::now();
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
    DrawCell(dc, slot, now);
  }
}

void SlotGrid::DrawCell(HDC dc, std::size_t slot, Moment now) const {
  const CellBox cell = CellOf(slot);
  const RECT box{cell.left + kGap, cell.top + kGap, cell.right - kGap, cell.bottom - kGap};
  const std::wstring number = std::to_wstring(slot + 1);
  const RECT numberBox{box.left, box.top + 1, box.right, box.top + 1 + kNumberHeight};
  const SlotLevel level = view_.Level(slot);
  if (!level) {
    Fill(dc, box, kAbsentCell);
    Text(dc, number, numberBox, numberFont_, kAbsentNumberText, DT_CENTER | DT_TOP);
  } else {
    const double glow = view_.Highlight(slot, now) * kGlowStrength;
    Fill(dc, box, Mixed(kCellBackground, kChangedGlow, glow));
    // The box is 30 pixels high: level 128 gives a bar of 15, and levels 1 to 8 round down to
    // none.
    const int barHeight = (box.bottom - box.top) * *level / 255;
    const RECT bar{box.left, box.bottom - barHeight, box.right, box.bottom};
    Fill(dc, bar, Mixed(kLevelBar, kChangedGlow, glow));
    Text(dc, number, numberBox, numberFont_, kNumberText, DT_CENTER | DT_TOP);
    const RECT levelBox{box.left, numberBox.bottom, box.right, box.bottom};
    Text(dc, std::to_wstring(*level), levelBox, levelFont_, kLevelText, DT_CENTER | DT_VCENTER);
  }
  // Drawn last so that the frame lies over the fill and the bar; a slot the frame did not carry
  // can be framed too.
  if (slot == view_.Selected()) {
    Frame(dc, box, kSelectedFrame, 2);
  }
}

} // namespace lumivar::monitor
