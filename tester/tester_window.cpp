#include "tester_window.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "layout.h"
#include "library_binding.h"
#include "number_reading.h"
#include "resource_ids.h"
#include "tester_texts.h"

namespace lumivar::tester {
namespace {

constexpr const char* kWindowClass = "LumivarDLL";
// A fixed-size border: the controls keep their places, so there is nothing to resize for.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// A control's id is this plus its tab order; it stays clear of IDOK and IDCANCEL, which
// IsDialogMessage sends for Enter and Esc.
constexpr int kFirstControlId = 100;

constexpr UINT_PTR kAutoSendTimer = 1;
constexpr UINT kAutoSendIntervalMs = 70;

constexpr std::size_t kFrameSlots = 512;
// The send step reads sliders 0 to 11; slider 12 reaches DmxData only when dragged.
constexpr int kSlidersSent = 12;

struct Dpi {
  int x;
  int y;
};

Dpi ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const Dpi dpi{GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY)};
  ReleaseDC(nullptr, screen);
  return dpi;
}

// The system's message font at the screen's DPI (Segoe UI on a current Windows) rather than
// the old bitmap font controls get by default. Null if the system gives none.
HFONT CreateMessageFont() {
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    return nullptr;
  }
  return CreateFontIndirectA(&metrics.lfMessageFont);
}

struct ControlClass {
  const char* name;
  DWORD style;
  DWORD extendedStyle;
};

ControlClass ClassOf(ControlKind kind) {
  constexpr DWORD kCommon = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  switch (kind) {
  case ControlKind::TextBox:
    return {"EDIT", kCommon | ES_RIGHT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
  case ControlKind::Slider:
    return {"SCROLLBAR", kCommon | SBS_VERT, 0};
  case ControlKind::PushButton:
    break;
  }
  return {"BUTTON", kCommon | BS_PUSHBUTTON, 0};
}

HWND CreateControl(HWND parent, const ControlLayout& layout, int id, Dpi dpi) {
  const ControlClass controlClass = ClassOf(KindOf(layout.role));
  HWND control = CreateWindowExA(
      controlClass.extendedStyle, controlClass.name, layout.text, controlClass.style,
      TwipsToPixels(layout.place.left, dpi.x), TwipsToPixels(layout.place.top, dpi.y),
      TwipsToPixels(layout.place.width, dpi.x), TwipsToPixels(layout.place.height, dpi.y), parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
  if (layout.role == Role::Slider) {
    SetScrollRange(control, SB_CTL, 0, kSliderLastPosition, FALSE);
    SetScrollPos(control, SB_CTL, kSliderLastPosition, FALSE);
  }
  return control;
}

std::string TextOf(HWND control) {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(control)) + 1, '\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextA(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

class TesterWindow {
public:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
  explicit TesterWindow(HWND window)
      : window_(window), library_([this](const std::string& text) { ShowOwnBox(text); }) {}
  ~TesterWindow() { DeleteObject(font_); }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  HWND ControlWith(Role role) const;
  const ControlLayout* LayoutOf(HWND control) const;

  void OnButton(Role role);
  void OnSliderScroll(int sliderIndex, int request, int thumbPosition);
  void MoveThumb(int sliderIndex, int position);
  void StoreLevel(int sliderIndex);
  void SendStep();
  void SwitchAutoSend(bool on);
  void CallSetter(Role box, const char* setter, void (LibraryBinding::*call)(std::int32_t));
  template <typename Call> void CallLibrary(Call call);
  void ShowOwnBox(const std::string& text);

  HWND window_;
  HFONT font_ = nullptr;
  std::array<HWND, kControlCount> controls_{}; // in tab order, as the layout lists them
  std::array<HWND, kSliderCount> sliders_{};   // by slider index
  std::array<std::uint8_t, kFrameSlots> dmxData_{};
  bool autoSendOn_ = false;
  bool libraryCallInProgress_ = false;
  HWND focusWhenDeactivated_ = nullptr;
  LibraryBinding library_;
};

LRESULT CALLBACK TesterWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new TesterWindow(window)));
  }
  auto* self = reinterpret_cast<TesterWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr) {
    return DefWindowProcA(window, message, wParam, lParam);
  }
  const LRESULT result = self->Handle(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    delete self;
  }
  return result;
}

