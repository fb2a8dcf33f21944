/*
 * Runs a single borderless popup with a looping scan animation, kept in shared PopupState. Load
 * creates it once at the bottom-right corner and reuses it while the handle is valid. Show plays a
 * 60 ms timer that steps the frame through 48 values and repaints the whole popup each time. Paint
 * draws everything off-screen and then copies it. Clicking the left shield opens the main window,
 * and clicking the close mark in the top-right hides the popup. WM_DESTROY resets the state so the
 * next Show builds it again.
 */
#include "shell/app/frm_progress.h"

#include "shell/app/mod_main.h"
#include "shell/app/shell_art.h"
#include "shell/app/window_class.h"
#include "shell/app/window_placement.h"

namespace karvo::frm_progress {

namespace {

constexpr UINT_PTR kAnimationTimer = 1;
constexpr UINT kAnimationMs = 60;
// One full sweep is 48 frames, that is 48 × 60 ms = 2.88 s.
constexpr int kFrames = 48;

// Shared by Show, Hide, Playing, Paint and WindowProc; hwnd is null before Load and after
// WM_DESTROY.
struct PopupState {
  HWND hwnd = nullptr;
  bool playing = false;
  int frame = 0;
};

PopupState& State() {
  static PopupState state;
  return state;
}

// A square whose side is the client height less 20, inset 10 px from the top-left; it is used both
// for drawing and for hit tests.
RECT LeftPicture(const RECT& client) {
  const int size = client.bottom - 20;
  return {10, 10, 10 + size, 10 + size};
}

// A 16-pixel square, 6 px from the top and right edges; this is the close mark's hit area.
RECT RightPicture(const RECT& client) { return {client.right - 22, 6, client.right - 6, 22}; }

void Paint(HWND hwnd, HDC target) {
  RECT client;
  GetClientRect(hwnd, &client);
  // Everything is drawn into a memory bitmap first and copied with one BitBlt at the end, so the
  // repaint on each tick does not flicker.
  HDC dc = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
  HGDIOBJ old_bitmap = SelectObject(dc, bitmap);

  art::FillGradient(dc, client, art::kNavyTop, art::kNavyBottom);
  HBRUSH frame = CreateSolidBrush(RGB(90, 130, 200));
  FrameRect(dc, &client, frame);
  DeleteObject(frame);
  art::DrawShield(dc, LeftPicture(client), art::kShieldGreen);

  // Close mark.
  RECT close = RightPicture(client);
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(200, 215, 240));
  HGDIOBJ old_pen = SelectObject(dc, pen);
  MoveToEx(dc, close.left + 3, close.top + 3, nullptr);
  LineTo(dc, close.right - 3, close.bottom - 3);
  MoveToEx(dc, close.right - 3, close.top + 3, nullptr);
  LineTo(dc, close.left + 3, close.bottom - 3);
  SelectObject(dc, old_pen);
  DeleteObject(pen);

  SetBkMode(dc, TRANSPARENT);
  const int text_left = LeftPicture(client).right + 10;
  HGDIOBJ old_font = SelectObject(dc, art::Font("Tahoma", 10, true));
  SetTextColor(dc, RGB(255, 255, 255));
  RECT title = {text_left, 10, client.right - 24, 28};
  DrawTextA(dc, "KARVO Guard", -1, &title, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, art::Font("Tahoma", 8, false));
  SetTextColor(dc, art::kAccentCyan);
  RECT line = {text_left, 29, client.right - 8, 44};
  DrawTextA(dc, "Real Time Protection", -1, &line, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old_font);

