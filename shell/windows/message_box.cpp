#include "shell/windows/message_box.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "shell/models/message_box_model.h"
#include "ui/art.h"
#include "ui/buttons/skinned_button.h"
#include "ui/controls/label.h"
#include "ui/gdi.h"
#include "ui/message_loop.h"
#include "ui/paint.h"
#include "ui/window.h"
#include "ui/window_placement.h"

namespace karvo {

namespace {

constexpr UINT_PTR kTypingTimer = 1;

}  // namespace
constexpr int kPicturePx = 32;

// One shown box: its model, its label and buttons. Boxes may nest (a box
// opened from a timer while another is open); each has its own object.
class FrmPesanBox::BoxWindow : public ui::Window {
 public:
  explicit BoxWindow(const MessageBoxRequest& request) {
    model_.cancel_visible = request.cancel_visible;
    model_.typing = MessageTyping(request.text);
  }
  ~BoxWindow() { Destroy(); }

  // Lays the box out for the message and makes it, hidden, with its
  // label and buttons.
  bool Create(const MessageBoxRequest& request, HWND owner);
  void StartTyping();
  void ShowWholeText() { label_->SetText(model_.typing.text()); }
  // Tab moves between the visible buttons; Enter and Space press the
  // focused one (the buttons handle those keys themselves).
  bool HandleTab(const MSG& msg) const;
  void FocusOk() const {
    if (ok_) SetFocus(ok_->hwnd());
  }

  bool closed() const { return closed_; }
  const MessageBoxModel& model() const { return model_; }
  // A notice's box: what follows once it has closed.
  std::function<void()> on_closed;

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  void PaintClient(HDC dc);

 private:
  void TypingTick();
  void StopTyping();
  void Close();

