// What the program's own windows share: registering their window class and
// the double-buffer-friendly paint messages.
#pragma once

#include <windows.h>

namespace karvo {

// Registers a window class of this module with `proc`, `icon` (null: none)
// and `cursor` (null: none). Each class name is registered once per
// process; later calls, and a class that already exists, count as
// registered. For the UI thread only.
bool RegisterWindowClassOnce(const char* class_name, WNDPROC proc, HICON icon,
                             LPCTSTR cursor = IDC_ARROW);

// The paint messages of a window drawn whole by `paint`: no background
// erase (against flicker), WM_PAINT, and WM_PRINTCLIENT (children that draw
// their parent behind them). True, with *result set, when `msg` was one of
// them.
bool HandlePaintMessage(HWND hwnd, UINT msg, WPARAM wp, void (*paint)(HWND, HDC),
                        LRESULT* result);

}  // namespace karvo
