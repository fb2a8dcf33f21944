// Text at the window boundary. Texts in models, captions, list cells and
// menus are UTF-8; the program's windows are Unicode windows, and these
// helpers convert to UTF-16 and call the W functions, so a name in any
// script (and one outside the Basic Multilingual Plane) shows as it is.
// Conversion is winapi/wide_text.h's: a lone surrogate of a Windows name
// survives the round trip.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace karvo::ui {

// A window's text (caption, a control's text); "" when it has none.
std::string GetText(HWND window);
// Sets it; true when the window took it.
bool SetText(HWND window, std::string_view text);

// DrawTextW of `text` in `rect` (DT_CALCRECT sizes `rect`); the height of
// the text drawn, 0 on failure.
int PaintText(HDC dc, std::string_view text, RECT& rect, UINT format);
// The size of a one-line text in the device context's font.
SIZE MeasureText(HDC dc, std::string_view text);

// A font by face name; `height` as LOGFONT takes it (negative: the
// character height in pixels). Null when it cannot be made.
HFONT MakeFont(std::string_view face, int height, int weight,
               BYTE pitch_and_family = DEFAULT_PITCH | FF_SWISS, BYTE quality = DEFAULT_QUALITY);

// Appends a string item to a menu.
bool AppendMenuText(HMENU menu, UINT_PTR id, std::string_view text);

// The text upper-cased by the system (CharUpperBuffW): the letters of
// every script, as Windows compares names.
std::string UpperCase(std::string_view text);
// The result lists compare and sort with UpperCase from now on.
void UseSystemCaseFolding();

}  // namespace karvo::ui
