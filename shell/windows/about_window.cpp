/*
 * Builds the About window lazily: Show calls Load, which creates the popup once with its labels
 * and Close button, then starts an 80 ms timer. Each tick advances frame_ and repaints only the
 * left of the title band, where PaintClient draws a shield whose size pulses. Close and the
 * window's close box both call Hide, which stops the timer and the animation model and hides the
 * window without destroying it, so the next Show reuses it. The web-site label opens a fixed
 * address through the shell when clicked.
 */
#include "shell/windows/about_window.h"

#include <shellapi.h>

#include <string>

#include "shell/windows/main_window_icons.h"
#include "ui/art.h"
#include "ui/paint.h"
#include "ui/window_placement.h"
#include "winapi/wide_text.h"

namespace karvo {

namespace {

// Timer id private to this window; WM_TIMER ignores any other id.
constexpr UINT_PTR kAnimationTimer = 1;
// 80 ms a frame: one 16-frame pulse of the shield takes 1.28 s.
constexpr UINT kAnimationMs = 80;
constexpr int kWidth = 380, kHeight = 260;
// Height of the gradient title band; the repaint rectangle and the first label row are measured
// from it.
constexpr int kBandHeight = 64;

// "KARVO ANTI VIRUS 4.0": the product and its version as the program's
// version information gives them, as the status bar and the installer do.
std::string ProductLine() {
  const VersionTexts version = ReadVersionTexts();
  // An empty product name falls back to the fixed name.
  const std::string product =
      version.product_name.empty() ? std::string("KARVO ANTI VIRUS") : version.product_name;
  // Major 4, minor 0 gives "... 4.0"; the minor is not padded, so minor 10 gives "4.10".
  return product + " " + std::to_string(version.major) + "." + std::to_string(version.minor);
}

}  // namespace

void FrmAbout::PaintClient(HDC dc) {
  RECT client;
  GetClientRect(hwnd(), &client);
  // The whole client area goes white first, then the band is painted over its top.
  ui::FillSolid(dc, client, RGB(255, 255, 255));
  ui::FillGradient(dc, RECT{0, 0, client.right, kBandHeight}, art::kNavyTop, art::kNavyBottom);
  // The animation: the shield breathing in the title band.
  const int pulse = frame_ % 16;
  // A triangle wave over 16 frames: grow runs 0..7 for frames 0..7, then 8 down to 1; for frame_
  // 11, pulse is 11 and grow is 5.
  const int grow = pulse < 8 ? pulse : 16 - pulse;
  // The base square 18,8-64,56 widens by grow/2 on each side, at most 3 px (grow 7), so at its
  // largest it reaches 67,59, inside the repainted 90 x 64 area.
  art::DrawShield(dc, RECT{18 - grow / 2, 8 - grow / 2, 64 + grow / 2, 56 + grow / 2},
                  art::kShieldBlue);
}

LRESULT FrmAbout::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER: {
      // Only the animation timer repaints; other timer ids are swallowed.
      if (wp == kAnimationTimer) {
        ++frame_;
        // Just the left 90 px of the band, enough to cover the shield; FALSE skips erasing because
        // PaintClient fills every pixel itself.
        const RECT band = {0, 0, 90, kBandHeight};
        InvalidateRect(hwnd(), &band, FALSE);
      }
      return 0;
    }
    case WM_COMMAND: {
      // Close hides rather than destroys, so Load is skipped on the next Show.
      if (LOWORD(wp) == kCloseId) {
        Hide();
      } else if (LOWORD(wp) == kWebSiteId && HIWORD(wp) == STN_CLICKED) {
        // A fixed address, opened by the shell's default action.
        ShellExecuteW(hwnd(), L"open", win::Wide(kWebSite).c_str(), nullptr, L"C:\\",
                      SW_SHOWNORMAL);
      }
      return 0;
    }
    // The close box hides too; the window lives until the destructor's Destroy.
    case WM_CLOSE: {
      Hide();
      return 0;
    }
    case WM_DESTROY: {
      // The animation model returns to its defaults when the window is destroyed.
      animation_ = AnimationModel{};
      return 0;
    }
    default:
      return Default(msg, wp, lp);
  }
}

