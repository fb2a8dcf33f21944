#include "shell/windows/animation_panel.h"

#include <algorithm>
#include <cmath>

#include "ui/gdi_colors.h"

namespace karvo {
namespace {

constexpr char kClassName[] = "KarvoAnimationPanel";
constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT kFrameMs = 50;
constexpr double kPi = 3.14159265358979323846;

using ui::FillSolid;
using ui::Mix;

void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF color, int width) {
  HPEN pen = CreatePen(PS_SOLID, width, color);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

void Circle(HDC dc, int cx, int cy, int radius, COLORREF pen_color, COLORREF* fill) {
  HPEN pen = CreatePen(PS_SOLID, 1, pen_color);
  HBRUSH brush = fill ? CreateSolidBrush(*fill) : nullptr;
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, brush ? static_cast<HGDIOBJ>(brush)
                                             : GetStockObject(NULL_BRUSH));
  Ellipse(dc, cx - radius, cy - radius, cx + radius + 1, cy + radius + 1);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
  if (brush) DeleteObject(brush);
}

// Rings, cross hairs and a sweeping beam with a fading trail.
void Radar(HDC dc, int cx, int cy, int radius, int frame, COLORREF ring, COLORREF beam,
           COLORREF face) {
  Circle(dc, cx, cy, radius, ring, &face);
  for (int k = 1; k <= 3; ++k) Circle(dc, cx, cy, radius * k / 4, Mix(ring, face, 35), nullptr);
  Line(dc, cx - radius, cy, cx + radius, cy, Mix(ring, face, 45), 1);
  Line(dc, cx, cy - radius, cx, cy + radius, Mix(ring, face, 45), 1);
  double angle = frame * 6.0 * kPi / 180.0;
  const int trail = 24;
  for (int t = trail; t >= 0; --t) {
    double a = angle - t * 1.5 * kPi / 180.0;
    int x = cx + static_cast<int>(std::lround(std::cos(a) * (radius - 1)));
    int y = cy - static_cast<int>(std::lround(std::sin(a) * (radius - 1)));
    Line(dc, cx, cy, x, y, Mix(beam, face, t * 100 / (trail + 1)), t == 0 ? 2 : 1);
  }
  // Two blips that light up as the beam passes them.
  const double blips[2][2] = {{0.9, 0.55}, {3.6, 0.75}};
  for (const auto& b : blips) {
    double behind = std::fmod(angle - b[0] + 8 * kPi, 2 * kPi);
    int glow = std::max(0, 100 - static_cast<int>(behind * 60));
    if (glow == 0) continue;
    int x = cx + static_cast<int>(std::cos(b[0]) * radius * b[1]);
    int y = cy - static_cast<int>(std::sin(b[0]) * radius * b[1]);
    COLORREF c = Mix(face, RGB(255, 230, 120), glow);
    Circle(dc, x, y, 3, c, &c);
  }
  COLORREF hub = beam;
  Circle(dc, cx, cy, 3, beam, &hub);
}

}  // namespace

std::unique_ptr<AnimationPanel> AnimationPanel::Create(HWND parent, int id, const RECT& bounds,
                                                       Style style) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  if (!GetClassInfoExA(instance, kClassName, &wc)) {
    wc = WNDCLASSEXA{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &AnimationPanel::WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    if (!RegisterClassExA(&wc)) return nullptr;
  }
  std::unique_ptr<AnimationPanel> panel(new AnimationPanel(style));
  HWND hwnd = CreateWindowExA(0, kClassName, "", WS_CHILD | WS_CLIPSIBLINGS, bounds.left,
                              bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                              parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              instance, panel.get());
  if (!hwnd) return nullptr;
  return panel;
}

AnimationPanel::~AnimationPanel() {
  if (hwnd_) {
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    KillTimer(hwnd_, kFrameTimer);
    DestroyWindow(hwnd_);
  }
  if (big_font_) DeleteObject(big_font_);
  if (small_font_) DeleteObject(small_font_);
}

void AnimationPanel::Play() {
  playing_ = true;
  UpdateTimer();
}

void AnimationPanel::Stop() {
  playing_ = false;
  UpdateTimer();
}

