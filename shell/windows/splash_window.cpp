/*
 * Drives the start-up splash on top of a shared SplashModel and ProgramStateModel. Show creates a
 * hidden topmost tool popup centred in the work area, builds its four labels, starts the load
 * timer and only then runs the caller's load handler under a window guard. Each timer step shows
 * the splash again, calls the hook that keeps the shield window hidden, advances the models
 * through SplashTick, copies the two text lines into their labels and repaints just the bar. The
 * step SplashTick marks as closing destroys the window and may ask for the popup; WM_CLOSE is
 * swallowed, so that step is the only way the splash ends.
 */
#include "shell/windows/splash_window.h"

#include <utility>

#include "ui/art.h"
#include "ui/gdi.h"
#include "ui/paint.h"
#include "ui/window_placement.h"

namespace karvo {

namespace {

// The one timer the splash runs; a WM_TIMER with any other identifier is ignored.
constexpr UINT_PTR kLoadTimer = 1;  // TmrLoad
constexpr int kWidth = 480, kHeight = 240;
constexpr int kBandHeight = 96;

// The bar spans the width less 24 px at each side and is 14 px tall, ending 26 px above the
// bottom: with 480 by 240 it is {24, 200, 456, 214}. Tick invalidates exactly this rectangle.
RECT BarRect() { return {24, kHeight - 40, kWidth - 24, kHeight - 26}; }

// Outlines `r` one pixel wide in `color`.
void Frame(HDC dc, const RECT& r, COLORREF color) {
  const ui::Brush brush = ui::SolidBrush(color);
  FrameRect(dc, &r, brush.Get());
}

}  // namespace

Splash::Splash(SplashModel& model, ProgramStateModel& state, Hooks hooks)
    : model_(model), state_(state), hooks_(std::move(hooks)) {}

void Splash::PaintClient(HDC dc) {
  RECT client;
  GetClientRect(hwnd(), &client);
  // Layers in order: the body gradient, the lighter top band of kBandHeight pixels, a 2 px accent
  // line under the band, the outer border and the shield at the band's left.
  ui::FillGradient(dc, client, RGB(12, 30, 76), RGB(4, 12, 36));
  ui::FillGradient(dc, RECT{0, 0, client.right, kBandHeight}, RGB(30, 70, 150), RGB(14, 36, 90));
  ui::FillSolid(dc, RECT{0, kBandHeight, client.right, kBandHeight + 2}, art::kShieldBlue);
  Frame(dc, client, RGB(70, 110, 190));
  art::DrawShield(dc, RECT{22, 16, 86, 80}, art::kShieldBlue);

  // The progress bar, 0 to 100.
  const RECT bar = BarRect();
  ui::FillSolid(dc, bar, RGB(20, 40, 90));
  RECT fill = bar;
  // The fill grows with model_.bar against kSplashBarMax, multiplied before dividing so integer
  // division loses little: at 50 of 100 on the 432 px bar, right = 24 + 432 * 50 / 100 = 240.
  fill.right = bar.left + (bar.right - bar.left) * model_.bar / kSplashBarMax;
  // At zero the fill is empty and no gradient is drawn, leaving only the dark track.
  if (fill.right > fill.left) ui::FillGradient(dc, fill, RGB(110, 200, 255), RGB(30, 120, 220));
  Frame(dc, bar, RGB(80, 120, 200));
}

void Splash::Tick() {
  // The splash shows and the shield window stays hidden.
  ShowWindow(hwnd(), SW_SHOWNA);
  // The guard is taken before the hook because the hook runs other code that can destroy this
  // window; after it the step goes on only while the window still exists.
  const ui::WindowGuard guard = Guard();
  if (hooks_.hide_shield_window) hooks_.hide_shield_window();
  if (!guard.WindowAlive()) return;
  // SplashTick moves the bar and the texts on and tells whether this step closes the splash and
  // whether the popup is due.
  const SplashTickResult result = SplashTick(model_, state_);
  load_line_->SetText(model_.load_line);
  process_line_->SetText(model_.process_line);
  const RECT bar = BarRect();
  InvalidateRect(hwnd(), &bar, FALSE);
  // Destroyed before the popup is asked for, so the popup appears with the splash already gone.
  if (result.close) Destroy();
  if (result.show_popup && hooks_.show_popup) hooks_.show_popup();
}

LRESULT Splash::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER: {
      // The closed flag drops timer messages still queued after the closing step.
      if (wp == kLoadTimer && !model_.closed) Tick();
      return 0;
    }
    case WM_CLOSE: {
      // Not passing WM_CLOSE on keeps the default handling from destroying the window on a close
      // request.
      return 0;  // only its timer closes it
    }
    case WM_DESTROY: {
      // The timer goes with the window so no step runs on a destroyed handle.
      StopTimer(kLoadTimer);
      return 0;
    }
    default:
      return Default(msg, wp, lp);
  }
}

