/*
 * Registers each window class name at most once per process and shares the paint handling of the
 * shell's self-drawn windows. Background erasing is suppressed, and WM_PAINT and WM_PRINTCLIENT
 * both go to the same paint routine, the latter drawing into the caller's DC.
 */
#include "shell/app/window_class.h"

#include <set>
#include <string>

namespace karvo {

bool RegisterWindowClassOnce(const char* class_name, WNDPROC proc, HICON icon, LPCTSTR cursor) {
  static std::set<std::string> registered;
  if (registered.count(class_name) != 0) return true;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = cursor ? LoadCursor(nullptr, cursor) : nullptr;
  wc.hIcon = icon;
  wc.lpszClassName = class_name;
  // A class that already exists counts as registered and is remembered.
  if (RegisterClassA(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  registered.insert(class_name);
  return true;
}

bool HandlePaintMessage(HWND hwnd, UINT msg, WPARAM wp, void (*paint)(HWND, HDC),
                        LRESULT* result) {
  switch (msg) {
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      paint(hwnd, dc);
      EndPaint(hwnd, &ps);
      *result = 0;
      return true;
    }
    case WM_PRINTCLIENT:
      // WM_PRINTCLIENT draws into the DC passed in wParam; the labels use this to get their
      // parent's background.
      paint(hwnd, reinterpret_cast<HDC>(wp));
      *result = 0;
      return true;
    default:
      return false;
  }
}

}  // namespace karvo
