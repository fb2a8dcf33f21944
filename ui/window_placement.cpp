/*
 * Places windows with the geometry of ui/models/placement.h. WorkAreaPixels collects the desktop
 * rectangle and the visible taskbar's rectangle and hands them to WorkArea. The moving helpers
 * pass the window's current outer size to CentreIn or BottomRightIn and move it without resizing,
 * reordering or activating it. Twip conversions use the screen's vertical dots per inch.
 */
#include "ui/window_placement.h"

#include <algorithm>

#include "ui/gdi.h"

namespace karvo::ui {

namespace {

Rect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

void MoveTo(HWND window, const Point& p) {
  SetWindowPos(window, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

Rect WorkAreaPixels() {
  RECT desktop = {};
  GetClientRect(GetDesktopWindow(), &desktop);
  std::optional<Rect> taskbar;
  if (HWND bar = FindWindowW(L"Shell_TrayWnd", nullptr)) {
    RECT r;
    // A hidden or absent taskbar leaves `taskbar` empty, so WorkArea gets no taskbar to take away.
    if (IsWindowVisible(bar) && GetWindowRect(bar, &r)) taskbar = FromRect(r);
  }
  return WorkArea(FromRect(desktop), taskbar);
}

RECT CentredOnScreen(int width, int height) {
  // The clamp at 0 keeps a window larger than the screen at its top-left corner. Example: width
  // 1200 on a 1024-pixel screen gives x 0, not -88.
  const int x = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  const int y = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
  return RECT{x, y, x + width, y + height};
}

RECT CentredOnScreenForClient(int client_width, int client_height, DWORD style, DWORD ex_style) {
  RECT frame = {0, 0, client_width, client_height};
  // Grows the client rectangle by the frame of that style (with no menu bar), giving the outer
  // size to centre.
  AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  return CentredOnScreen(frame.right - frame.left, frame.bottom - frame.top);
}

void CentreInWorkArea(HWND window) {
  RECT r;
  if (!window || !GetWindowRect(window, &r)) return;
  MoveTo(window, CentreIn(WorkAreaPixels(), r.right - r.left, r.bottom - r.top));
}

void PutInBottomRightCorner(HWND window) {
  RECT r;
  if (!window || !GetWindowRect(window, &r)) return;
  MoveTo(window, BottomRightIn(WorkAreaPixels(), r.right - r.left, r.bottom - r.top));
}

void SetTopmost(HWND window, bool on) {
  if (!window) return;
  SetWindowPos(window, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

int ScreenTwipsPerPixel() {
  WindowDc screen(nullptr);
  // Falls back to 96 dots per inch when the screen's device context cannot be had.
  return TwipsPerPixel(screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96);
}

int TwipsToScreenPixels(int twips) { return TwipsToPixels(twips, ScreenTwipsPerPixel()); }

int ScreenWidthTwips() { return PixelsToTwips(GetSystemMetrics(SM_CXSCREEN), ScreenTwipsPerPixel()); }

int ScreenHeightTwips() {
  return PixelsToTwips(GetSystemMetrics(SM_CYSCREEN), ScreenTwipsPerPixel());
}

}  // namespace karvo::ui