bool FrmAbout::Load() {
  // Idempotent: once the window exists, later calls report success and build nothing.
  if (hwnd()) return true;
  const ui::WindowClass cls = ui::ClassOf<FrmAbout>(kClassName, art::ProgramIcon(false));
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD ex_style = WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW;
  // Bounds are chosen so that the client area, not the frame, is kWidth x kHeight, centred on the
  // screen.
  if (!Create(cls, {.caption = kCaption, .style = style, .ex_style = ex_style,
                    .bounds = ui::CentredOnScreenForClient(kWidth, kHeight, style, ex_style)}))
    return false;
  // Cleared before adding, so labels_ holds only this window's labels.
  labels_.clear();
  // The title sits at x 80, right of the shield, in white on the band.
  labels_.push_back(ui::Label::Create(hwnd(), 0, "KARVO Guard", RECT{80, 10, kWidth - 10, 36},
                                      DT_LEFT | DT_SINGLELINE | DT_VCENTER, RGB(255, 255, 255),
                                      art::Font("Tahoma", 14, true)));
  labels_.push_back(ui::Label::Create(hwnd(), 0, ProductLine(),
                                      RECT{80, 36, kWidth - 10, 56},
                                      DT_LEFT | DT_SINGLELINE | DT_VCENTER, art::kAccentCyan,
                                      art::Font("Tahoma", 8.25, false)));
  // Caption and value rows; an id of 0 marks a plain label, while kWebSiteId marks the one value
  // WM_COMMAND acts on.
  struct Line {
    const char* caption;
    const char* text;
    int id;
  } lines[] = {{"Production", "KARVO Guard Team", 0},
               {"Company", "KARVO Labs", 0},
               {"E-mail", "support@karvo.example", 0},
               {"Web site", "www.karvo.example", kWebSiteId}};
  // Rows start 16 px below the band and step 24 px: y 80, 104, 128 and 152.
  int y_line = kBandHeight + 16;
  for (const Line& line : lines) {
    labels_.push_back(ui::Label::Create(hwnd(), 0, line.caption,
                                        RECT{24, y_line, 110, y_line + 18},
                                        DT_LEFT | DT_SINGLELINE, RGB(90, 100, 120),
                                        art::Font("Tahoma", 8.25, true)));
    // The link's value is drawn blue so it reads as a link.
    labels_.push_back(ui::Label::Create(
        hwnd(), line.id, line.text, RECT{112, y_line, kWidth - 20, y_line + 18},
        DT_LEFT | DT_SINGLELINE, line.id == kWebSiteId ? RGB(0, 70, 200) : RGB(20, 30, 60),
        art::Font("Tahoma", 8.25, false)));
    y_line += 24;
  }
  // An 84 x 24 button in the bottom-right corner, from (280,224) to (364,248).
  close_ = ui::SkinnedButton::Create(hwnd(), kCloseId, "Close",
                                     RECT{kWidth - 100, kHeight - 36, kWidth - 16, kHeight - 12});
  return true;
}

void FrmAbout::Show() {
  // If the window can't be created, Show does nothing.
  if (!Load()) return;
  animation_.Play();
  animation_.Show();
  // frame_ is not reset, so the pulse resumes where Hide left it.
  StartTimer(kAnimationTimer, kAnimationMs);
  ShowWindow(hwnd(), SW_SHOWNORMAL);
  SetForegroundWindow(hwnd());
}

void FrmAbout::Hide() {
  // Hide works before Load too: only the window's hiding needs a handle.
  animation_.Stop();
  animation_.Hide();
  StopTimer(kAnimationTimer);
  if (hwnd()) ShowWindow(hwnd(), SW_HIDE);
}

}  // namespace karvo
