/*
 * Lets tests bring up the taskbar and inspect it. TaskbarShown creates a hidden 1 by 1 tool popup
 * and adds a notification icon for it; its destructor removes the icon and then the window, and
 * Shown reports whether the icon was added. VisibleTaskbarButtons counts the visible Button-class
 * windows under Shell_TrayWnd. KeptOffTheTaskbar checks for an owner and the absence of
 * WS_EX_APPWINDOW.
 */
#include "tests/win32/taskbar_probe.h"

#include <shellapi.h>

namespace karvo::test {
namespace {

// NIM_DELETE finds the icon only by the same window and id that NIM_ADD used.
constexpr UINT kIconId = 25;

// Class names are compared case-insensitively, and only a child's own WS_VISIBLE bit counts.
// Returning TRUE keeps the enumeration going through every descendant.
BOOL CALLBACK CountVisibleButton(HWND child, LPARAM count) {
  wchar_t cls[32] = L"";
  GetClassNameW(child, cls, 32);
  if (lstrcmpiW(cls, L"Button") == 0 && (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE))
    ++*reinterpret_cast<int*>(count);
  return TRUE;
}

}  // namespace

TaskbarShown::TaskbarShown() {
  // WS_POPUP without WS_VISIBLE keeps the window hidden. If creation fails, no icon is added and
  // Shown stays false.
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"taskbar probe", WS_POPUP, 0, 0, 1, 1,
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window_) return;
  NOTIFYICONDATAW icon = {};
  icon.cbSize = sizeof icon;
  icon.hWnd = window_;
  icon.uID = kIconId;
  icon.uFlags = NIF_ICON | NIF_TIP;
  icon.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  // Copies at most 63 characters plus the terminator.
  lstrcpynW(icon.szTip, L"taskbar probe", 64);
  added_ = Shell_NotifyIconW(NIM_ADD, &icon) != FALSE;
}

TaskbarShown::~TaskbarShown() {
  if (added_) {
    NOTIFYICONDATAW icon = {};
    icon.cbSize = sizeof icon;
    icon.hWnd = window_;
    icon.uID = kIconId;
    Shell_NotifyIconW(NIM_DELETE, &icon);
  }
  if (window_) DestroyWindow(window_);
}

int VisibleTaskbarButtons() {
  HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
  // -1 separates "no taskbar" from a taskbar with zero buttons.
  if (!tray || !IsWindowVisible(tray)) return -1;
  int count = 0;
  EnumChildWindows(tray, CountVisibleButton, reinterpret_cast<LPARAM>(&count));
  return count;
}

bool KeptOffTheTaskbar(HWND window) {
  // A null handle gives false.
  return window && GetWindow(window, GW_OWNER) != nullptr &&
         !(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);
}

}  // namespace karvo::test