  // The animation: a light sweeping along a track, as a scan in progress.
  RECT track = {text_left, client.bottom - 20, client.right - 12, client.bottom - 14};
  HBRUSH track_brush = CreateSolidBrush(RGB(30, 60, 120));
  FillRect(dc, &track, track_brush);
  DeleteObject(track_brush);
  const PopupState& s = State();
  const int span = track.right - track.left;
  const int glow = span / 4;
  // Moves the glow from fully left of the track at frame 0 to fully right of it at frame 47. At 47
  // the offset is (span+glow)*47/47, so x = track.left + span.
  const int x = track.left - glow + (span + glow) * (s.frame % kFrames) / (kFrames - 1);
  for (int i = 0; i < glow; ++i) {
    const int px = x + i;
    // Parts of the glow outside the track are skipped, so it enters and leaves by being clipped.
    if (px < track.left || px >= track.right) continue;
    // Brightness peaks at 255 in the glow's middle and falls linearly toward the ends. For span
    // 160 (glow 40, half 20) an end pixel gets 255 − 3000/21 = 113. The +1 keeps the divisor
    // non-zero when glow is under 2.
    const int level = 255 - 150 * (i < glow / 2 ? glow / 2 - i : i - glow / 2) / (glow / 2 + 1);
    RECT dot = {px, track.top, px + 1, track.bottom};
    // Red is a third of the level and green three quarters of it, so every pixel stays
    // blue-tinted.
    HBRUSH b = CreateSolidBrush(RGB(level / 3, level * 3 / 4, level));
    FillRect(dc, &dot, b);
    DeleteObject(b);
  }

  BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  // The old bitmap is put back before the one created here is deleted.
  SelectObject(dc, old_bitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

void Play(bool restart) {
  PopupState& s = State();
  // Steps back one frame, wrapping: frame 0 becomes 47 rather than −1.
  if (restart) s.frame = (s.frame + kFrames - 1) % kFrames;
  s.playing = true;
  // Setting the timer again with the same id restarts its period.
  SetTimer(s.hwnd, kAnimationTimer, kAnimationMs, nullptr);
}

void Stop() {
  PopupState& s = State();
  s.playing = false;
  // Playing() reports false even when no window exists.
  if (s.hwnd) KillTimer(s.hwnd, kAnimationTimer);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT painted;
  if (HandlePaintMessage(hwnd, msg, wp, Paint, &painted)) return painted;
  switch (msg) {
    case WM_TIMER:
      if (wp == kAnimationTimer) {
        State().frame = (State().frame + 1) % kFrames;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONUP: {
      RECT client;
      GetClientRect(hwnd, &client);
      // The signed short casts keep coordinates left of or above the client origin negative.
      POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      RECT left = LeftPicture(client), right = RightPicture(client);
      if (PtInRect(&left, pt)) {
        ModMain::ShowMainWindow();
      } else if (PtInRect(&right, pt)) {
        Hide();
      }
      return 0;
    }
    case WM_SETCURSOR: {
      // A hand over the two clickable pictures.
      POINT pt;
      GetCursorPos(&pt);
      ScreenToClient(hwnd, &pt);
      RECT client;
      GetClientRect(hwnd, &client);
      RECT left = LeftPicture(client), right = RightPicture(client);
      if (PtInRect(&left, pt) || PtInRect(&right, pt)) {
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        // TRUE stops the default handler from putting the class cursor back.
        return TRUE;
      }
      break;
    }
    case WM_DESTROY:
      KillTimer(hwnd, kAnimationTimer);
      // Clears the handle and frame so that Load creates a new window instead of reusing a stale
      // handle.
      State() = PopupState{};
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

HWND Load() {
  PopupState& s = State();
  // IsWindow also catches a handle whose window is gone without this state having been reset.
  if (s.hwnd && IsWindow(s.hwnd)) return s.hwnd;
  if (!RegisterWindowClassOnce(kClassName, WindowProc, art::ProgramIcon(false))) return nullptr;
  const int w = TwipsToScreenPixels(kWidthTwips), h = TwipsToScreenPixels(kHeightTwips);
  s.hwnd = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, "KARVO Guard", WS_POPUP,
                           0, 0, w, h, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  // Created at the origin with the size converted from twips, then moved; the move happens only
  // when creation succeeded.
  if (s.hwnd) PutInBottomRightCorner(s.hwnd);
  return s.hwnd;
}

}  // namespace

void Show(bool restart) {
  HWND hwnd = Load();
  if (!hwnd) return;
  Play(restart);
  // Shows the popup without taking activation from the window the user is in.
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  InvalidateRect(hwnd, nullptr, FALSE);
}

void Hide() {
  Stop();
  if (State().hwnd) ShowWindow(State().hwnd, SW_HIDE);
}

HWND Handle() { return State().hwnd; }

bool Playing() { return State().playing; }

}  // namespace karvo::frm_progress
