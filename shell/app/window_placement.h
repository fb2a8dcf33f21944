// Placing windows in the work area (the desktop less the taskbar), and the
// twips-to-pixels conversion of the windows' designs.
#pragma once

#include <windows.h>

#include "shell/models/placement.h"

namespace karvo {

// The desktop's client rectangle less the taskbar ("Shell_TrayWnd").
Rect WorkAreaPixels();

// Moves the window, keeping its size.
void CentreInWorkArea(HWND window);
void PutInBottomRightCorner(HWND window);

// The screen's twips per pixel and a design size in pixels.
int ScreenTwipsPerPixel();
int TwipsToScreenPixels(int twips);

// The screen in twips, as the popups' designs measure it.
int ScreenWidthTwips();
int ScreenHeightTwips();

}  // namespace karvo