  MessageBoxModel model_;
  MessageBoxLayout layout_;
  std::unique_ptr<ui::Label> label_;
  std::unique_ptr<ui::SkinnedButton> ok_;
  std::unique_ptr<ui::SkinnedButton> cancel_;
  bool closed_ = false;
};

bool FrmPesanBox::BoxWindow::Create(const MessageBoxRequest& request, HWND owner) {
  const ui::WindowClass cls =
      ui::ClassOf<FrmPesanBox::BoxWindow>(FrmPesanBox::kClassName, art::ProgramIcon(false));
  const int tpp = ui::ScreenTwipsPerPixel();
  const Rect work = ui::WorkAreaPixels();
  layout_ = LayoutMessageBox(CharacterCount(request.text), request.cancel_visible,
                             PixelsToTwips(work.Width(), tpp));
  const MessageBoxLayout& l = layout_;
  const int width = TwipsToPixels(l.box_width, tpp);
  const int height = TwipsToPixels(l.box_height, tpp);
  const Point at = CentreIn(work, width, height);
  // Above other windows: the box must be seen even when the program is
  // not in the foreground (as at log-on). Owned (`owner` is never null
  // unless no owner could be made), it has no taskbar button.
  if (!Window::Create(cls, {.caption = kMessageBoxInitialCaption,
                            .style = WS_POPUP | WS_CLIPCHILDREN,
                            .ex_style = WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                            .bounds = {at.x, at.y, at.x + width, at.y + height},
                            .parent = owner}))
    return false;

  const int label_top = TwipsToPixels(kMessageBoxLabelTop, tpp);
  const RECT label_rect = {TwipsToPixels(l.label_left, tpp), label_top,
                           TwipsToPixels(l.label_left + l.label_width, tpp),
                           label_top + TwipsToPixels(kMessageBoxLabelHeight, tpp)};
  // The label is wider than the box and centred on it; its text is centred
  // too, so the visible part is the middle.
  label_ = ui::Label::Create(hwnd(), FrmPesanBox::kLabelId, kMessageBoxInitialCaption, label_rect,
                             DT_CENTER | DT_SINGLELINE | DT_VCENTER, RGB(255, 255, 255),
                             art::Font("MS Sans Serif", 9.75, true));
  const int button_top = TwipsToPixels(kMessageBoxButtonTop, tpp);
  const int button_w = TwipsToPixels(kMessageBoxButtonWidth, tpp);
  const int button_h = TwipsToPixels(kMessageBoxButtonHeight, tpp);
  const int ok_left = TwipsToPixels(l.ok_left, tpp);
  ok_ = ui::SkinnedButton::Create(
      hwnd(), FrmPesanBox::kOkId, kMessageBoxOkCaption,
      RECT{ok_left, button_top, ok_left + button_w, button_top + button_h}, ui::SkinOnDark());
  const int cancel_left = TwipsToPixels(l.cancel_left, tpp);
  cancel_ = ui::SkinnedButton::Create(
      hwnd(), FrmPesanBox::kCancelId, kMessageBoxCancelCaption,
      RECT{cancel_left, button_top, cancel_left + button_w, button_top + button_h},
      ui::SkinOnDark());
  if (!label_ || !ok_) return false;
  if (cancel_) cancel_->SetVisible(request.cancel_visible);
  return true;
}

void FrmPesanBox::BoxWindow::PaintClient(HDC dc) {
  RECT client;
  GetClientRect(hwnd(), &client);
  ui::FillGradient(dc, client, art::kNavyTop, art::kNavyBottom);
  // A thin light frame, as the box has no border of its own.
  const ui::Brush frame = ui::SolidBrush(RGB(90, 130, 200));
  FrameRect(dc, &client, frame.Get());
  const int top = (client.bottom - kPicturePx) / 2;
  art::DrawShield(dc, RECT{8, top, 8 + kPicturePx, top + kPicturePx}, art::kShieldBlue);
}

// One step of the typing timer: the next part of the text, and a longer
// wait once the whole text shows (the full message stays a moment).
void FrmPesanBox::BoxWindow::TypingTick() {
  MessageTyping::Tick tick = model_.typing.Step();
  label_->SetText(tick.label);
  if (model_.typing_on) StartTimer(kTypingTimer, tick.pause ? kTypingPauseMs : kTypingIntervalMs);
}

void FrmPesanBox::BoxWindow::StartTyping() {
  model_.typing_on = true;
  TypingTick();
}

void FrmPesanBox::BoxWindow::StopTyping() {
  model_.typing_on = false;
  StopTimer(kTypingTimer);
}

// The modal loop ends and the window goes once the program's windows are
// enabled again, so activation returns to them and not to another program.
void FrmPesanBox::BoxWindow::Close() {
  StopTyping();
  const bool was_closed = closed_;
  closed_ = true;
  if (!was_closed && on_closed) {
    // A copy: the handler may retire this box.
    const std::function<void()> next = on_closed;
    next();
  }
}

bool FrmPesanBox::BoxWindow::HandleTab(const MSG& msg) const {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB) return false;
  if (msg.hwnd != hwnd() && !IsChild(hwnd(), msg.hwnd)) return false;
  if (!model_.cancel_visible || !ok_ || !cancel_) return true;
  SetFocus(GetFocus() == ok_->hwnd() ? cancel_->hwnd() : ok_->hwnd());
  return true;
}

LRESULT FrmPesanBox::BoxWindow::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER: {
      if (wp == kTypingTimer) {
        StopTimer(kTypingTimer);
        if (model_.typing_on) TypingTick();
      }
      return 0;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if (id == FrmPesanBox::kOkId) {
        model_.PressOk();
        Close();
      } else if (id == FrmPesanBox::kCancelId && model_.cancel_visible) {
        model_.PressCancel();
        Close();
      } else if (id == FrmPesanBox::kLabelId && HIWORD(wp) == STN_CLICKED) {
        // Clicking the text stops the typing, or starts it again.
        if (model_.typing_on) {
          StopTyping();
        } else {
          StartTyping();
        }
      }
      return 0;
    }
    case WM_SYSCHAR: {
      // The buttons' access keys: Alt+O and Alt+C.
      const wchar_t c = static_cast<wchar_t>(wp);
      if (c == L'o' || c == L'O') {
        SendMessageW(hwnd(), WM_COMMAND, MAKEWPARAM(FrmPesanBox::kOkId, BN_CLICKED), 0);
        return 0;
      }
      if ((c == L'c' || c == L'C') && model_.cancel_visible) {
        SendMessageW(hwnd(), WM_COMMAND, MAKEWPARAM(FrmPesanBox::kCancelId, BN_CLICKED), 0);
        return 0;
      }
      return Default(msg, wp, lp);
    }
    case WM_CLOSE: {
      Close();  // no button: the result stays "4"
      return 0;
    }
    case WM_DESTROY: {
      StopTimer(kTypingTimer);
      closed_ = true;
      return 0;
    }
    default:
      return Default(msg, wp, lp);
  }
}

