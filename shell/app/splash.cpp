/*
 * Runs the splash as one window kept in a function-static SplashWindow, which holds the model, the
 * window handle and the two status labels. Show creates the window and its labels, runs the load
 * callback, then starts the load timer. Each tick passes the model to SplashTick, copies its two
 * lines into the labels and repaints only the progress bar; the tick's result decides when the
 * window is destroyed and when the animated popup shows. WM_DESTROY stops the timer and clears the
 * handle, which Show checks after the callback.
 */
#include "shell/app/splash.h"

#include "shell/app/frm_progress.h"
#include "shell/app/mod_main.h"
#include "shell/app/shell_art.h"
#include "shell/app/shell_label.h"
#include "shell/app/window_class.h"
#include "shell/app/window_placement.h"
#include "shell/models/program_state.h"

namespace karvo::splash {

namespace {

constexpr UINT_PTR kLoadTimer = 1;  // TmrLoad
constexpr int kWidth = 480, kHeight = 240;
constexpr int kBandHeight = 96;

struct SplashWindow {
  SplashModel model;
  HWND hwnd = nullptr;
  HWND load_line = nullptr;
  HWND process_line = nullptr;
};

SplashWindow& Window() {
  static SplashWindow window;
  return window;
}

// The bar sits 24 pixels in from each side and 26 to 40 pixels above the bottom: (24, 200) to
// (456, 214) in the 480 by 240 window.
RECT BarRect() { return {24, kHeight - 40, kWidth - 24, kHeight - 26}; }

void PaintBackground(HWND hwnd, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  art::FillGradient(dc, client, RGB(12, 30, 76), RGB(4, 12, 36));
  RECT band = {0, 0, client.right, kBandHeight};
  art::FillGradient(dc, band, RGB(30, 70, 150), RGB(14, 36, 90));
  RECT rule = {0, kBandHeight, client.right, kBandHeight + 2};
  HBRUSH rule_brush = CreateSolidBrush(art::kShieldBlue);
  FillRect(dc, &rule, rule_brush);
  DeleteObject(rule_brush);
  HBRUSH edge = CreateSolidBrush(RGB(70, 110, 190));
  FrameRect(dc, &client, edge);
  DeleteObject(edge);
  // A 64-pixel shield sits in the top band, left of the heading.
  art::DrawShield(dc, RECT{22, 16, 86, 80}, art::kShieldBlue);

  // The progress bar, 0 to 100.
  RECT bar = BarRect();
  HBRUSH track = CreateSolidBrush(RGB(20, 40, 90));
  FillRect(dc, &bar, track);
  DeleteObject(track);
  const int value = Window().model.bar;
  RECT fill = bar;
  // The fill is proportional: a value of half kSplashBarMax fills 216 of the bar's 432 pixels.
  fill.right = bar.left + (bar.right - bar.left) * value / kSplashBarMax;
  // At zero nothing is filled and only the empty track shows.
  if (fill.right > fill.left) art::FillGradient(dc, fill, RGB(110, 200, 255), RGB(30, 120, 220));
  HBRUSH bar_edge = CreateSolidBrush(RGB(80, 120, 200));
  FrameRect(dc, &bar, bar_edge);
  DeleteObject(bar_edge);
}

void Tick() {
  SplashWindow& w = Window();
  // Step 1: the splash shows and the shield window stays hidden.
  ShowWindow(w.hwnd, SW_SHOWNA);
  ModMain::ShieldWindow().Hide();
  const SplashTickResult result = SplashTick(w.model, ProgramState());
  label::SetText(w.load_line, w.model.load_line);
  label::SetText(w.process_line, w.model.process_line);
  RECT bar = BarRect();
  // Only the bar is invalidated; the labels repaint themselves when their text is set.
  InvalidateRect(w.hwnd, &bar, FALSE);
  if (result.close) DestroyWindow(w.hwnd);
  if (result.show_popup) frm_progress::Show(/*restart=*/false);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT painted;
  if (HandlePaintMessage(hwnd, msg, wp, PaintBackground, &painted)) return painted;
  switch (msg) {
    case WM_TIMER:
      // Once the model is closed, timer messages still in the queue do nothing.
      if (wp == kLoadTimer && !Window().model.closed) Tick();
      return 0;
    case WM_CLOSE:
      // Swallowing WM_CLOSE means Alt+F4 and similar requests leave the splash open.
      return 0;  // only its timer closes it
    case WM_DESTROY:
      KillTimer(hwnd, kLoadTimer);
      Window().hwnd = nullptr;
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

bool Show(const std::function<void()>& on_load) {
  if (!RegisterWindowClassOnce(kClassName, WindowProc, art::ProgramIcon(false), IDC_APPSTARTING))
    return false;
  SplashWindow& w = Window();
  // Every Show starts from a fresh model and empty handles.
  w = SplashWindow{};
  const Point at = CentreIn(WorkAreaPixels(), kWidth, kHeight);
  // A topmost tool window has no taskbar button; it is centred in the work area.
  w.hwnd = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, kSplashCaption,
                           WS_POPUP | WS_CLIPCHILDREN, at.x, at.y, kWidth, kHeight, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!w.hwnd) return false;
  label::Create(w.hwnd, kHeadingId, kSplashHeading, RECT{104, 22, kWidth - 16, 48},
                DT_LEFT | DT_SINGLELINE | DT_VCENTER, RGB(255, 255, 255),
                art::Font("Tahoma", 12, true));
  label::Create(w.hwnd, kSubheadingId, kSplashSubheading, RECT{104, 50, kWidth - 16, 70},
                DT_LEFT | DT_SINGLELINE | DT_VCENTER, art::kAccentCyan,
                art::Font("Tahoma", 9, false));
  w.load_line = label::Create(w.hwnd, kLoadLineId, w.model.load_line,
                              RECT{24, kBandHeight + 28, kWidth - 24, kBandHeight + 48},
                              DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS,
                              RGB(235, 240, 250), art::Font("Tahoma", 8.25, true));
  w.process_line = label::Create(w.hwnd, kProcessLineId, w.model.process_line,
                                 RECT{24, kBandHeight + 52, kWidth - 24, kBandHeight + 72},
                                 DT_LEFT | DT_SINGLELINE | DT_VCENTER, RGB(150, 180, 230),
                                 art::Font("Tahoma", 8.25, false));
  // The load handler: the shield's tray icon, which loads the shield and
  // main windows. A second instance ends in there.
  if (on_load) on_load();
  // If the window was destroyed during the callback, WM_DESTROY has already cleared w.hwnd, so no
  // timer starts and Show returns false.
  if (!w.hwnd) return false;
  // The timer starts only after the load callback, so the first tick comes after the windows are
  // loaded.
  SetTimer(w.hwnd, kLoadTimer, kSplashIntervalMs, nullptr);
  ShowWindow(w.hwnd, SW_SHOWNORMAL);
  UpdateWindow(w.hwnd);
  return true;
}

HWND Handle() { return Window().hwnd; }

const SplashModel& Model() { return Window().model; }

}  // namespace karvo::splash