LRESULT TesterWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CREATE:
    CreateControls();
    return 0;
  case WM_COMMAND:
    if (HIWORD(wParam) == BN_CLICKED) {
      if (const ControlLayout* layout = LayoutOf(reinterpret_cast<HWND>(lParam))) {
        OnButton(layout->role);
      }
    }
    return 0;
  case WM_VSCROLL:
    if (const ControlLayout* layout = LayoutOf(reinterpret_cast<HWND>(lParam))) {
      OnSliderScroll(layout->sliderIndex, LOWORD(wParam), HIWORD(wParam));
    }
    return 0;
  case WM_TIMER:
    if (wParam == kAutoSendTimer && autoSendOn_) {
      SendStep();
    }
    return 0;
  // Focus goes back to the control that had it when the window is activated again, as in a
  // dialog; the first control has it at start.
  case WM_ACTIVATE:
    if (LOWORD(wParam) == WA_INACTIVE && IsChild(window_, GetFocus())) {
      focusWhenDeactivated_ = GetFocus();
    }
    break;
  case WM_SETFOCUS:
    SetFocus(focusWhenDeactivated_ != nullptr ? focusWhenDeactivated_ : controls_[0]);
    return 0;
  case WM_DESTROY:
    PostQuitMessage(0);
    return 0;
  default:
    break;
  }
  return DefWindowProcA(window_, message, wParam, lParam);
}

// Created in tab order, which is the order Tab moves the focus in.
void TesterWindow::CreateControls() {
  font_ = CreateMessageFont();
  const Dpi dpi = ScreenDpi();
  const auto& layouts = ControlsInTabOrder();
  for (std::size_t tabOrder = 0; tabOrder < layouts.size(); ++tabOrder) {
    const ControlLayout& layout = layouts[tabOrder];
    HWND control =
        CreateControl(window_, layout, kFirstControlId + static_cast<int>(tabOrder), dpi);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    controls_[tabOrder] = control;
    if (layout.role == Role::Slider) {
      sliders_[static_cast<std::size_t>(layout.sliderIndex)] = control;
    }
  }
}

HWND TesterWindow::ControlWith(Role role) const {
  const auto& layouts = ControlsInTabOrder();
  for (std::size_t tabOrder = 0; tabOrder < layouts.size(); ++tabOrder) {
    if (layouts[tabOrder].role == role) {
      return controls_[tabOrder];
    }
  }
  return nullptr;
}

// HWND is the handle type of every window call: it stays one, not a pointer to const.
// cppcheck-suppress constParameter
const ControlLayout* TesterWindow::LayoutOf(HWND control) const {
  for (std::size_t tabOrder = 0; tabOrder < controls_.size(); ++tabOrder) {
    if (control != nullptr && controls_[tabOrder] == control) {
      return &ControlsInTabOrder()[tabOrder];
    }
  }
  return nullptr;
}

void TesterWindow::OnButton(Role role) {
  switch (role) {
  case Role::Lumivar:
    CallLibrary([this] { library_.Lumivar(); });
    break;
  case Role::CloseDmx:
    CallLibrary([this] { library_.CloseDmx(); });
    break;
  case Role::SetDmxRate:
    CallSetter(Role::RateBox, "SetDmxRate", &LibraryBinding::SetDmxRate);
    break;
  case Role::SetStartCode:
    CallSetter(Role::StartCodeBox, "SetStartCode", &LibraryBinding::SetStartCode);
    break;
  case Role::UpdateOnce:
    SendStep();
    break;
  case Role::EnableAutoSend:
    SwitchAutoSend(true);
    break;
  case Role::DisableAutoSend:
    SwitchAutoSend(false);
    break;
  default:
    break;
  }
}