void AnimationPanel::Rewind() {
  frame_ = 0;
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void AnimationPanel::Show() {
  if (!hwnd_) return;
  SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  UpdateTimer();
}

void AnimationPanel::Hide() {
  if (!hwnd_) return;
  ShowWindow(hwnd_, SW_HIDE);
  UpdateTimer();
}

// Frames advance only while playing and visible.
void AnimationPanel::UpdateTimer() {
  if (!hwnd_) return;
  // Its own visibility: the parent window may be hidden for a while.
  bool want = playing_ && (GetWindowLongA(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0;
  if (want && !timer_on_) {
    timer_on_ = SetTimer(hwnd_, kFrameTimer, kFrameMs, nullptr) != 0;
  } else if (!want && timer_on_) {
    KillTimer(hwnd_, kFrameTimer);
    timer_on_ = false;
  }
}

void AnimationPanel::Paint(HDC dc, const RECT& r) {
  int w = r.right, h = r.bottom;
  if (style_ != Style::kIntro) {
    FillSolid(dc, r, RGB(255, 255, 255));
    int radius = std::max(4, std::min(w, h) / 2 - 3);
    int cx = w / 2, cy = h / 2;
    if (style_ == Style::kRadar) {
      Radar(dc, cx, cy, radius, frame_ * 2, RGB(40, 110, 190), RGB(60, 200, 130),
            RGB(16, 40, 80));
    } else {
      for (int k = 0; k < 10; ++k) {
        double a = (k * 36.0 - frame_ * 18.0) * kPi / 180.0;
        int x = cx + static_cast<int>(std::lround(std::cos(a) * radius * 0.72));
        int y = cy - static_cast<int>(std::lround(std::sin(a) * radius * 0.72));
        COLORREF c = Mix(RGB(33, 92, 176), RGB(255, 255, 255), k * 9);
        Circle(dc, x, y, std::max(2, radius / 5 - k / 4), c, &c);
      }
    }
    return;
  }

  // Intro: a deep blue field with a radar and the product name.
  for (int y = 0; y < h; ++y) {
    RECT line{0, y, w, y + 1};
    FillSolid(dc, line, Mix(RGB(12, 34, 74), RGB(24, 78, 150), h > 1 ? y * 100 / (h - 1) : 0));
  }
  // Faint grid.
  for (int x = 12; x < w; x += 24) Line(dc, x, 0, x, h, RGB(30, 66, 120), 1);
  for (int y = 12; y < h; y += 24) Line(dc, 0, y, w, y, RGB(30, 66, 120), 1);

  int radius = std::max(8, std::min(h / 2 - 30, w / 5));
  int cx = radius + 40, cy = h / 2;
  Radar(dc, cx, cy, radius, frame_, RGB(90, 160, 235), RGB(90, 230, 160), RGB(10, 30, 64));

  if (!big_font_) {
    big_font_ = CreateFontA(-26, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                            ANTIALIASED_QUALITY, 0, "Tahoma");
    small_font_ = CreateFontA(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                              ANTIALIASED_QUALITY, 0, "Tahoma");
  }
  SetBkMode(dc, TRANSPARENT);
  int tx = cx + radius + 34;
  HGDIOBJ old_font = SelectObject(dc, big_font_);
  SetTextColor(dc, RGB(255, 255, 255));
  RECT title{tx, cy - 54, w - 10, cy - 18};
  DrawTextA(dc, "KARVO ANTI VIRUS", -1, &title, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  SelectObject(dc, small_font_);
  SetTextColor(dc, RGB(150, 190, 240));
  RECT version{tx + 2, cy - 16, w - 10, cy + 2};
  DrawTextA(dc, "4.0", -1, &version, DT_LEFT | DT_SINGLELINE | DT_VCENTER);

  // The START pill pulses gently.
  int pulse = static_cast<int>(std::lround((std::sin(frame_ * 0.15) + 1) * 12));
  RECT pill{tx, cy + 18, tx + 104, cy + 46};
  COLORREF fill = Mix(RGB(36, 170, 104), RGB(90, 230, 160), pulse);
  HBRUSH brush = CreateSolidBrush(fill);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(200, 255, 225));
  HGDIOBJ old_brush = SelectObject(dc, brush);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  RoundRect(dc, pill.left, pill.top, pill.right, pill.bottom, 26, 26);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(pen);
  DeleteObject(brush);
  SetTextColor(dc, RGB(255, 255, 255));
  DrawTextA(dc, "START", -1, &pill, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  SelectObject(dc, old_font);
}

LRESULT CALLBACK AnimationPanel::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<AnimationPanel*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<AnimationPanel*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcA(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    self->timer_on_ = false;
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  return self->Handle(msg, wp, lp);
}

LRESULT AnimationPanel::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      PAINTSTRUCT ps{};
      HDC target = msg == WM_PAINT ? BeginPaint(hwnd_, &ps) : reinterpret_cast<HDC>(wp);
      RECT r;
      GetClientRect(hwnd_, &r);
      if (r.right > 0 && r.bottom > 0) {
        HDC dc = CreateCompatibleDC(target);
        HBITMAP bitmap = CreateCompatibleBitmap(target, r.right, r.bottom);
        HGDIOBJ old = SelectObject(dc, bitmap);
        Paint(dc, r);
        BitBlt(target, 0, 0, r.right, r.bottom, dc, 0, 0, SRCCOPY);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
      }
      if (msg == WM_PAINT) EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_TIMER:
      if (wp == kFrameTimer) {
        ++frame_;
        if (IsWindowVisible(hwnd_)) InvalidateRect(hwnd_, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONUP:
      if (style_ == Style::kIntro && on_signal) {
        std::function<void(const std::string&)> handler = on_signal;
        handler("START");
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd_, msg, wp, lp);
}

}  // namespace karvo
