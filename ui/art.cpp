/*
 * Draws the program's shield with GDI and turns it into icons, and makes fonts, keeping them for
 * the process. ShieldOutline maps an eight-point outline, given in hundredths of the rectangle,
 * onto pixels. DrawShield fills that outline and adds the tick. MakeShieldIcon draws the shield
 * twice, into a colour bitmap and a one-bit mask, and CreateIconIndirect joins the two. The icon
 * getters make their icons on first call through function-local statics, and Font caches each
 * face, size and weight it makes.
 */
#include "ui/art.h"

#include <map>
#include <string>
#include <tuple>

#include "ui/gdi.h"
#include "ui/text.h"

namespace karvo::art {

namespace {

// The shield outline scaled into the rectangle.
int ShieldOutline(const RECT& r, POINT* pts) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  const POINT unit[] = {{50, 2}, {92, 16}, {90, 52}, {78, 76}, {50, 98},
                        {22, 76}, {10, 52}, {8, 16}};
  int n = 0;
  // Multiplying before dividing keeps precision: in a 32-pixel square at the origin, {50, 2}
  // becomes {16, 0}, since 50*32/100 is 16 and 2*32/100 is 0.
  for (const POINT& p : unit) pts[n++] = {r.left + p.x * w / 100, r.top + p.y * h / 100};
  return n;
}

}  // namespace

void DrawShield(HDC dc, const RECT& rect, COLORREF fill, bool check_mark) {
  // Sized for the eight points of ShieldOutline's table.
  POINT pts[8];
  const int n = ShieldOutline(rect, pts);
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  {
    const ui::Pen edge = ui::SolidPen(RGB(235, 240, 250), w >= 24 ? 2 : 1);
    const ui::Brush body = ui::SolidBrush(fill);
    // The selections are destroyed before the pen and brush, so each object is deselected before
    // it is freed when the block ends.
    ui::Selection pen(dc, edge), brush(dc, body);
    Polygon(dc, pts, n);
  }
  if (check_mark) {
    const ui::Pen tick = ui::SolidPen(RGB(255, 255, 255), w >= 24 ? 3 : 2);
    ui::Selection pen(dc, tick);
    MoveToEx(dc, rect.left + w * 30 / 100, rect.top + h * 48 / 100, nullptr);
    LineTo(dc, rect.left + w * 45 / 100, rect.top + h * 64 / 100);
    LineTo(dc, rect.left + w * 72 / 100, rect.top + h * 32 / 100);
  }
}

HICON MakeShieldIcon(int size, COLORREF fill) {
  ui::WindowDc screen(nullptr);
  ui::MemoryDc dc(screen.Get());
  // The bitmap is made compatible with the screen, not with the memory DC, because a fresh memory
  // DC holds a one-pixel monochrome bitmap and would yield a monochrome picture.
  const ui::Bitmap color(CreateCompatibleBitmap(screen.Get(), size, size));
  const ui::Bitmap mask(CreateBitmap(size, size, 1, 1, nullptr));
  const RECT all = {0, 0, size, size};
  {
    // Colour picture: black outside the shield (the mask makes it clear).
    ui::Selection picture(dc.Get(), color);
    FillRect(dc.Get(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DrawShield(dc.Get(), all, fill);
  }
  {
    // Mask: white (clear) everywhere but the shield.
    ui::Selection picture(dc.Get(), mask);
    FillRect(dc.Get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    POINT pts[8];
    const int n = ShieldOutline(all, pts);
    ui::Selection brush(dc.Get(), GetStockObject(BLACK_BRUSH));
    // A black pen makes the mask's edge opaque too, matching the pale edge drawn in the colour
    // picture.
    ui::Selection pen(dc.Get(), GetStockObject(BLACK_PEN));
    Polygon(dc.Get(), pts, n);
  }
  ICONINFO info = {};
  info.fIcon = TRUE;
  info.hbmMask = mask.Get();
  info.hbmColor = color.Get();
  return CreateIconIndirect(&info);  // copies both bitmaps
}

HICON ProgramIcon(bool small_size) {
  // Function-local statics are built once, on first call, even with several threads.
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
  return picture == 0 ? first : second;
}

HFONT Font(const char* face, double points, bool bold) {
  static std::map<std::tuple<std::string, int, bool>, HFONT> fonts;
  // Rounding to tenths lets nearly equal sizes share an entry: 8.25 points becomes 83.
  const int tenths = static_cast<int>(points * 10 + 0.5);
  auto key = std::make_tuple(std::string(face), tenths, bold);
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  ui::WindowDc screen(nullptr);
  // Without a screen DC, 96 pixels per inch is assumed.
  const int dpi = screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
  // Tenths times dpi over 720 is points times dpi over 72: 90 tenths at 96 dpi gives 12 pixels.
  // The minus sign asks for character height rather than cell height.
  const int height = -MulDiv(tenths, dpi, 720);
  HFONT font = ui::MakeFont(face, height, bold ? FW_BOLD : FW_NORMAL);
  // The stock font is cached as well, so a face that fails is not tried again.
  if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  fonts.emplace(key, font);
  return font;
}

}  // namespace karvo::art
