/*
 * Builds and runs the quarantine monitor: a fixed-size captioned popup with a navy band, a list
 * bound to the model's Qrtna rows, hint labels and a column of skinned buttons on the right. Every
 * position is designed in 96-dpi pixels and scaled by the screen's dpi wherever it is used. Create
 * makes the window and its controls once. Both button notifications and clicks on the painted
 * frames around three buttons go through Run, which calls the matching handler and then syncs the
 * list if the window still exists. WM_CLOSE is ignored.
 */
#include "shell/windows/quarantine_monitor.h"

#include <commctrl.h>
#include <windowsx.h>

#include <utility>

#include "ui/art.h"
#include "ui/gdi.h"
#include "ui/paint.h"
#include "ui/window_placement.h"

namespace karvo {
namespace {

// The design, in pixels at 96 dots per inch.
constexpr int kClientWidth = 560;
constexpr int kClientHeight = 400;
constexpr int kBandHeight = 64;
constexpr int kMargin = 16;
constexpr int kListWidth = 360;
constexpr int kListTop = 98;
constexpr int kListBottom = 296;
// 16 + 360 + 16 = 392, so the button column starts 392 pixels in and is 560 - 392 - 16 = 152
// pixels wide.
constexpr int kColumnX = kMargin + kListWidth + 16;
constexpr int kColumnWidth = kClientWidth - kColumnX - kMargin;
constexpr int kButtonHeight = 30;
constexpr int kFramePad = 8;

constexpr COLORREF kHeadingText = RGB(22, 62, 132);
constexpr COLORREF kHintText = RGB(100, 108, 120);
constexpr COLORREF kFrameFace = RGB(240, 244, 250);
constexpr COLORREF kFrameLine = RGB(200, 210, 226);

// MulDiv rounds the result; for example, 560 at 144 dpi gives 840.
int Scaled(int pixels, int dpi) { return MulDiv(pixels, dpi, 96); }

RECT ScaledRect(int left, int top, int right, int bottom, int dpi) {
  return RECT{Scaled(left, dpi), Scaled(top, dpi), Scaled(right, dpi), Scaled(bottom, dpi)};
}

// Layout, control creation and every paint ask for this again, so they agree as long as the dpi
// stays the same; with no screen DC it falls back to 96, meaning no scaling.
int ScreenDpi() {
  ui::WindowDc screen(nullptr);
  return screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSX) : 96;
}

}  // namespace

FormQuarantine::FormQuarantine(QuarantineWindowModel& model, FormQuarantineHandlers handlers)
    : model_(model), handlers_(std::move(handlers)) {}

FormQuarantine::~FormQuarantine() {
  // The control wrappers are released while the parent window still exists.
  buttons_.clear();
  labels_.clear();
  Destroy();
}

bool FormQuarantine::Create() {
  if (hwnd()) return true;
  const ui::WindowClass cls = ui::ClassOf<FormQuarantine>(kClassName, art::QuarantineIcon());
  const int dpi = ScreenDpi();
  // Fixed size and no control box: no system menu, no close, minimise or
  // maximise button.
  const DWORD style = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
  const DWORD ex_style = WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT;
  // The bounds are worked out from the wanted client size, so the client area is exactly the
  // scaled 560 by 400 whatever the caption's height.
  const RECT bounds = ui::CentredOnScreenForClient(Scaled(kClientWidth, dpi),
                                                   Scaled(kClientHeight, dpi), style, ex_style);
  if (!Window::Create(cls, {.caption = kQuarantineCaption, .style = style, .ex_style = ex_style,
                            .bounds = bounds}))
    return false;
  CreateControls();
  Refresh();
  return true;
}

