/*
 * Draws and drives the small topmost popup: a navy panel with a shield on the left, a close mark
 * on the right, two lines of text and a light that sweeps along a track. Show loads the window on
 * first use and starts a 60 ms timer. Each tick advances frame_ through 48 frames and repaints,
 * and the paint reads frame_ to place the light. Clicks and the hand cursor are hit-tested against
 * the same two picture rectangles the paint uses. Hide keeps the window but stops the timer, and
 * WM_DESTROY resets the frame.
 */
#include "shell/windows/progress_popup.h"

#include <utility>

#include "ui/art.h"
#include "ui/gdi.h"
#include "ui/paint.h"
#include "ui/text.h"
#include "ui/window_placement.h"

namespace karvo {

namespace {

// One timer id, shared by Show, Hide, the WM_TIMER branch and WM_DESTROY.
constexpr UINT_PTR kAnimationTimer = 1;
// 48 frames at 60 ms each make one sweep of about 2.9 seconds.
constexpr UINT kAnimationMs = 60;
constexpr int kFrames = 48;

// A square whose side is the client height less 20, 10 pixels in from the top-left; for a
// 73-pixel-high client that is 10..63.
RECT LeftPicture(const RECT& client) {
  const int size = client.bottom - 20;
  return {10, 10, 10 + size, 10 + size};
}

// A 16 by 16 box 6 pixels in from the top-right corner; both paint and hit tests use it, so moving
// it moves the clickable spot too.
RECT RightPicture(const RECT& client) { return {client.right - 22, 6, client.right - 6, 22}; }

}  // namespace

FrmProgress::FrmProgress(std::function<void()> open_main_window)
    : open_main_window_(std::move(open_main_window)) {}

void FrmProgress::PaintClient(HDC dc) {
  RECT client;
  GetClientRect(hwnd(), &client);
  ui::FillGradient(dc, client, art::kNavyTop, art::kNavyBottom);
  {
    const ui::Brush frame = ui::SolidBrush(RGB(90, 130, 200));
    FrameRect(dc, &client, frame.Get());
  }
  art::DrawShield(dc, LeftPicture(client), art::kShieldGreen);

  // Close mark.
  {
    const RECT close = RightPicture(client);
    const ui::Pen pen = ui::SolidPen(RGB(200, 215, 240), 2);
    ui::Selection pen_in(dc, pen);
    MoveToEx(dc, close.left + 3, close.top + 3, nullptr);
    LineTo(dc, close.right - 3, close.bottom - 3);
    MoveToEx(dc, close.right - 3, close.top + 3, nullptr);
    LineTo(dc, close.left + 3, close.bottom - 3);
  }

  SetBkMode(dc, TRANSPARENT);
  const int text_left = LeftPicture(client).right + 10;
  {
    ui::Selection font(dc, art::Font("Tahoma", 10, true));
    SetTextColor(dc, RGB(255, 255, 255));
    RECT title = {text_left, 10, client.right - 24, 28};
    ui::PaintText(dc, "KARVO Guard", title, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  }
  {
    ui::Selection font(dc, art::Font("Tahoma", 8, false));
    SetTextColor(dc, art::kAccentCyan);
    RECT line = {text_left, 29, client.right - 8, 44};
    ui::PaintText(dc, "Real Time Protection", line, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  }

  // The animation: a light sweeping along a track, as a scan in progress.
  const RECT track = {text_left, client.bottom - 20, client.right - 12, client.bottom - 14};
  ui::FillSolid(dc, track, RGB(30, 60, 120));
  const int span = track.right - track.left;
  const int glow = span / 4;
  // With a span of 100, glow is 25, and x runs from 25 left of the track at frame 0 to the track's
  // right end at frame 47, so the light enters from the left and leaves fully on the right.
  const int x = track.left - glow + (span + glow) * (frame_ % kFrames) / (kFrames - 1);
  for (int i = 0; i < glow; ++i) {
    const int px = x + i;
    // Pixels outside the track are skipped, which clips the light as it enters and leaves.
    if (px < track.left || px >= track.right) continue;
    // Brightest at the glow's centre, falling off by distance from it; with glow 25, the centre
    // gets 255 and the edge gets 255 - 150*12/13 = 117. The divisor is at least 1, so a tiny track
    // cannot divide by zero.
    const int level = 255 - 150 * (i < glow / 2 ? glow / 2 - i : i - glow / 2) / (glow / 2 + 1);
    ui::FillSolid(dc, RECT{px, track.top, px + 1, track.bottom},
                  RGB(level / 3, level * 3 / 4, level));
  }
}

LRESULT FrmProgress::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER: {
      if (wp == kAnimationTimer) {
        frame_ = (frame_ + 1) % kFrames;
        // No erase is needed: the paint fills the whole client area.
        InvalidateRect(hwnd(), nullptr, FALSE);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      RECT client;
      GetClientRect(hwnd(), &client);
      // The cast through short keeps negative coordinates negative.
      POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      const RECT left = LeftPicture(client), right = RightPicture(client);
      if (PtInRect(&left, pt)) {
        if (open_main_window_) open_main_window_();
      } else if (PtInRect(&right, pt)) {
        Hide();
      }
      return 0;
    }
    case WM_SETCURSOR: {
      // A hand over the two clickable pictures.
      POINT pt;
      // WM_SETCURSOR does not carry the mouse position, so it is read and turned into client
      // coordinates here.
      GetCursorPos(&pt);
      ScreenToClient(hwnd(), &pt);
      RECT client;
      GetClientRect(hwnd(), &client);
      const RECT left = LeftPicture(client), right = RightPicture(client);
      if (PtInRect(&left, pt) || PtInRect(&right, pt)) {
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
        return TRUE;
      }
      return Default(msg, wp, lp);
    }
    case WM_DESTROY: {
      StopTimer(kAnimationTimer);
      // The next load starts from frame 0 with a fresh animation state.
      animation_ = AnimationModel{};
      frame_ = 0;
      return 0;
    }
    default:
      return Default(msg, wp, lp);
  }
}

bool FrmProgress::Load() {
  if (hwnd()) return true;
  const ui::WindowClass cls = ui::ClassOf<FrmProgress>(kClassName, art::ProgramIcon(false));
  // 3120 by 1095 twips, which is 208 by 73 pixels at 96 dots per inch.
  const int w = ui::TwipsToScreenPixels(kWidthTwips), h = ui::TwipsToScreenPixels(kHeightTwips);
  if (!Create(cls, {.caption = "KARVO Guard",
                    .style = WS_POPUP,
                    .ex_style = WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                    .bounds = {0, 0, w, h},
                    .parent = owner_.Get()}))
    return false;
  // The window is placed only when created; later shows keep that position.
  ui::PutInBottomRightCorner(hwnd());
  return true;
}

void FrmProgress::Show(bool restart) {
  if (!Load()) return;
  // Steps one frame back, adding kFrames first so that the result stays non-negative: frame 0
  // becomes 47, frame 10 becomes 9.
  if (restart) frame_ = (frame_ + kFrames - 1) % kFrames;
  animation_.Play();
  animation_.Show();
  StartTimer(kAnimationTimer, kAnimationMs);
  // Shown without activation, so the window the user is working in keeps the focus.
  ShowWindow(hwnd(), SW_SHOWNOACTIVATE);
  InvalidateRect(hwnd(), nullptr, FALSE);
}

void FrmProgress::Hide() {
  animation_.Stop();
  animation_.Hide();
  StopTimer(kAnimationTimer);
  if (hwnd()) ShowWindow(hwnd(), SW_HIDE);
}

}  // namespace karvo
