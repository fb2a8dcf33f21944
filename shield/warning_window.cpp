/*
 * Builds and runs one warning window of either kind. Load makes the window, its labels and its
 * buttons, centred on the screen. Show opens it over an owner and sets RtpHalt, and Refresh copies
 * the model's four texts into the value labels. Close, or WM_DESTROY, clears the halt again.
 * Button clicks go to the opener's handlers, and the window reads the model again only if the
 * handler left the window alive. The closed handler runs after the window is destroyed.
 */
#include "shield/warning_window.h"

#include <string>

#include "ui/art.h"
#include "ui/paint.h"
#include "ui/window_placement.h"

namespace karvo {
namespace {

// kHeight also places the button row, from kHeight - 40 to kHeight - 12, and the rule above it at
// kHeight - 50.
constexpr int kWidth = 460, kHeight = 286;
constexpr int kBandHeight = 52;
// Captions run from x 16 to 112 (kValueX - 6), and values from 118 to 16 pixels short of the right
// edge.
constexpr int kCaptionX = 16, kValueX = 118;
constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kCaptionColor = RGB(90, 100, 120);
constexpr COLORREF kTextColor = RGB(20, 30, 60);

// What a label can show of a text: a threat text may be a chunk of a file,
// binary and long.
std::string Shown(const std::string& text, size_t limit) {
  // Cuts at the first NUL, then at `limit` characters. When there is no NUL, find gives npos and
  // substr keeps the whole text. For example, "abc\0def" shows as "abc".
  std::string out = text.substr(0, text.find('\0'));
  if (out.size() > limit) out.resize(limit);
  return out;
}

}  // namespace

// Only stores the references and handlers; no window exists until Show calls Load.
FrmWarning::FrmWarning(WarningKind kind, WarningModel& model, ShieldModel& shield,
                       Handlers handlers)
    : kind_(kind), model_(model), shield_(shield), handlers_(std::move(handlers)) {}

void FrmWarning::PaintClient(HDC dc) {
  RECT client;
  GetClientRect(hwnd(), &client);
  // A white client area, a navy band 52 pixels tall with the red shield at its left, and a
  // one-pixel rule 50 pixels above the bottom.
  ui::FillSolid(dc, client, RGB(255, 255, 255));
  ui::FillGradient(dc, RECT{0, 0, client.right, kBandHeight}, art::kNavyTop, art::kNavyBottom);
  art::DrawShield(dc, RECT{12, 6, 52, 46}, art::kShieldRed);
  ui::FillSolid(dc, RECT{0, kHeight - 50, client.right, kHeight - 49}, RGB(220, 224, 232));
}

bool FrmWarning::Load(HWND owner) {
  // A window that still exists is reused as it is, with the controls made when it was created.
  if (hwnd()) return true;
  const bool file = kind_ == WarningKind::kFile;
  // Each kind registers its own class once, when the static is first reached.
  static const ui::WindowClass file_cls =
      ui::ClassOf<FrmWarning>(kFileClassName, art::ProgramIcon(false));
  static const ui::WindowClass registry_cls =
      ui::ClassOf<FrmWarning>(kRegistryClassName, art::ProgramIcon(false));
  RECT frame = {0, 0, kWidth, kHeight};
  const DWORD style = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
  const DWORD ex_style = WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW;
  // Grows the 460 by 286 client rectangle to the outer frame size, so the client area keeps those
  // sizes; the frame is then centred on the primary screen.
  AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  const std::string caption(file ? kFileWarningCaption : kRegistryWarningCaption);
  if (!Create(file ? file_cls : registry_cls,
              {.caption = caption.c_str(), .style = style, .ex_style = ex_style,
               .bounds = {x, y, x + w, y + h}, .parent = owner}))
    return false;

  // Labels made for an earlier window are dropped before this window's labels are made.
  captions_.clear();
  auto caption_label = [&](const char* text, RECT r, COLORREF color, HFONT font, UINT format) {
    captions_.push_back(ui::Label::Create(hwnd(), 0, text, r, format, color, font));
  };
  const UINT line = DT_LEFT | DT_SINGLELINE | DT_VCENTER;
  caption_label("Shield", RECT{62, 6, 260, 28}, RGB(255, 255, 255), art::Font("Tahoma", 12, true),
                line);
  caption_label("Real Time Protection", RECT{62, 28, 260, 46}, art::kAccentCyan,
                art::Font("Tahoma", 8.25, false), line);
  caption_label("Threat Found", RECT{kWidth - 150, 14, kWidth - 14, 38}, RGB(255, 70, 60),
                art::Font("Tahoma", 11, true), DT_RIGHT | DT_SINGLELINE | DT_VCENTER);

  struct Field {
    const char* caption;
    int id;
    int height;
    COLORREF color;
    HFONT font;
    UINT format;
  };
  const Field fields[4] = {
      {"Action", kActionId, 26, kTextColor, art::Font("Tahoma", 12, true),
       DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS},
      {"Infected File", kDetailId, 20, kTextColor, art::Font("Tahoma", 8.25, false),
       DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS},
      {"Threat name", kThreatId, 44, kRed, art::Font("Tahoma", 8.25, true),
       DT_LEFT | DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS},
      {"Location ", kLocationId, 44, kTextColor, art::Font("Tahoma", 8.25, false),
       DT_LEFT | DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS},
  };
  // Rows start 12 pixels under the band, and each takes its height plus 8. That puts Action at 64,
  // Infected File at 98, Threat name at 126 and Location at 178, ending at 222, above the buttons
  // at 246.
  int y_line = kBandHeight + 12;
  for (size_t i = 0; i < 4; ++i) {
    const Field& f = fields[i];
    caption_label(f.caption, RECT{kCaptionX, y_line, kValueX - 6, y_line + 20}, kCaptionColor,
                  art::Font("Tahoma", 8.25, true), line);
    // The fields_ index follows the table (0 Action, 1 Infected File, 2 Threat name, 3 Location),
    // and Refresh relies on that order.
    fields_[i] = ui::Label::Create(hwnd(), f.id, "", RECT{kValueX, y_line, kWidth - 16, y_line + f.height},
                                   f.format, f.color, f.font);
    y_line += f.height + 8;
  }

  const int top = kHeight - 40, bottom = kHeight - 12;
  buttons_[0] = ui::SkinnedButton::Create(hwnd(), kCleanId, "Clean Virus",
                                          RECT{16, top, 136, bottom}, ui::SkinDanger());
  buttons_[1] = ui::SkinnedButton::Create(hwnd(), kQuarantineId, "Quarantine File",
                                          RECT{146, top, 276, bottom}, ui::SkinAccent());
  buttons_[2] = ui::SkinnedButton::Create(hwnd(), kCloseId, "Close",
                                          RECT{kWidth - 116, top, kWidth - 16, bottom});
  // The registry warning has no file to quarantine.
  if (!file && buttons_[1]) buttons_[1]->SetVisible(false);
  return true;
}

void FrmWarning::Refresh() {
  // Before the first Load, or after Destroy, there are no labels to set.
  if (!hwnd()) return;
  if (fields_[0]) {
    fields_[0]->SetText(Shown(model_.result_text, 200));
    // The headline also takes the model's colour, which the clean and quarantine handlers may
    // change.
    fields_[0]->SetColor(model_.result_color);
  }
  if (fields_[1]) fields_[1]->SetText(Shown(model_.detail, 200));
  if (fields_[2]) fields_[2]->SetText(Shown(model_.threat, 300));
  if (fields_[3]) fields_[3]->SetText(Shown(model_.location, 1000));
}

bool FrmWarning::Show(HWND owner) {
  // A Show while the window is already open returns false and leaves the shown texts untouched.
  if (open_) return false;
  if (!Load(owner)) return false;
  open_ = true;
  // Set before the window appears; Close and WM_DESTROY both clear it.
  shield_.rtp_halt = true;
  Refresh();
  ui::SetTopmost(hwnd(), true);
  ShowWindow(hwnd(), SW_SHOW);
  SetForegroundWindow(hwnd());
  return true;
}

void FrmWarning::Close() {
  shield_.rtp_halt = false;
  model_.result_color = kColorBlack;
  if (hwnd()) ui::SetTopmost(hwnd(), false);
  shield_.rtp_continue = false;
  // The closed handler runs only if the window was open, so a Close on a window that is not open
  // notifies nobody. It runs after Destroy, when the window is gone.
  const bool was_open = open_;
  open_ = false;
  Destroy();
  if (was_open) NotifyClosed();
}

void FrmWarning::NotifyClosed() {
  // The handler may show the next warning in this very object.
  if (std::function<void()> closed = handlers_.closed) closed();
}

LRESULT FrmWarning::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND: {
      // The guard tells whether a handler destroyed the window, so Refresh only touches a live
      // one.
      const ui::WindowGuard guard = Guard();
      switch (LOWORD(wp)) {
        case kCleanId:
          if (handlers_.clean) handlers_.clean();
          if (guard.WindowAlive()) Refresh();
          break;
        case kQuarantineId:
          // The kind check ignores a quarantine command on the registry warning, whose button is
          // hidden.
          if (kind_ == WarningKind::kFile && handlers_.quarantine) handlers_.quarantine();
          if (guard.WindowAlive()) Refresh();
          break;
        case kCloseId:
          Close();
          break;
        default:
          break;
      }
      return 0;
    }
    case WM_CLOSE: {
      // The frame's close button goes through Close like the Close button, so the opener is told
      // too.
      Close();
      return 0;
    }
    case WM_DESTROY: {
      // Unloaded, however it went.
      shield_.rtp_halt = false;
      // Clears open_ even when the window dies without Close, so a later Show can open it; the
      // closed handler is not called on this path.
      open_ = false;
      return 0;
    }
    default:
      return Default(msg, wp, lp);
  }
}

}  // namespace karvo
