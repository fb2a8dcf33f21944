// Placing windows: the work area (the desktop less the taskbar), centring
// and the bottom-right corner, the topmost state, and the twips of the
// windows' designs converted with the screen's pixels per inch.
#pragma once

#include <windows.h>

#include "ui/models/placement.h"

namespace karvo::ui {

// The desktop's client rectangle less the taskbar ("Shell_TrayWnd").
Rect WorkAreaPixels();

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