namespace {

struct EnabledWindows {
  HWND box;
  std::vector<HWND>* list;
};

BOOL CALLBACK CollectEnabled(HWND w, LPARAM p) {
  auto* c = reinterpret_cast<EnabledWindows*>(p);
  if (w != c->box && IsWindowEnabled(w)) c->list->push_back(w);
  return TRUE;
}

// The windows a modal box disables: its owner, or, without one, every
// enabled top-level window of this thread.
std::vector<HWND> DisableOthers(HWND owner, HWND box) {
  std::vector<HWND> disabled;
  if (owner) {
    if (IsWindowEnabled(owner)) {
      EnableWindow(owner, FALSE);
      disabled.push_back(owner);
    }
    return disabled;
  }
  EnabledWindows context{box, &disabled};
  EnumThreadWindows(GetCurrentThreadId(), CollectEnabled, reinterpret_cast<LPARAM>(&context));
  for (HWND w : disabled) EnableWindow(w, FALSE);
  return disabled;
}

}  // namespace

std::string FrmPesanBox::Show(const MessageBoxRequest& request) {
  HWND owner = reinterpret_cast<HWND>(request.owner);
  if (owner && !IsWindow(owner)) owner = nullptr;
  auto box = std::make_unique<BoxWindow>(request);
  if (!box->Create(request, owner ? owner : owner_.Get())) return kMessageClosed;
  if (request.typing) {
    box->StartTyping();
  } else {
    box->ShowWholeText();
  }

  HWND hwnd = box->hwnd();
  std::vector<HWND> disabled = DisableOthers(owner, hwnd);
  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
  box->FocusOk();

  // The program's one loop until the box closes: every message of the
  // thread is dispatched and the directory monitor goes on, so the shield
  // keeps checking while the user reads; a quit request ends the box and
  // is passed on.
  BoxWindow* shown = box.get();
  ui::RunUntil([shown] { return shown->closed(); },
               [shown](const MSG& msg) { return shown->HandleTab(msg); });
  for (HWND w : disabled)
    if (IsWindow(w)) EnableWindow(w, TRUE);
  box->Destroy();
  if (owner && IsWindow(owner)) SetForegroundWindow(owner);
  return box->model().result;
}

void FrmPesanBox::Notice(const std::string& text) {
  // Boxes retired by their own handlers, which have long returned.
  retired_.clear();
  const bool shown = notice_ && notice_text_ == text;
  if (!shown && std::find(waiting_notices_.begin(), waiting_notices_.end(), text) ==
                    waiting_notices_.end()) {
    waiting_notices_.push_back(text);
  }
  ShowNextNotice();
}

void FrmPesanBox::ShowNextNotice() {
  while (!notice_ && !waiting_notices_.empty()) {
    const MessageBoxRequest request{waiting_notices_.front(), false, 0, true};
    notice_text_ = request.text;
    waiting_notices_.pop_front();
    auto box = std::make_unique<BoxWindow>(request);
    if (!box->Create(request, owner_.Get())) continue;
    // Closing the box (its own handler) shows the next notice; the box
    // object is kept until a later notice, as its handler is still running.
    box->on_closed = [this] {
      if (!notice_) return;
      notice_->Destroy();
      retired_.push_back(std::move(notice_));
      ShowNextNotice();
    };
    box->StartTyping();
    ShowWindow(box->hwnd(), SW_SHOWNOACTIVATE);
    notice_ = std::move(box);
  }
}

FrmPesanBox::FrmPesanBox() = default;
FrmPesanBox::~FrmPesanBox() = default;

}  // namespace karvo
