/*
 * Builds the shared colour blends and fills from plain GDI calls. Mix weights each channel of two
 * colours, and FillSolid paints a rectangle with an opaque ExtTextOutW that draws no text.
 * FillGradient stacks one-pixel FillSolid strips, and DrawParentBackground shifts a child's
 * context so the parent's WM_PRINTCLIENT lands under the child.
 */
#include "ui/paint.h"

namespace karvo::ui {
namespace {

// a + (b - a) * num / den, for one colour channel.
int Between(int a, int b, int num, int den) { return a + (b - a) * num / (den > 0 ? den : 1); }

}  // namespace

COLORREF Mix(COLORREF a, COLORREF b, int b_percent) {
  auto channel = [&](int x, int y) { return (x * (100 - b_percent) + y * b_percent) / 100; };
  return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
             channel(GetBValue(a), GetBValue(b)));
}

void FillSolid(HDC dc, const RECT& rect, COLORREF color) {
  COLORREF old = SetBkColor(dc, color);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  SetBkColor(dc, old);
}

void FillGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom) {
  const int height = rect.bottom - rect.top;
  for (int y = 0; y < height; ++y) {
    // Dividing by height - 1 makes the last strip exactly `bottom`. Example: height 3 gives y 0,
    // 1, 2 over 2: top, midpoint, bottom. A one-line rectangle gives 0, which Between turns into
    // 1, so that line is `top`.
    const COLORREF color = RGB(Between(GetRValue(top), GetRValue(bottom), y, height - 1),
                               Between(GetGValue(top), GetGValue(bottom), y, height - 1),
                               Between(GetBValue(top), GetBValue(bottom), y, height - 1));
    FillSolid(dc, RECT{rect.left, rect.top + y, rect.right, rect.top + y + 1}, color);
  }
}

void DrawParentBackground(HWND child, HDC dc) {
  HWND parent = GetParent(child);
  if (!parent) return;
  POINT origin{0, 0};
  MapWindowPoints(child, parent, &origin, 1);
  POINT old_origin;
  // Shifting the origin by minus the child's position in the parent makes parent coordinates draw
  // where the child sits.
  SetViewportOrgEx(dc, -origin.x, -origin.y, &old_origin);
  SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  SetViewportOrgEx(dc, old_origin.x, old_origin.y, nullptr);
}

}  // namespace karvo::ui