void FormQuarantine::CreateControls() {
  const int dpi = ScreenDpi();
  auto r = [dpi](int left, int top, int right, int bottom) {
    return ScaledRect(left, top, right, bottom, dpi);
  };
  HFONT bold = art::Font("Tahoma", 8.25, true);
  HFONT regular = art::Font("Tahoma", 8.25, false);

  // The title and the caption line sit inside the 64-pixel band, to the right of the shield drawn
  // at 18..64.
  labels_.push_back(ui::Label::Create(hwnd(), kTitleId, kQuarantineTitle,
                                      r(76, 8, kClientWidth - kMargin, 40),
                                      DT_LEFT | DT_SINGLELINE | DT_VCENTER, RGB(255, 255, 255),
                                      art::Font("Tahoma", 16, true)));
  labels_.push_back(ui::Label::Create(hwnd(), 0, kQuarantineCaption,
                                      r(78, 40, kClientWidth - kMargin, 58),
                                      DT_LEFT | DT_SINGLELINE | DT_VCENTER, art::kAccentCyan,
                                      regular));
  labels_.push_back(ui::Label::Create(hwnd(), kListLabelId, kQuarantineListLabel,
                                      r(kMargin, 74, kMargin + kListWidth, 94),
                                      DT_LEFT | DT_SINGLELINE | DT_VCENTER, kHeadingText, bold));
  labels_.push_back(ui::Label::Create(hwnd(), kSelectLabelId, kQuarantineSelectLabel,
                                      r(kMargin, 304, kMargin + kListWidth, 338),
                                      DT_LEFT | DT_WORDBREAK, kHintText, regular));
  labels_.push_back(ui::Label::Create(hwnd(), kAutoLabelId, kQuarantineAutoLabel,
                                      r(kMargin, 342, kMargin + kListWidth, kClientHeight - 8),
                                      DT_LEFT | DT_WORDBREAK, kHintText, regular));

  HWND list = ui::ListViewBinding::CreateListView(
      hwnd(), kListId, r(kMargin, kListTop, kMargin + kListWidth, kListBottom), model_.Qrtna,
      regular, nullptr);
  list_.Bind(list, model_.Qrtna, /*icons=*/false);

  // The framed buttons' tops are 56 apart (146, 202 and 258 at 96 dpi), which leaves room for each
  // frame's 8-pixel pad above and below a 30-pixel button. BACK TO MENU ends 16 pixels above the
  // bottom.
  struct ButtonSpec {
    int id;
    const char* caption;
    int top;
    bool framed;
    ui::ButtonSkin skin;
  } specs[] = {
      {kRefreshId, kRefreshListCaption, kListTop, false, ui::SkinNeutral()},
      {kDeleteSelectedId, kDeleteSelectedCaption, kListTop + 48, true, ui::SkinDanger()},
      {kDeleteAllId, kDeleteAllCaption, kListTop + 48 + 56, true, ui::SkinDanger()},
      {kRestoreId, kRestoreCaption, kListTop + 48 + 112, true, ui::SkinAccent()},
      {kBackId, kBackToMenuCaption, kClientHeight - kMargin - 34, false, ui::SkinNeutral()},
  };
  // Only framed specs take a frame slot, and no more than frames_ has room for.
  size_t frame = 0;
  for (const ButtonSpec& spec : specs) {
    const int height = spec.id == kBackId ? 34 : kButtonHeight;
    const int inset = spec.framed ? kFramePad : 0;
    auto button = ui::SkinnedButton::Create(
        hwnd(), spec.id, spec.caption,
        r(kColumnX + inset, spec.top, kColumnX + kColumnWidth - inset, spec.top + height),
        spec.skin);
    // A button that fails to be created is left out, but its frame is still recorded below.
    if (button) {
      button->SetFont(bold);
      buttons_.push_back(std::move(button));
    }
    if (spec.framed && frame < frames_.size()) {
      // For the delete-selected button this gives the frame 392..544 by 138..184 at 96 dpi, around
      // a button inset to 400..536.
      frames_[frame++] = {spec.id, r(kColumnX, spec.top - kFramePad, kColumnX + kColumnWidth,
                                     spec.top + height + kFramePad)};
    }
  }
}

RECT FormQuarantine::FrameOf(int button_id) const {
  for (const ActionFrame& f : frames_) {
    if (f.button_id == button_id) return f.rect;
  }
  // An id with no frame gets an empty rectangle.
  return RECT{};
}

