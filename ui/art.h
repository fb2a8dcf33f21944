// The program's own pictures and type: the shield picture and icons (drawn
// at run time, so the program needs no picture files), the colours of its
// dark bands and the fonts of its windows.
#pragma once

#include <windows.h>

namespace karvo::art {

inline constexpr COLORREF kNavyTop = RGB(20, 44, 104);
inline constexpr COLORREF kNavyBottom = RGB(6, 18, 52);
inline constexpr COLORREF kShieldBlue = RGB(40, 120, 220);
inline constexpr COLORREF kShieldGreen = RGB(40, 170, 90);
inline constexpr COLORREF kShieldOrange = RGB(230, 140, 30);
inline constexpr COLORREF kShieldRed = RGB(210, 50, 40);
inline constexpr COLORREF kAccentCyan = RGB(120, 200, 255);

// The program's shield with a check mark, filling the rectangle.
void DrawShield(HDC dc, const RECT& rect, COLORREF fill, bool check_mark = true);

// A shield icon of `size` pixels (16 or 32); the caller destroys it.
HICON MakeShieldIcon(int size, COLORREF fill);

// The program's icons, made once and kept for the process.
HICON ProgramIcon(bool small_size = true);   // blue shield
HICON QuarantineIcon();                      // orange shield
HICON FlashIcon(int picture);                // the tray host's two pictures

// A font by face name and size in points (tenths allowed) at the screen's
// pixels per inch, made once per combination and kept for the process.
HFONT Font(const char* face, double points, bool bold);

}  // namespace karvo::art
