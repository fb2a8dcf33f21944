/*
 * Puts StatusPopupModel, which keeps the popup's place and size in twips and all its texts, on
 * screen. Show or ShowWarning loads the window on demand, fills the model's texts and calls
 * Present, which lets LoadStatusPopup place the model, pushes the texts to the labels, grows the
 * popup by the detail text and starts the rise and stay timers only when the model was not yet
 * loaded. The rise timer moves the window up until the model stops rising; the stay timer fires
 * once, takes the shield's state into the texts and starts the sink timer, which moves it down
 * until SinkTick reports it gone and the window is destroyed. Destroying resets the model, so the
 * next show begins afresh.
 */
#include "shell/windows/status_popup.h"

#include <utility>

#include "ui/art.h"
#include "ui/gdi.h"
#include "ui/paint.h"
#include "ui/text.h"
#include "ui/window_placement.h"

namespace karvo {

namespace {

// Three timers: rising into view, the stay, and sinking out of view.
constexpr UINT_PTR kRiseTimer = 1;
constexpr UINT_PTR kStayTimer = 2;
constexpr UINT_PTR kSinkTimer = 3;
constexpr int kPicturePx = 32;
constexpr int kButtonW = 64, kButtonH = 22;

// The model works in twips; every placement converts to screen pixels here.
int Px(int twips) { return ui::TwipsToScreenPixels(twips); }

// The Hide frame is centred, 8 px wider than the button at each side, its bottom 4 px above the
// client's: with a client 200 by 150 it is {60, 112, 140, 146}, and Hide sits 8 and 6 px inside at
// {68, 118, 132, 140}.
RECT ButtonFrame(const RECT& client) {
  const int cx = client.right / 2;
  return {cx - kButtonW / 2 - 8, client.bottom - kButtonH - 16, cx + kButtonW / 2 + 8,
          client.bottom - 4};
}

}  // namespace

PesanKarvo::PesanKarvo(StatusPopupModel& model, std::function<bool()> shield_active)
    : model_(model), shield_active_(std::move(shield_active)) {}

void PesanKarvo::PaintClient(HDC dc) {
  RECT client;
  GetClientRect(hwnd(), &client);
  ui::FillGradient(dc, client, RGB(250, 252, 255), RGB(222, 232, 248));
  const ui::Brush edge = ui::SolidBrush(RGB(90, 130, 200));
  FrameRect(dc, &client, edge.Get());
  // A 3 px band under the top edge: red when the heading is in kStatusRed, blue for any other
  // heading color.
  ui::FillSolid(dc, RECT{1, 1, client.right - 1, 4},
                model_.heading_color == kStatusRed ? art::kShieldRed : art::kShieldBlue);
  // The frame around "Hide" (a click on it sinks the popup).
  const RECT frame = ButtonFrame(client);
  FrameRect(dc, &frame, edge.Get());
  // The warning picture: a red shield in the top right corner with a white "!" centred over it.
  if (model_.picture_visible) {
    RECT picture = {client.right - kPicturePx - 12, 36, client.right - 12, 36 + kPicturePx};
    art::DrawShield(dc, picture, art::kShieldRed, false);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    ui::Selection font(dc, art::Font("Tahoma", 12, true));
    ui::PaintText(dc, "!", picture, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

void PesanKarvo::MoveToModel() {
  if (!hwnd()) return;
  // Topmost is set again on every move, and SWP_NOACTIVATE keeps the focus where it is.
  SetWindowPos(hwnd(), HWND_TOPMOST, Px(model_.left), Px(model_.top), Px(model_.width),
               Px(model_.height), SWP_NOACTIVATE);
}

void PesanKarvo::ShowTexts() {
  heading_->SetText(model_.heading);
  heading_->SetColor(model_.heading_color);
  // Each of the three line labels takes the model's line of the same index.
  for (size_t i = 0; i < lines_.size(); ++i) lines_[i]->SetText(model_.lines[i]);
  detail_->SetText(model_.detail);
  // The labels repaint themselves; the band and the picture are the popup's.
  InvalidateRect(hwnd(), nullptr, FALSE);
}

// Resize: the popup grows by the height of the detail text.
void PesanKarvo::FitDetail() {
  // The wrapped detail's height is converted to twips at the screen's twips per pixel so
  // GrowStatusPopup can grow the model; the detail label is then sized to that height at y 96, and
  // Hide is moved into the frame at the new bottom.
  const int tpp = ui::ScreenTwipsPerPixel();
  const int detail_h = detail_->TextHeight();
  GrowStatusPopup(model_, PixelsToTwips(detail_h, tpp));
  const RECT client = {0, 0, Px(model_.width), Px(model_.height)};
  SetWindowPos(detail_->hwnd(), nullptr, 12, 96, client.right - 24, detail_h, SWP_NOZORDER);
  const RECT frame = ButtonFrame(client);
  SetWindowPos(hide_->hwnd(), nullptr, frame.left + 8, frame.top + 6, kButtonW, kButtonH,
               SWP_NOZORDER);
}

LRESULT PesanKarvo::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER: {
      if (wp == kRiseTimer) {
        // The window moves after the last rise step too, so the final position is applied.
        RiseTick(model_, ui::ScreenHeightTwips());
        if (!model_.rising) StopTimer(kRiseTimer);
        MoveToModel();
      } else if (wp == kStayTimer) {
        // The stay timer is a single shot: stopped before anything else.
        StopTimer(kStayTimer);
        // The shield callback can run other code that destroys the popup, so the guard is checked
        // before the model is touched; no callback counts as not active.
        const ui::WindowGuard guard = Guard();
        const bool active = shield_active_ && shield_active_();
        if (!guard.WindowAlive()) return 0;
        // StayElapsed puts the shield's state into the texts, then sinking begins.
        StayElapsed(model_, active);
        ShowTexts();
        StartTimer(kSinkTimer, kStatusPopupTimerMs);
      } else if (wp == kSinkTimer) {
        // SinkTick returns true once the popup is out of view; the window is then destroyed, which
        // resets the model.
        if (SinkTick(model_, ui::ScreenHeightTwips())) {
          Destroy();
        } else {
          MoveToModel();
        }
      }
      return 0;
    }
    case WM_COMMAND: {
      if (LOWORD(wp) == kHideId) {
        // Hide only marks the model and hides the window; it is not destroyed and its timers are
        // left as they are.
        HideStatusPopup(model_);
        ShowWindow(hwnd(), SW_HIDE);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      RECT client;
      GetClientRect(hwnd(), &client);
      const RECT frame = ButtonFrame(client);
      // The mouse position in lParam is two signed 16-bit values; the short casts keep negative
      // coordinates negative.
      POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      if (PtInRect(&frame, pt)) {
        // A click inside the frame but outside the button itself stops the rise and starts sinking
        // at once.
        ClickStatusPopupFrame(model_);
        StopTimer(kRiseTimer);
        StartTimer(kSinkTimer, kStatusPopupTimerMs);
      }
      return 0;
    }
    case WM_DESTROY: {
      // Unloaded: the next show loads it afresh.
      model_ = StatusPopupModel{};
      return 0;
    }
    default:
      return Default(msg, wp, lp);
  }
}

bool PesanKarvo::Load() {
  // Already loaded: the existing window and controls are reused.
  if (hwnd()) return true;
  const ui::WindowClass cls = ui::ClassOf<PesanKarvo>(kClassName, art::ProgramIcon(false));
  const int w = Px(kStatusPopupWidth), h = Px(kStatusPopupHeight);
  // Created at the screen's height, just below the visible screen, so nothing shows before the
  // model places it.
  const int top = GetSystemMetrics(SM_CYSCREEN);
  if (!Create(cls, {.caption = kStatusPopupCaption,
                    .style = WS_POPUP | WS_CLIPCHILDREN,
                    .ex_style = WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                    .bounds = {0, top, w, top + h},
                    .parent = owner_.Get()}))
    return false;
  heading_ = ui::Label::Create(hwnd(), kHeadingId, "", RECT{12, 8, w - 12, 32},
                               DT_LEFT | DT_SINGLELINE | DT_VCENTER, kStatusBlue,
                               art::Font("Tahoma", 12, true));
  const int text_right = w - kPicturePx - 16;
  for (int i = 0; i < 3; ++i) {
    lines_[static_cast<size_t>(i)] =
        ui::Label::Create(hwnd(), kLineIds[i], "", RECT{12, 38 + 18 * i, text_right, 56 + 18 * i},
                          DT_LEFT | DT_SINGLELINE, RGB(20, 30, 60),
                          art::Font("Tahoma", 8.25, false));
  }
  // The detail label starts with no height; FitDetail sizes it to its text.
  detail_ = ui::Label::Create(hwnd(), kDetailId, "", RECT{12, 96, w - 12, 96},
                              DT_LEFT | DT_WORDBREAK, RGB(60, 70, 100),
                              art::Font("Tahoma", 8.25, false));
  const RECT frame = ButtonFrame(RECT{0, 0, w, h});
  hide_ = ui::SkinnedButton::Create(hwnd(), kHideId, "Hide",
                                    RECT{frame.left + 8, frame.top + 6, frame.left + 8 + kButtonW,
                                         frame.top + 6 + kButtonH});
  // If any control could not be made the window is undone and Load reports false, so Show and
  // ShowWarning then do nothing.
  bool complete = heading_ && detail_ && hide_;
  for (const auto& line : lines_) complete = complete && line;
  if (!complete) Destroy();
  return complete;
}

void PesanKarvo::Show(bool shield_active, const std::string& detail) {
  if (!Load()) return;
  SetShieldStatusTexts(model_, shield_active);
  model_.detail = detail;
  Present();
}

void PesanKarvo::ShowWarning(const std::string& heading, const std::array<std::string, 3>& lines) {
  if (!Load()) return;
  SetWarningTexts(model_, heading, lines);
  // The detail is cleared so an earlier status detail does not grow the warning.
  model_.detail.clear();
  Present();
}

void PesanKarvo::Present() {
  // The flag from before LoadStatusPopup decides the timers: when the model was already loaded the
  // popup keeps its running course and only its texts, size and place change.
  const bool was_loaded = model_.loaded;
  // A failed placement undoes the window and nothing shows.
  if (!LoadStatusPopup(model_, ui::ScreenWidthTwips(), ui::ScreenHeightTwips())) {
    Destroy();
    return;
  }
  ShowTexts();
  FitDetail();
  if (!was_loaded) {
    StartTimer(kRiseTimer, kStatusPopupTimerMs);
    StartTimer(kStayTimer, kStatusPopupStayMs);
  }
  MoveToModel();
  // Shown without activation, so it never takes the focus.
  ShowWindow(hwnd(), SW_SHOWNOACTIVATE);
}

}  // namespace karvo