void FormQuarantine::Show() {
  if (!Create()) return;
  // The refresh handler reloads the model's rows before the list is synced from them.
  if (handlers_.refresh) handlers_.refresh();
  Refresh();
  ShowWindow(hwnd(), SW_SHOWNORMAL);
  UpdateWindow(hwnd());
  SetForegroundWindow(hwnd());
}

void FormQuarantine::Hide() {
  if (hwnd()) ShowWindow(hwnd(), SW_HIDE);
}

void FormQuarantine::Refresh() {
  // Before Create this does nothing.
  if (hwnd()) list_.Sync();
}

void FormQuarantine::PaintClient(HDC dc) {
  RECT client;
  GetClientRect(hwnd(), &client);
  const int dpi = ScreenDpi();
  ui::FillSolid(dc, client, RGB(255, 255, 255));
  ui::FillGradient(dc, RECT{0, 0, client.right, Scaled(kBandHeight, dpi)}, art::kNavyTop,
                   art::kNavyBottom);
  art::DrawShield(dc, ScaledRect(18, 8, 64, 56, dpi), art::kShieldOrange);
  const ui::Pen line = ui::SolidPen(kFrameLine);
  const ui::Brush face = ui::SolidBrush(kFrameFace);
  ui::Selection pen_in(dc, line), brush_in(dc, face);
  // The frames are painted on the parent behind their buttons, in a light face colour with corner
  // radius 10 scaled.
  for (const ActionFrame& f : frames_) {
    RoundRect(dc, f.rect.left, f.rect.top, f.rect.right, f.rect.bottom, Scaled(10, dpi),
              Scaled(10, dpi));
  }
}

void FormQuarantine::Run(int id) {
  // A handler may show a message box, whose loop runs other handlers: the
  // window may be gone when it returns.
  const ui::WindowGuard guard = Guard();
  switch (id) {
    case kRefreshId:
      if (handlers_.refresh) handlers_.refresh();
      break;
    case kDeleteSelectedId:
      if (handlers_.delete_selected) handlers_.delete_selected();
      break;
    case kDeleteAllId:
      if (handlers_.delete_all) handlers_.delete_all();
      break;
    case kRestoreId:
      if (handlers_.restore) handlers_.restore();
      break;
    case kBackId:
      // The tones are asked for before back_to_menu runs.
      for (unsigned hz = kBackToneFirstHz; hz <= kBackToneLastHz; hz += kBackToneStepHz)
        beeper_->Tone(hz, kBackToneMs);
      if (handlers_.back_to_menu) handlers_.back_to_menu();
      break;
    default:
      // Unknown ids return here without a refresh.
      return;
  }
  // The list is synced only if the handler left the window alive.
  if (guard.WindowAlive()) Refresh();
}

LRESULT FormQuarantine::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND: {
      // Only clicks count; other button notifications are ignored.
      if (HIWORD(wp) == BN_CLICKED) Run(LOWORD(wp));
      return 0;
    }
    case WM_LBUTTONUP: {
      const POINT at = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      // A click on a button goes to the button itself, so this catches clicks on a frame's padding
      // around it. The first frame that contains the point wins.
      for (const ActionFrame& f : frames_) {
        if (PtInRect(&f.rect, at)) {
          Run(f.button_id);
          break;
        }
      }
      return 0;
    }
    case WM_NOTIFY: {
      LRESULT result = 0;
      // The list binding handles its own notifications; anything it declines goes to the default
      // handling.
      if (list_.OnNotify(reinterpret_cast<NMHDR*>(lp), result)) return result;
      return Default(msg, wp, lp);
    }
    case WM_ACTIVATE: {
      // The folder may have changed while the window was in the background.
      if (LOWORD(wp) != WA_INACTIVE && IsWindowVisible(hwnd())) {
        if (handlers_.refresh) handlers_.refresh();
        Refresh();
      }
      return Default(msg, wp, lp);
    }
    case WM_CLOSE: {
      return 0;  // left only through BACK TO MENU
    }
    case WM_DESTROY: {
      // The binding lets go of the list before its window is gone.
      list_.Unbind();
      return 0;
    }
    default:
      return Default(msg, wp, lp);
  }
}

}  // namespace karvo
