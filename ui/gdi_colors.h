// Small GDI drawing helpers shared by the owner-drawn controls and windows.
#pragma once

#include <windows.h>

namespace karvo::ui {

// `a` blended towards `b` by `b_percent` (0..100).
inline COLORREF Mix(COLORREF a, COLORREF b, int b_percent) {
  auto channel = [&](int x, int y) { return (x * (100 - b_percent) + y * b_percent) / 100; };
  return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
             channel(GetBValue(a), GetBValue(b)));
}

// Fills a rectangle with a solid colour without making a brush.
inline void FillSolid(HDC dc, const RECT& r, COLORREF color) {
  COLORREF old = SetBkColor(dc, color);
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  SetBkColor(dc, old);
}

}  // namespace karvo::ui