bool Splash::Show(const std::function<void()>& on_load) {
  const ui::WindowClass cls =
      ui::ClassOf<Splash>(kClassName, art::ProgramIcon(false), IDC_APPSTARTING);
  // Centred in the work area, which leaves out the taskbar.
  const Point at = CentreIn(ui::WorkAreaPixels(), kWidth, kHeight);
  // Created without WS_VISIBLE: it stays hidden until the load handler has returned; the
  // tool-window style keeps it off the taskbar and topmost keeps it above other windows.
  if (!Create(cls, {.caption = kSplashCaption,
                    .style = WS_POPUP | WS_CLIPCHILDREN,
                    .ex_style = WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                    .bounds = {at.x, at.y, at.x + kWidth, at.y + kHeight}}))
    return false;
  heading_ = ui::Label::Create(hwnd(), kHeadingId, kSplashHeading, RECT{104, 22, kWidth - 16, 48},
                               DT_LEFT | DT_SINGLELINE | DT_VCENTER, RGB(255, 255, 255),
                               art::Font("Tahoma", 12, true));
  subheading_ = ui::Label::Create(hwnd(), kSubheadingId, kSplashSubheading,
                                  RECT{104, 50, kWidth - 16, 70},
                                  DT_LEFT | DT_SINGLELINE | DT_VCENTER, art::kAccentCyan,
                                  art::Font("Tahoma", 9, false));
  load_line_ = ui::Label::Create(hwnd(), kLoadLineId, model_.load_line,
                                 RECT{24, kBandHeight + 28, kWidth - 24, kBandHeight + 48},
                                 DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS,
                                 RGB(235, 240, 250), art::Font("Tahoma", 8.25, true));
  process_line_ = ui::Label::Create(hwnd(), kProcessLineId, model_.process_line,
                                    RECT{24, kBandHeight + 52, kWidth - 24, kBandHeight + 72},
                                    DT_LEFT | DT_SINGLELINE | DT_VCENTER, RGB(150, 180, 230),
                                    art::Font("Tahoma", 8.25, false));
  // Any label that could not be made undoes the window and reports failure before the timer
  // starts.
  if (!heading_ || !subheading_ || !load_line_ || !process_line_) {
    Destroy();
    return false;
  }
  // The timer runs from the window's load: when the load does not return
  // (the shield's monitor loop carries the message loop from there on), its
  // steps still come and show the splash.
  StartTimer(kLoadTimer, kSplashIntervalMs);
  // The load handler: the shield's tray icon, which loads the shield and
  // main windows. A second instance ends in there.
  const ui::WindowGuard guard = Guard();
  // The load handler can end the program here (a second instance), destroying this window; the
  // guard then makes Show report false without showing anything.
  if (on_load) on_load();
  if (!guard.WindowAlive()) return false;
  ShowWindow(hwnd(), SW_SHOWNORMAL);
  UpdateWindow(hwnd());
  return true;
}

}  // namespace karvo