// Only a thumb drag brings a slider's level into DmxData. Arrows, trough clicks and keys move
// the thumb one position (Home and End to the ends) and leave DmxData as it is; the send step
// picks the new position up for sliders 0 to 11.
void TesterWindow::OnSliderScroll(int sliderIndex, int request, int thumbPosition) {
  const int position = GetScrollPos(sliders_[static_cast<std::size_t>(sliderIndex)], SB_CTL);
  switch (request) {
  case SB_THUMBTRACK:
  case SB_THUMBPOSITION:
    MoveThumb(sliderIndex, thumbPosition);
    StoreLevel(sliderIndex);
    break;
  case SB_LINEUP:
  case SB_PAGEUP:
    MoveThumb(sliderIndex, position - 1);
    break;
  case SB_LINEDOWN:
  case SB_PAGEDOWN:
    MoveThumb(sliderIndex, position + 1);
    break;
  case SB_TOP:
    MoveThumb(sliderIndex, 0);
    break;
  case SB_BOTTOM:
    MoveThumb(sliderIndex, kSliderLastPosition);
    break;
  default: // SB_ENDSCROLL
    break;
  }
}

// A scroll bar control never moves its own thumb. The control keeps the position within its
// range of 0 to 255.
void TesterWindow::MoveThumb(int sliderIndex, int position) {
  SetScrollPos(sliders_[static_cast<std::size_t>(sliderIndex)], SB_CTL, position, TRUE);
}

// The level is 255 - position: the thumb at the top gives full.
void TesterWindow::StoreLevel(int sliderIndex) {
  const int position = GetScrollPos(sliders_[static_cast<std::size_t>(sliderIndex)], SB_CTL);
  const auto slot = static_cast<std::size_t>(sliderIndex);
  if (slot < dmxData_.size()) {
    dmxData_[slot] = static_cast<std::uint8_t>(kSliderLastPosition - position);
  }
}

void TesterWindow::SendStep() {
  for (int sliderIndex = 0; sliderIndex < kSlidersSent; ++sliderIndex) {
    StoreLevel(sliderIndex);
  }
  CallLibrary([this] { library_.UpdateDmx(dmxData_.data()); });
}

void TesterWindow::SwitchAutoSend(bool on) {
  if (on) {
    SetTimer(window_, kAutoSendTimer, kAutoSendIntervalMs, nullptr);
  } else {
    KillTimer(window_, kAutoSendTimer);
  }
  autoSendOn_ = on; // a tick still queued when the timer went off sends nothing
  EnableWindow(ControlWith(Role::UpdateOnce), on ? FALSE : TRUE);
}

void TesterWindow::CallSetter(Role box, const char* setter,
                              void (LibraryBinding::*call)(std::int32_t)) {
  const std::optional<std::int32_t> number = ReadLeadingNumber(TextOf(ControlWith(box)));
  if (!number) {
    ShowOwnBox(texts::NumberOutOfRange(setter));
    return;
  }
  CallLibrary([&] { (library_.*call)(*number); });
}

// One call into the library at a time. While a call has a box of the library (or of ours) on
// screen, that box's message loop runs the window's messages, and the box disables the window,
// so only an auto-send tick can come in. It is dropped: the levels cannot change while the
// window is disabled, and the library is not entered again from inside one of its own calls.
// The ticks go on by themselves once the call returns.
template <typename Call> void TesterWindow::CallLibrary(Call call) {
  if (libraryCallInProgress_) {
    return;
  }
  libraryCallInProgress_ = true;
  call();
  libraryCallInProgress_ = false;
}

void TesterWindow::ShowOwnBox(const std::string& text) {
  MessageBoxA(window_, text.c_str(), texts::kBoxTitle, MB_OK | MB_ICONWARNING);
}

} // namespace

HWND OpenTesterWindow(HINSTANCE instance, int showCommand) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &TesterWindow::Procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(LUMIVAR_TESTER_ICON));
  windowClass.hIconSm = static_cast<HICON>(
      LoadImageA(instance, MAKEINTRESOURCEA(LUMIVAR_TESTER_ICON), IMAGE_ICON,
                 GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = kWindowClass;
  if (RegisterClassExA(&windowClass) == 0) {
    return nullptr;
  }
  const Dpi dpi = ScreenDpi();
  RECT frame{0, 0, TwipsToPixels(kClientWidthTwips, dpi.x),
             TwipsToPixels(kClientHeightTwips, dpi.y)};
  AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
  HWND window = CreateWindowExA(0, kWindowClass, texts::kWindowCaption, kWindowStyle, CW_USEDEFAULT,
                                CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                                nullptr, nullptr, instance, nullptr);
  if (window != nullptr) {
    ShowWindow(window, showCommand);
    UpdateWindow(window);
  }
  return window;
}

} // namespace lumivar::tester
