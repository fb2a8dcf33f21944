/*
 * Builds and runs a single About window that is kept for the program's whole run. Show creates it
 * on first use and starts an 80 ms timer. Each tick advances a frame counter and repaints only the
 * left part of the title band, where PaintBackground draws the shield one size larger or smaller.
 * Close, the caption's close box and Hide all only hide the window and stop the timer. The window
 * is destroyed only at WM_NCDESTROY, which clears the shared state so that the next Show builds it
 * again.
 */
#include "shell/app/frm_about.h"

#include <shellapi.h>

#include <memory>

#include "shell/app/shell_art.h"
#include "shell/app/shell_label.h"
#include "shell/app/window_class.h"
#include "ui/buttons/skinned_button.h"

namespace karvo::frm_about {

namespace {

// Timer id used by Show, Hide and WindowProc.
constexpr UINT_PTR kAnimationTimer = 1;
constexpr int kWidth = 380, kHeight = 260;
// Height of the navy title band across the top of the client area.
constexpr int kBandHeight = 64;

// The window's one piece of shared state: its handle, the owned Close button and the animation
// frame counter.
struct AboutWindow {
  HWND hwnd = nullptr;
  std::unique_ptr<ui::SkinnedButton> close;
  int frame = 0;
};

// Function-local static, so all callers share the same instance, and it is created on first call.
AboutWindow& About() {
  static AboutWindow about;
  return about;
}

void PaintBackground(HWND hwnd, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RECT band = {0, 0, client.right, kBandHeight};
  art::FillGradient(dc, band, art::kNavyTop, art::kNavyBottom);
  // The animation: the shield breathing in the title band.
  const int pulse = About().frame % 16;
  // Gives a triangle wave over 16 frames: grow rises 0..8 and then falls back toward 0. For
  // example, frame 5 and frame 12 give grow 5 and grow 4.
  const int grow = pulse < 8 ? pulse : 16 - pulse;
  // Grows the shield around a fixed centre. For grow 4 the rect becomes {16, 6, 66, 58}; at most
  // grow 8 it spans x 14..68.
  RECT shield = {18 - grow / 2, 8 - grow / 2, 64 + grow / 2, 56 + grow / 2};
  art::DrawShield(dc, shield, art::kShieldBlue);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT painted;
  if (HandlePaintMessage(hwnd, msg, wp, PaintBackground, &painted)) return painted;
  switch (msg) {
    case WM_TIMER:
      if (wp == kAnimationTimer) {
        ++About().frame;
        // Ninety pixels cover the widest shield (right edge 68), so the text labels to the right
        // are not repainted on each tick.
        RECT band = {0, 0, 90, kBandHeight};
        // FALSE skips erasing, because PaintBackground fills the whole area itself.
        InvalidateRect(hwnd, &band, FALSE);
      }
      return 0;
    case WM_COMMAND:
      // The Close button reports its id here; the window is hidden, not destroyed.
      if (LOWORD(wp) == kCloseId) {
        Hide();
      } else if (LOWORD(wp) == kWebSiteId && HIWORD(wp) == STN_CLICKED) {
        // A fixed address, opened by the shell's default action.
        ShellExecuteA(hwnd, "open", kWebSite, nullptr, "C:\\", SW_SHOWNORMAL);
      }
      return 0;
    case WM_CLOSE:
      // The caption's close box also only hides, so the window and its controls are reused by the
      // next Show.
      Hide();
      return 0;
    case WM_NCDESTROY:
      // Resets handle, button and frame, so Show sees no window and creates a new one.
      About() = AboutWindow{};
      break;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

bool Create() {
  // The class is registered only once, so calling Create again after a destroy does not fail here.
  if (!RegisterWindowClassOnce(kClassName, WindowProc, art::ProgramIcon(false))) return false;
  AboutWindow& a = About();
  RECT frame = {0, 0, kWidth, kHeight};
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  // Enlarges the rect by the caption and frame, so the client area itself is exactly 380 by 260.
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  // Centres the outer frame on the primary screen.
  const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  a.hwnd = CreateWindowExA(WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW, kClassName, kCaption, style, x,
                           y, w, h, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!a.hwnd) return false;
  // The title and subtitle sit in the navy band to the right of the shield, in white and cyan.
  label::Create(a.hwnd, 0, "KARVO Guard", RECT{80, 10, kWidth - 10, 36},
                DT_LEFT | DT_SINGLELINE | DT_VCENTER, RGB(255, 255, 255),
                art::Font("Tahoma", 14, true));
  label::Create(a.hwnd, 0, "KARVO ANTI VIRUS 4.0", RECT{80, 36, kWidth - 10, 56},
                DT_LEFT | DT_SINGLELINE | DT_VCENTER, art::kAccentCyan,
                art::Font("Tahoma", 8.25, false));
  struct Line {
    const char* caption;
    const char* text;
    int id;
  } lines[] = {{"Production", "KARVO Guard Team", 0},
               {"Company", "KARVO Labs", 0},
               {"E-mail", "support@karvo.example", 0},
               {"Web site", "www.karvo.example", kWebSiteId}};
  // The rows start 16 px below the band, at y 80, and each one is 24 px lower: 80, 104, 128, 152.
  int y_line = kBandHeight + 16;
  for (const Line& line : lines) {
    label::Create(a.hwnd, 0, line.caption, RECT{24, y_line, 110, y_line + 18},
                  DT_LEFT | DT_SINGLELINE, RGB(90, 100, 120), art::Font("Tahoma", 8.25, true));
    // Only the web-site row gets a control id and a blue colour, which is why only its click
    // reaches the kWebSiteId branch in WindowProc.
    label::Create(a.hwnd, line.id, line.text, RECT{112, y_line, kWidth - 20, y_line + 18},
                  DT_LEFT | DT_SINGLELINE,
                  line.id == kWebSiteId ? RGB(0, 70, 200) : RGB(20, 30, 60),
                  art::Font("Tahoma", 8.25, false));
    y_line += 24;
  }
  // Placed 16 px from the right and 12 px from the bottom, giving {280, 224, 364, 248}.
  a.close = ui::SkinnedButton::Create(a.hwnd, kCloseId, "Close",
                                      RECT{kWidth - 100, kHeight - 36, kWidth - 16, kHeight - 12});
  return true;
}

}  // namespace

void Show() {
  AboutWindow& a = About();
  // Creates the window lazily; if creation fails, nothing is shown and no timer is set.
  if (!a.hwnd && !Create()) return;
  // Setting the timer again on each Show just restarts it with the same id.
  SetTimer(a.hwnd, kAnimationTimer, 80, nullptr);
  ShowWindow(a.hwnd, SW_SHOWNORMAL);
  SetForegroundWindow(a.hwnd);
}

void Hide() {
  AboutWindow& a = About();
  // Nothing to do before the first Show.
  if (!a.hwnd) return;
  KillTimer(a.hwnd, kAnimationTimer);
  ShowWindow(a.hwnd, SW_HIDE);
}

HWND Handle() { return About().hwnd; }

}  // namespace karvo::frm_about
