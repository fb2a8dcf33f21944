/*
 * Draws one of three GDI pictures from frame_, a counter advanced by a 50 ms timer. The timer runs
 * only while the panel is both playing and visible: Play, Stop, Show and Hide each end in
 * UpdateTimer, which starts or stops it to match. PaintClient redraws the whole client area on
 * every tick. The small styles draw a radar or a ring of dots on white; the intro style draws a
 * gradient with a grid, a radar, the title and a pulsing START pill. A left click on an intro
 * panel calls on_signal with "START".
 */
#include "shell/windows/animation_panel.h"

#include <algorithm>
#include <cmath>

#include "ui/paint.h"
#include "ui/text.h"

namespace karvo {
namespace {

constexpr char kClassName[] = "KarvoAnimationPanel";
constexpr UINT_PTR kFrameTimer = 1;
// 50 ms a frame, 20 frames a second.
constexpr UINT kFrameMs = 50;
constexpr double kPi = 3.14159265358979323846;

using ui::FillSolid;
using ui::Mix;

// Each segment gets its own pen, so callers choose colour and width per line.
void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF color, int width) {
  const ui::Pen pen = ui::SolidPen(color, width);
  ui::Selection pen_in(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// A null `fill` draws a hollow ring with the stock NULL_BRUSH; the +1 on the right and bottom is
// needed because Ellipse leaves out those edges, so the circle spans 2*radius+1 px centred on
// cx,cy.
void Circle(HDC dc, int cx, int cy, int radius, COLORREF pen_color, COLORREF* fill) {
  const ui::Pen pen = ui::SolidPen(pen_color);
  const ui::Brush brush(fill ? CreateSolidBrush(*fill) : nullptr);
  ui::Selection pen_in(dc, pen);
  ui::Selection brush_in(dc, brush ? static_cast<HGDIOBJ>(brush.Get())
                                   : GetStockObject(NULL_BRUSH));
  Ellipse(dc, cx - radius, cy - radius, cx + radius + 1, cy + radius + 1);
}

// Rings, cross hairs and a sweeping beam with a fading trail.
void Radar(HDC dc, int cx, int cy, int radius, int frame, COLORREF ring, COLORREF beam,
           COLORREF face) {
  // The filled outer disc, then three inner rings at quarter radii: a radius of 40 gives rings at
  // 10, 20 and 30.
  Circle(dc, cx, cy, radius, ring, &face);
  for (int k = 1; k <= 3; ++k) Circle(dc, cx, cy, radius * k / 4, Mix(ring, face, 35), nullptr);
  Line(dc, cx - radius, cy, cx + radius, cy, Mix(ring, face, 45), 1);
  Line(dc, cx, cy - radius, cx, cy + radius, Mix(ring, face, 45), 1);
  // 6 degrees a frame: a full turn takes 60 frames, 3 s for the intro; the small radar passes
  // frame_*2, so it turns in 1.5 s.
  double angle = frame * 6.0 * kPi / 180.0;
  const int trail = 24;
  // Drawn from the oldest trail line (t=24) to the newest, so the 2 px beam at t=0 lands last, on
  // top.
  for (int t = trail; t >= 0; --t) {
    // Each trail step lags 1.5 degrees, so the trail spans 36 degrees behind the beam.
    double a = angle - t * 1.5 * kPi / 180.0;
    int x = cx + static_cast<int>(std::lround(std::cos(a) * (radius - 1)));
    // Y is subtracted because screen y grows downward; rising angles turn the beam anticlockwise
    // on screen.
    int y = cy - static_cast<int>(std::lround(std::sin(a) * (radius - 1)));
    // Mix weight t*100/25: 0 for the beam itself, 96 for the oldest trail line.
    Line(dc, cx, cy, x, y, Mix(beam, face, t * 100 / (trail + 1)), t == 0 ? 2 : 1);
  }
  // Two blips that light up as the beam passes them.
  const double blips[2][2] = {{0.9, 0.55}, {3.6, 0.75}};
  for (const auto& b : blips) {
    // How far, in radians within [0, 2π), the beam has passed the blip; adding 8π keeps fmod's
    // argument positive in the first frames, when angle is still below the blip's angle of up to
    // 3.6.
    double behind = std::fmod(angle - b[0] + 8 * kPi, 2 * kPi);
    // 100 right at the beam, falling 60 a radian to 0 about 1.67 rad behind it; 0.5 rad behind
    // gives 70.
    int glow = std::max(0, 100 - static_cast<int>(behind * 60));
    if (glow == 0) continue;
    // Each blip sits at its fixed angle and at b[1] times the radius, truncated rather than
    // rounded.
    int x = cx + static_cast<int>(std::cos(b[0]) * radius * b[1]);
    int y = cy - static_cast<int>(std::sin(b[0]) * radius * b[1]);
    COLORREF c = Mix(face, RGB(255, 230, 120), glow);
    Circle(dc, x, y, 3, c, &c);
  }
  // Circle takes a non-const fill pointer, hence a local copy of the beam colour.
  COLORREF hub = beam;
  Circle(dc, cx, cy, 3, beam, &hub);
}

}  // namespace

// The resolution is read once from the screen DC; if that DC can't be had, dpi_ stays 96 and
// Scaled returns its input.
AnimationPanel::AnimationPanel(Style style) : style_(style) {
  ui::WindowDc screen(nullptr);
  if (screen.Get()) dpi_ = GetDeviceCaps(screen.Get(), LOGPIXELSY);
}

// The constructor is private, so every panel is made here; if window creation fails, the panel
// object is freed and null is returned.
std::unique_ptr<AnimationPanel> AnimationPanel::Create(HWND parent, int id, const RECT& bounds,
                                                       Style style) {
  const ui::WindowClass cls = ui::ClassOf<AnimationPanel>(kClassName);
  std::unique_ptr<AnimationPanel> panel(new AnimationPanel(style));
  // Created without WS_VISIBLE: a new panel stays hidden, with no timer, until Show and Play.
  if (!panel->Window::Create(cls, {.caption = "",
                                   .style = WS_CHILD | WS_CLIPSIBLINGS,
                                   .bounds = bounds,
                                   .parent = parent,
                                   .id = id}))
    return nullptr;
  return panel;
}

void AnimationPanel::Play() {
  playing_ = true;
  UpdateTimer();
}

void AnimationPanel::Stop() {
  playing_ = false;
  UpdateTimer();
}

// Resets to the first frame and repaints once; the timer is left as it was.
void AnimationPanel::Rewind() {
  frame_ = 0;
  if (hwnd()) InvalidateRect(hwnd(), nullptr, FALSE);
}

void AnimationPanel::Show() {
  if (!hwnd()) return;
  // Raised to the top of its siblings as it shows, so an intro panel covers the lists beneath it.
  SetWindowPos(hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  UpdateTimer();
}

void AnimationPanel::Hide() {
  if (!hwnd()) return;
  ShowWindow(hwnd(), SW_HIDE);
  UpdateTimer();
}

// Frames advance only while playing and seen: a panel of a hidden window
// costs nothing (its window tells it when it shows again).
void AnimationPanel::UpdateTimer() {
  if (!hwnd()) return;
  // IsWindowVisible is also false while the parent is hidden, so a panel in a hidden window keeps
  // no timer.
  const bool want = playing_ && IsWindowVisible(hwnd());
  if (want && !timer_on_) {
    // timer_on_ records whether StartTimer succeeded, so a failed start is retried on the next
    // UpdateTimer.
    timer_on_ = StartTimer(kFrameTimer, kFrameMs);
  } else if (!want && timer_on_) {
    StopTimer(kFrameTimer);
    timer_on_ = false;
  }
}

void AnimationPanel::PaintClient(HDC dc) {
  RECT r;
  GetClientRect(hwnd(), &r);
  int w = r.right, h = r.bottom;
  // The two small styles share the white face and return early; the intro drawing follows.
  if (style_ != Style::kIntro) {
    FillSolid(dc, r, RGB(255, 255, 255));
    // Half the smaller side less 3, at least 4: a 58 x 58 panel gives 26.
    int radius = std::max(4, std::min(w, h) / 2 - 3);
    int cx = w / 2, cy = h / 2;
    if (style_ == Style::kRadar) {
      Radar(dc, cx, cy, radius, frame_ * 2, RGB(40, 110, 190), RGB(60, 200, 130),
            RGB(16, 40, 80));
    } else {
      for (int k = 0; k < 10; ++k) {
        // Ten dots 36 degrees apart, moving 18 degrees a frame; the angle falls over time, so the
        // ring turns clockwise on screen.
        double a = (k * 36.0 - frame_ * 18.0) * kPi / 180.0;
        int x = cx + static_cast<int>(std::lround(std::cos(a) * radius * 0.72));
        int y = cy - static_cast<int>(std::lround(std::sin(a) * radius * 0.72));
        COLORREF c = Mix(RGB(33, 92, 176), RGB(255, 255, 255), k * 9);
        // Dot sizes shrink along the ring: with radius 26 they are 5,5,5,5,4,4,4,4,3,3 px, never
        // below 2.
        Circle(dc, x, y, std::max(2, radius / 5 - k / 4), c, &c);
      }
    }
    return;
  }

  // Intro: a deep blue field with a radar and the product name.
  ui::FillGradient(dc, r, RGB(12, 34, 74), RGB(24, 78, 150));
  // Faint grid.
  const int pitch = Scaled(24);
  for (int x = pitch / 2; x < w; x += pitch) Line(dc, x, 0, x, h, RGB(30, 66, 120), 1);
  for (int y = pitch / 2; y < h; y += pitch) Line(dc, 0, y, w, y, RGB(30, 66, 120), 1);

  // The smaller of half the height less 30 and a fifth of the width, at least 8 (design pixels):
  // at 96 dpi a 600 x 300 panel gives 120, centred at x 160.
  int radius = std::max(Scaled(8), std::min(h / 2 - Scaled(30), w / 5));
  int cx = radius + Scaled(40), cy = h / 2;
  Radar(dc, cx, cy, radius, frame_, RGB(90, 160, 235), RGB(90, 230, 160), RGB(10, 30, 64));

  // Both fonts are made once, on the first intro paint; their sizes come from the dpi_ read at
  // construction, and the negative height asks for character height.
  if (!big_font_) {
    big_font_.Reset(ui::MakeFont("Tahoma", -Scaled(26), FW_BOLD, 0, ANTIALIASED_QUALITY));
    small_font_.Reset(ui::MakeFont("Tahoma", -Scaled(12), FW_BOLD, 0, ANTIALIASED_QUALITY));
  }
  SetBkMode(dc, TRANSPARENT);
  // The text column starts 34 px right of the radar's edge.
  const int tx = cx + radius + Scaled(34);
  ui::Selection font(dc, big_font_);
  SetTextColor(dc, RGB(255, 255, 255));
  RECT title{tx, cy - Scaled(54), w - Scaled(10), cy - Scaled(18)};
  ui::PaintText(dc, "KARVO ANTI VIRUS", title, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  // This selection replaces the big font for the rest of the paint.
  ui::Selection small(dc, small_font_);  // the version and the pill's caption
  SetTextColor(dc, RGB(150, 190, 240));
  RECT version{tx + Scaled(2), cy - Scaled(16), w - Scaled(10), cy + Scaled(2)};
  ui::PaintText(dc, "4.0", version, DT_LEFT | DT_SINGLELINE | DT_VCENTER);

  // The START pill pulses gently.
  int pulse = static_cast<int>(std::lround((std::sin(frame_ * 0.15) + 1) * 12));
  RECT pill{tx, cy + Scaled(18), tx + Scaled(104), cy + Scaled(46)};
  {
    // The brush and pen live in this block only, so they are selected just for the RoundRect.
    const ui::Brush brush = ui::SolidBrush(Mix(RGB(36, 170, 104), RGB(90, 230, 160), pulse));
    const ui::Pen pen = ui::SolidPen(RGB(200, 255, 225));
    ui::Selection brush_in(dc, brush), pen_in(dc, pen);
    RoundRect(dc, pill.left, pill.top, pill.right, pill.bottom, Scaled(26), Scaled(26));
  }
  SetTextColor(dc, RGB(255, 255, 255));
  ui::PaintText(dc, "START", pill, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
}

LRESULT AnimationPanel::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER: {
      if (wp == kFrameTimer) {
        // Visibility is checked again, since the panel can be hidden between ticks, before
        // UpdateTimer stops the timer.
        ++frame_;
        if (IsWindowVisible(hwnd())) InvalidateRect(hwnd(), nullptr, FALSE);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      // Only the intro panel answers clicks; the handler is copied first, so the call still runs
      // if the owner replaces on_signal meanwhile.
      if (style_ == Style::kIntro && on_signal) {
        std::function<void(const std::string&)> handler = on_signal;
        handler("START");
      }
      return 0;
    }
    case WM_DESTROY: {
      // The timer ends with the window, so the flag is cleared; a later UpdateTimer will then
      // start a fresh one.
      timer_on_ = false;
      return 0;
    }
    default:
      return Default(msg, wp, lp);
  }
}

}  // namespace karvo
