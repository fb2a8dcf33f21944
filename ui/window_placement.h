// Placing windows: the work area (the desktop less the taskbar), centring
// and the bottom-right corner, the topmost state, and the twips of the
// windows' designs converted with the screen's pixels per inch.
#pragma once

#include <windows.h>

#include "ui/models/placement.h"

namespace karvo::ui {

// The desktop's client rectangle less the taskbar ("Shell_TrayWnd").
Rect WorkAreaPixels();

// The bounds of a window centred on the primary screen, never off its
// top-left corner: the outer size itself, or the outer size of a window of
// that style whose client area has the size given.
RECT CentredOnScreen(int width, int height);
RECT CentredOnScreenForClient(int client_width, int client_height, DWORD style, DWORD ex_style);

// Moves the window, keeping its size.
void CentreInWorkArea(HWND window);
void PutInBottomRightCorner(HWND window);

// SetTopmost: keeps the window above all others (or stops), without moving,
// sizing or activating it.
void SetTopmost(HWND window, bool on);

// The screen's twips per pixel (15 at 96 dots per inch, 12 at 120) and a
// design size in pixels.
int ScreenTwipsPerPixel();
int TwipsToScreenPixels(int twips);

// The screen in twips, as the popups' designs measure it.
int ScreenWidthTwips();
int ScreenHeightTwips();

}  // namespace karvo::ui
