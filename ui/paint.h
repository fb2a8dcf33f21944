// Colour mixing and the fills the owner-drawn windows share.
#pragma once

#include <windows.h>

namespace karvo::ui {

// `a` blended towards `b` by `b_percent` (0..100).
COLORREF Mix(COLORREF a, COLORREF b, int b_percent);

// Fills a rectangle with a solid colour without making a brush.
void FillSolid(HDC dc, const RECT& rect, COLORREF color);

// A vertical gradient: the first line `top`, the last `bottom`.
void FillGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom);

// Draws the parent's client surface behind a child (the parent paints into
// WM_PRINTCLIENT), so a child drawn over it can leave parts transparent.
void DrawParentBackground(HWND child, HDC dc);

}  // namespace karvo::ui
