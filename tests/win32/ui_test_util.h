// Helpers for tests that drive real windows: pumping the message queue,
// reading window texts and pixels, and saving screenshots as artifacts.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace karvo::test {

// The first top-level window of process `pid` with class `cls` (only a
// visible one when `visible_only`); nullptr when there is none.
HWND FindProcessWindow(DWORD pid, const char* cls, bool visible_only = false);

// Waits until `done` holds, polling every `poll_ms`; false on time-out.
bool WaitUntil(const std::function<bool()>& done, DWORD timeout_ms, DWORD poll_ms = 5);

// Dispatches the thread's pending messages for about `ms` milliseconds.
void PumpMessages(DWORD ms = 50);

// A window's text (WM_GETTEXT through the W function), UTF-8.
std::string WindowText(HWND hwnd);
// The text of the child `id` of `parent` (which may belong to another
// process; a hung window gives "" after 2 s).
std::string ChildText(HWND parent, int id);

// The text of a list view's cell (LVM_GETITEMTEXTW), UTF-8.
std::string ListCellText(HWND list, int item, int sub_item);

// A picture of the window as it is on screen (frame included), as a DIB
// section the caller deletes; null on failure. `width` and `height` get its size.
HBITMAP CaptureWindow(HWND hwnd, int& width, int& height);

// The screen where the window is, as the user sees it (what lies over it
// included; layered and animated windows too), as a DIB section the caller
// deletes; null on failure.
HBITMAP CaptureScreenOf(HWND hwnd, int& width, int& height);

// The colour of one pixel of a captured picture.
COLORREF PixelAt(HBITMAP bitmap, int x, int y);

// Writes a 24-bit BMP into the folder named by KARVO_ARTIFACTS_DIR (when
// set) and returns its path, or "" when there is no such folder or the
// write fails.
std::string SaveArtifactBmp(HBITMAP bitmap, const std::string& name);
// What the screen shows where `hwnd` is (a window of any process), saved
// as an artifact; its path, "" when nothing was saved.
std::string SaveScreenPicture(HWND hwnd, const std::string& name);

}  // namespace karvo::test
