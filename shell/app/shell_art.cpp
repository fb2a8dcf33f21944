/*
 * Draws the shell's shared artwork with GDI: vertical gradients, a shield outline with an optional
 * tick, and shield icons built from a colour bitmap and a mask drawn from the same outline. Icons
 * are made once per size and colour and kept in function statics. Fonts are cached by face, size
 * in tenths of a point and weight. Callers therefore get the same handles on every call, and
 * nothing here deletes a cached handle before the process ends.
 */
#include "shell/app/shell_art.h"

#include <map>
#include <string>
#include <tuple>

namespace karvo::art {

namespace {

// Linear blend from a to b at num/den. A zero or negative den counts as 1, so a one-row gradient
// does not divide by zero; for example Mix(0, 200, 3, 4) = 0 + 200*3/4 = 150.
int Mix(int a, int b, int num, int den) { return a + (b - a) * num / (den > 0 ? den : 1); }

// The shield outline scaled into the rectangle.
int ShieldOutline(const RECT& r, POINT* pts) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Eight corners on a 0 to 100 grid, clockwise from the top centre to the bottom tip at (50, 98)
  // and back up the left side; callers need room for eight points.
  const POINT unit[] = {{50, 2}, {92, 16}, {90, 52}, {78, 76}, {50, 98},
                        {22, 76}, {10, 52}, {8, 16}};
  int n = 0;
  // Integer scaling truncates: in a 16-pixel square, (92, 16) becomes (92*16/100, 16*16/100) =
  // (14, 2).
  for (const POINT& p : unit) pts[n++] = {r.left + p.x * w / 100, r.top + p.y * h / 100};
  return n;
}

}  // namespace

void FillGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom) {
  const int h = rect.bottom - rect.top;
  for (int y = 0; y < h; ++y) {
    // Dividing by h - 1 makes the last row exactly `bottom`; a one-row rectangle gets den 0,
    // treated as 1, so its single row is `top`.
    COLORREF c = RGB(Mix(GetRValue(top), GetRValue(bottom), y, h - 1),
                     Mix(GetGValue(top), GetGValue(bottom), y, h - 1),
                     Mix(GetBValue(top), GetBValue(bottom), y, h - 1));
    RECT line = {rect.left, rect.top + y, rect.right, rect.top + y + 1};
    // One brush per row, deleted straight after its row is filled.
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &line, b);
    DeleteObject(b);
  }
}

void DrawShield(HDC dc, const RECT& rect, COLORREF fill, bool check_mark) {
  POINT pts[8];
  const int n = ShieldOutline(rect, pts);
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  // The edge is 2 pixels wide for shields at least 24 wide and 1 otherwise. The old pen and brush
  // are put back before deleting, so the DC never holds deleted objects.
  HPEN edge = CreatePen(PS_SOLID, w >= 24 ? 2 : 1, RGB(235, 240, 250));
  HBRUSH body = CreateSolidBrush(fill);
  HGDIOBJ old_pen = SelectObject(dc, edge);
  HGDIOBJ old_brush = SelectObject(dc, body);
  Polygon(dc, pts, n);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(body);
  DeleteObject(edge);
  if (check_mark) {
    HPEN tick = CreatePen(PS_SOLID, w >= 24 ? 3 : 2, RGB(255, 255, 255));
    old_pen = SelectObject(dc, tick);
    // The tick runs from (30%, 48%) down to (45%, 64%), then up to (72%, 32%) of the rectangle.
    MoveToEx(dc, rect.left + w * 30 / 100, rect.top + h * 48 / 100, nullptr);
    LineTo(dc, rect.left + w * 45 / 100, rect.top + h * 64 / 100);
    LineTo(dc, rect.left + w * 72 / 100, rect.top + h * 32 / 100);
    SelectObject(dc, old_pen);
    DeleteObject(tick);
  }
}

HICON MakeShieldIcon(int size, COLORREF fill) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP color = CreateCompatibleBitmap(screen, size, size);
  // Monochrome mask, the same size as the colour bitmap.
  HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
  const RECT all = {0, 0, size, size};

  // Colour picture: black outside the shield (the mask makes it clear).
  HGDIOBJ old = SelectObject(dc, color);
  // In an icon, white mask pixels let the screen through, and black colour there leaves it
  // unchanged.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  DrawShield(dc, all, fill);
  // Mask: white (clear) everywhere but the shield.
  SelectObject(dc, mask);
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  POINT pts[8];
  const int n = ShieldOutline(all, pts);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  // The same outline, drawn with a black pen and brush, makes the shield and its edge opaque in
  // exactly the shape of the colour picture.
  Polygon(dc, pts, n);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  SelectObject(dc, old);

  ICONINFO info = {};
  info.fIcon = TRUE;
  info.hbmMask = mask;
  info.hbmColor = color;
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies the bitmaps, so both can be deleted here.
  DeleteObject(mask);
  DeleteObject(color);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return icon;
}

HICON ProgramIcon(bool small_size) {
  // Each icon is made on the first call and reused afterwards.
  static HICON small_icon = MakeShieldIcon(16, kShieldBlue);
  static HICON large_icon = MakeShieldIcon(32, kShieldBlue);
  return small_size ? small_icon : large_icon;
}

HICON QuarantineIcon() {
  static HICON icon = MakeShieldIcon(16, kShieldOrange);
  return icon;
}

HICON FlashIcon(int picture) {
  static HICON first = MakeShieldIcon(16, kShieldGreen);
  static HICON second = MakeShieldIcon(16, kShieldBlue);
  // Picture 0 is green; any other value is blue.
  return picture == 0 ? first : second;
}

HFONT Font(const char* face, double points, bool bold) {
  static std::map<std::tuple<std::string, int, bool>, HFONT> fonts;
  // Rounded to tenths of a point: 8.25 gives 82.5 + 0.5 = 83.
  const int tenths = static_cast<int>(points * 10 + 0.5);
  auto key = std::make_tuple(std::string(face), tenths, bold);
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  HDC dc = GetDC(nullptr);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(nullptr, dc);
  // A negative height asks for character height: tenths * dpi / 720 is points * dpi / 72, so at 96
  // dpi, 83 tenths gives -11.
  const int height = -MulDiv(tenths, dpi, 720);
  HFONT font = CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face);
  // A failed creation falls back to the stock GUI font, which is cached under the same key.
  if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  fonts.emplace(key, font);
  return font;
}

}  // namespace karvo::art
