#include "box_window.h"

#include <array>
#include <cstring>
#include <utility>

namespace lumivar::boxrobot {
namespace {

constexpr char kDialogClass[] = "#32770";
constexpr int kBoxTextId = 0xFFFF;
// A visible box's thread is in its modal loop and answers at once; the bound only keeps a stuck
// thread from stopping the robot.
constexpr UINT kSendTimeoutMillis = 1000;

constexpr std::array<std::pair<Button, int>, 4> kButtonIds{{
    {Button::Ok, IDOK},
    {Button::Cancel, IDCANCEL},
    {Button::Yes, IDYES},
    {Button::No, IDNO},
}};

bool HasClass(HWND window, const char* className) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return std::strcmp(name, className) == 0;
}

struct BoxSearch {
  DWORD processId;
  std::vector<HWND> boxes;
};

BOOL CALLBACK CollectVisibleBox(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<BoxSearch*>(context);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId == search.processId && IsWindowVisible(window) &&
      HasClass(window, kDialogClass)) {
    search.boxes.push_back(window);
  }
  return TRUE;
}

// InternalGetWindowText reads the text a window keeps without sending it WM_GETTEXT, which
// GetWindowText would do for a window of this process (and wait for its thread).
std::string TextOf(HWND window) {
  std::wstring wide(256, L'\0');
  int length = 0;
  while ((length = InternalGetWindowText(window, wide.data(), static_cast<int>(wide.size()))) >=
         static_cast<int>(wide.size()) - 1) {
    wide.resize(wide.size() * 2);
  }
  if (length <= 0) {
    return {};
  }
  // MessageBoxA turned the caller's text into UTF-16 with the ANSI code page; the reverse gives
  // back the caller's bytes.
  int narrowLength =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(narrowLength), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), length, narrow.data(), narrowLength, nullptr,
                      nullptr);
  return narrow;
}

bool IsDefaultPushButton(HWND button) {
  return (GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

BOOL CALLBACK FindIcon(HWND child, LPARAM found) {
  if (!HasClass(child, "Static") || (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) {
    return TRUE;
  }
  // Windows leaves the icon control out of a box without an icon; Wine keeps it, empty.
  DWORD_PTR icon = 0;
  if (SendMessageTimeoutA(child, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMillis, &icon) &&
      icon != 0) {
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
  }
  return TRUE;
}

bool HasIcon(HWND box) {
  bool found = false;
  EnumChildWindows(box, FindIcon, reinterpret_cast<LPARAM>(&found));
  return found;
}

} // namespace

std::vector<HWND> VisibleBoxesOf(DWORD processId) {
  BoxSearch search{processId, {}};
  EnumWindows(CollectVisibleBox, reinterpret_cast<LPARAM>(&search));
  return search.boxes;
}

void ReadBox(HWND box, BoxRecord& record) {
  record.window = box;
  record.title = TextOf(box);
  record.text = TextOf(GetDlgItem(box, kBoxTextId));
  for (const auto& [button, id] : kButtonIds) {
    HWND control = GetDlgItem(box, id);
    if (control == nullptr) {
      continue;
    }
    record.buttons.push_back(button);
    if (IsDefaultPushButton(control)) {
      record.defaultButton = button;
    }
  }
  record.hasIcon = HasIcon(box);
  record.owner = GetWindow(box, GW_OWNER);
  record.threadId = GetWindowThreadProcessId(box, nullptr);
}

void Press(HWND box, Button button) {
  for (const auto& [candidate, id] : kButtonIds) {
    if (candidate == button) {
      PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(id), 0);
    }
  }
}

} // namespace lumivar::boxrobot
