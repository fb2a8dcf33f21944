/*
 * Shows one status popup whose position, size, texts and animation state live in a
 * StatusPopupModel; this code copies that model onto Win32 windows. Show builds the window, its
 * labels and the Hide button on first use, then fills the model's texts and loads it against the
 * screen size. On a first load it starts a rise timer and a stay timer. When the stay ends, the
 * texts take the shield's current state and a sink timer steps the window down until the model
 * reports it done, which destroys the window. WM_NCDESTROY clears the shared state, so the next
 * Show builds everything again.
 */
#include "shell/app/pesan_karvo.h"

#include <memory>

#include "shell/app/mod_main.h"
#include "shell/app/shell_art.h"
#include "shell/app/shell_label.h"
#include "shell/app/window_class.h"
#include "shell/app/window_placement.h"
#include "ui/buttons/skinned_button.h"

namespace karvo::pesan_karvo {

namespace {

// WM_TIMER passes these IDs in WPARAM, so each must differ for WindowProc to tell the rise, stay
// and sink steps apart.
constexpr UINT_PTR kRiseTimer = 1;
constexpr UINT_PTR kStayTimer = 2;
constexpr UINT_PTR kSinkTimer = 3;
// Side of the square shield picture; the text lines end 16 px short of it.
constexpr int kPicturePx = 32;
// ButtonFrame pads this size by 8 px on each side.
constexpr int kButtonW = 64, kButtonH = 22;

// The model is in twips and the handles are in pixels; hide is released on WM_NCDESTROY.
struct PopupWindow {
  StatusPopupModel model;
  HWND hwnd = nullptr;
  HWND heading = nullptr;
  HWND lines[3] = {};
  HWND detail = nullptr;
  std::unique_ptr<ui::SkinnedButton> hide;
};

// Every function here reaches the popup through this one instance, so at most one popup exists at
// a time.
PopupWindow& Popup() {
  static PopupWindow popup;
  return popup;
}

int Px(int twips) { return TwipsToScreenPixels(twips); }

// Centres the frame horizontally near the bottom. Example: client 200x150 gives cx 100 and frame
// {60, 112, 140, 146}, and the button at left+8, top+6 spans x 68..132.
RECT ButtonFrame(const RECT& client) {
  const int cx = client.right / 2;
  return {cx - kButtonW / 2 - 8, client.bottom - kButtonH - 16, cx + kButtonW / 2 + 8,
          client.bottom - 4};
}

void PaintBackground(HWND hwnd, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  art::FillGradient(dc, client, RGB(250, 252, 255), RGB(222, 232, 248));
  // The edge brush draws both the outer border and the Hide frame, so it is deleted only after the
  // second FrameRect.
  HBRUSH edge = CreateSolidBrush(RGB(90, 130, 200));
  FrameRect(dc, &client, edge);
  // A 3-pixel strip inside the border, red when the heading is red so it matches the heading
  // colour.
  RECT band = {1, 1, client.right - 1, 4};
  HBRUSH band_brush = CreateSolidBrush(Popup().model.heading_color == kStatusRed
                                           ? art::kShieldRed
                                           : art::kShieldBlue);
  FillRect(dc, &band, band_brush);
  DeleteObject(band_brush);
  // The frame around "Hide" (a click on it sinks the popup).
  RECT frame = ButtonFrame(client);
  FrameRect(dc, &frame, edge);
  DeleteObject(edge);
  if (Popup().model.picture_visible) {
    // Sits 12 px in from the right edge at y 36, level with the first text line at 38.
    RECT picture = {client.right - kPicturePx - 12, 36, client.right - 12, 36 + kPicturePx};
    art::DrawShield(dc, picture, art::kShieldRed, false);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(dc, art::Font("Tahoma", 12, true));
    DrawTextA(dc, "!", 1, &picture, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
  }
}

// Does nothing when no window exists. HWND_TOPMOST keeps the popup above other windows on each
// step, and SWP_NOACTIVATE keeps focus where it is.
void MoveToModel() {
  PopupWindow& p = Popup();
  if (!p.hwnd) return;
  SetWindowPos(p.hwnd, HWND_TOPMOST, Px(p.model.left), Px(p.model.top), Px(p.model.width),
               Px(p.model.height), SWP_NOACTIVATE);
}

void ShowTexts() {
  PopupWindow& p = Popup();
  label::SetText(p.heading, p.model.heading);
  label::SetColor(p.heading, p.model.heading_color);
  for (int i = 0; i < 3; ++i) label::SetText(p.lines[i], p.model.lines[i]);
  label::SetText(p.detail, p.model.detail);
  // The background band depends on heading_color, so the parent is invalidated as well as the
  // labels.
  InvalidateRect(p.hwnd, nullptr, FALSE);
  RedrawWindow(p.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// Resize: the popup grows by the height of the detail text.
void FitDetail() {
  // Must run after ShowTexts so TextHeight measures the new detail text. The height is converted
  // to twips to grow the model, then the detail label and Hide button are placed from the model's
  // new size.
  PopupWindow& p = Popup();
  const int tpp = ScreenTwipsPerPixel();
  GrowStatusPopup(p.model, PixelsToTwips(label::TextHeight(p.detail), tpp));
  RECT client = {0, 0, Px(p.model.width), Px(p.model.height)};
  const int detail_h = label::TextHeight(p.detail);
  // The three lines end at y 92, so the detail starts at 96.
  SetWindowPos(p.detail, nullptr, 12, 96, client.right - 24, detail_h, SWP_NOZORDER);
  RECT frame = ButtonFrame(client);
  if (p.hide)
    SetWindowPos(p.hide->hwnd(), nullptr, frame.left + 8, frame.top + 6, kButtonW, kButtonH,
                 SWP_NOZORDER);
}

void Destroy() {
  PopupWindow& p = Popup();
  if (p.hwnd) DestroyWindow(p.hwnd);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  PopupWindow& p = Popup();
  LRESULT painted;
  // When HandlePaintMessage takes the message it draws through PaintBackground and returns true.
  if (HandlePaintMessage(hwnd, msg, wp, PaintBackground, &painted)) return painted;
  switch (msg) {
    case WM_TIMER:
      if (wp == kRiseTimer) {
        RiseTick(p.model, ScreenHeightTwips());
        // The final position is still applied after the rise ends, because MoveToModel follows.
        if (!p.model.rising) KillTimer(hwnd, kRiseTimer);
        MoveToModel();
      } else if (wp == kStayTimer) {
        // The stay is a one-shot wait, so its timer is killed before the texts switch to the
        // shield's state and the sink starts.
        KillTimer(hwnd, kStayTimer);
        StayElapsed(p.model, ModMain::ShieldWindow().Active());
        ShowTexts();
        SetTimer(hwnd, kSinkTimer, kStatusPopupTimerMs, nullptr);
      } else if (wp == kSinkTimer) {
        // SinkTick returns true once the popup has sunk fully; the window is then destroyed rather
        // than moved.
        if (SinkTick(p.model, ScreenHeightTwips())) {
          Destroy();
        } else {
          MoveToModel();
        }
      }
      return 0;
    case WM_COMMAND:
      if (LOWORD(wp) == kHideId) {
        // Only hides the window; the window and model stay for a later Show.
        HideStatusPopup(p.model);
        ShowWindow(hwnd, SW_HIDE);
      }
      return 0;
    case WM_LBUTTONUP: {
      RECT client;
      GetClientRect(hwnd, &client);
      RECT frame = ButtonFrame(client);
      // The cast through short keeps negative client coordinates negative.
      POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      if (PtInRect(&frame, pt)) {
        ClickStatusPopupFrame(p.model);
        // The rise is stopped so that only the sink timer moves the window.
        KillTimer(hwnd, kRiseTimer);
        SetTimer(hwnd, kSinkTimer, kStatusPopupTimerMs, nullptr);
      }
      return 0;
    }
    case WM_DESTROY:
      KillTimer(hwnd, kRiseTimer);
      KillTimer(hwnd, kStayTimer);
      KillTimer(hwnd, kSinkTimer);
      return 0;
    case WM_NCDESTROY:
      p.hide.reset();
      // Clears hwnd and the model, including loaded, so the next Show calls Create and starts the
      // timers again.
      p = PopupWindow{};
      break;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

bool Create() {
  if (!RegisterWindowClassOnce(kClassName, WindowProc, art::ProgramIcon(false))) return false;
  PopupWindow& p = Popup();
  const int w = Px(kStatusPopupWidth), h = Px(kStatusPopupHeight);
  // Starts at y = screen height, just below the visible screen, so the rise begins out of view;
  // WS_EX_TOOLWINDOW keeps it off the taskbar.
  p.hwnd = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, kStatusPopupCaption,
                           WS_POPUP | WS_CLIPCHILDREN, 0, GetSystemMetrics(SM_CYSCREEN), w, h,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!p.hwnd) return false;
  p.heading = label::Create(p.hwnd, kHeadingId, "", RECT{12, 8, w - 12, 32},
                            DT_LEFT | DT_SINGLELINE | DT_VCENTER, kStatusBlue,
                            art::Font("Tahoma", 12, true));
  const int text_right = w - kPicturePx - 16;
  for (int i = 0; i < 3; ++i) {
    // Rows of 18 px at y 38, 56 and 74.
    p.lines[i] = label::Create(p.hwnd, kLineIds[i], "", RECT{12, 38 + 18 * i, text_right, 56 + 18 * i},
                               DT_LEFT | DT_SINGLELINE, RGB(20, 30, 60),
                               art::Font("Tahoma", 8.25, false));
  }
  // Zero height until FitDetail measures the text.
  p.detail = label::Create(p.hwnd, kDetailId, "", RECT{12, 96, w - 12, 96}, DT_LEFT | DT_WORDBREAK,
                           RGB(60, 70, 100), art::Font("Tahoma", 8.25, false));
  RECT client = {0, 0, w, h};
  RECT frame = ButtonFrame(client);
  p.hide = ui::SkinnedButton::Create(p.hwnd, kHideId, "Hide",
                                     RECT{frame.left + 8, frame.top + 6, frame.left + 8 + kButtonW,
                                          frame.top + 6 + kButtonH});
  return true;
}

}  // namespace

void Show(bool shield_active, const std::string& detail) {
  PopupWindow& p = Popup();
  if (!p.hwnd && !Create()) return;
  SetShieldStatusTexts(p.model, shield_active);
  p.model.detail = detail;
  // Read before LoadStatusPopup, so a Show on a popup already loaded only refreshes texts and
  // position and starts no second rise or stay.
  const bool was_loaded = p.model.loaded;
  if (!LoadStatusPopup(p.model, ScreenWidthTwips(), ScreenHeightTwips())) {
    Destroy();
    return;
  }
  ShowTexts();
  FitDetail();
  if (!was_loaded) {
    SetTimer(p.hwnd, kRiseTimer, kStatusPopupTimerMs, nullptr);
    SetTimer(p.hwnd, kStayTimer, kStatusPopupStayMs, nullptr);
  }
  MoveToModel();
  ShowWindow(p.hwnd, SW_SHOWNOACTIVATE);
}

void Unload() { Destroy(); }

HWND Handle() { return Popup().hwnd; }

// The reference stays valid, but its contents reset whenever the window is destroyed.
const StatusPopupModel& Model() { return Popup().model; }

}  // namespace karvo::pesan_karvo
