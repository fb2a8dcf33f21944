#include "shell/app/frm_pesan_box.h"

#include <memory>
#include <vector>

#include "shell/app/shell_art.h"
#include "shell/app/shell_label.h"
#include "shell/app/window_class.h"
#include "shell/app/window_placement.h"
#include "shell/models/message_box_model.h"
#include "shell/models/program_state.h"
#include "ui/buttons/skinned_button.h"

namespace karvo {

namespace {

constexpr UINT_PTR kTypingTimer = 1;
constexpr int kPicturePx = 32;

struct BoxWindow {
  MessageBoxModel model;
  MessageBoxLayout layout;
  HWND hwnd = nullptr;
  HWND label = nullptr;
  std::unique_ptr<ui::SkinnedButton> ok;
  std::unique_ptr<ui::SkinnedButton> cancel;
  bool closed = false;
};

BoxWindow* Box(HWND hwnd) {
  return reinterpret_cast<BoxWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

void PaintBackground(HWND hwnd, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  art::FillGradient(dc, client, art::kNavyTop, art::kNavyBottom);
  // A thin light frame, as the box has no border of its own.
  HBRUSH frame = CreateSolidBrush(RGB(90, 130, 200));
  FrameRect(dc, &client, frame);
  DeleteObject(frame);
  const int top = (client.bottom - kPicturePx) / 2;
  RECT picture = {8, top, 8 + kPicturePx, top + kPicturePx};
  art::DrawShield(dc, picture, art::kShieldBlue);
}

// One step of the typing timer: the next part of the text, and a longer
// wait once the whole text shows (the full message stays a moment).
void TypingTick(BoxWindow& box) {
  MessageTyping::Tick tick = box.model.typing.Step();
  label::SetText(box.label, tick.label);
  if (box.model.typing_on)
    SetTimer(box.hwnd, kTypingTimer, tick.pause ? kTypingPauseMs : kTypingIntervalMs, nullptr);
}

void StartTyping(BoxWindow& box) {
  box.model.typing_on = true;
  TypingTick(box);
}

void StopTyping(BoxWindow& box) {
  box.model.typing_on = false;
  KillTimer(box.hwnd, kTypingTimer);
}

// The modal loop ends and the window goes once the program's windows are
// enabled again, so activation returns to them and not to another program.
void Close(BoxWindow& box) {
  StopTyping(box);
  box.closed = true;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lp);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  BoxWindow* box = Box(hwnd);
  if (!box) return DefWindowProcA(hwnd, msg, wp, lp);
  LRESULT painted;
  if (HandlePaintMessage(hwnd, msg, wp, PaintBackground, &painted)) return painted;
  switch (msg) {
    case WM_TIMER:
      if (wp == kTypingTimer) {
        KillTimer(hwnd, kTypingTimer);
        if (box->model.typing_on) TypingTick(*box);
      }
      return 0;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if (id == FrmPesanBox::kOkId) {
        box->model.PressOk();
        Close(*box);
      } else if (id == FrmPesanBox::kCancelId && box->model.cancel_visible) {
        box->model.PressCancel();
        Close(*box);
      } else if (id == FrmPesanBox::kLabelId && HIWORD(wp) == STN_CLICKED) {
        // Clicking the text stops the typing, or starts it again.
        if (box->model.typing_on)
          StopTyping(*box);
        else
          StartTyping(*box);
      }
      return 0;
    }
    case WM_SYSCHAR: {
      // The buttons' access keys: Alt+O and Alt+C.
      const char c = static_cast<char>(wp);
      if (c == 'o' || c == 'O') {
        SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(FrmPesanBox::kOkId, BN_CLICKED), 0);
        return 0;
      }
      if ((c == 'c' || c == 'C') && box->model.cancel_visible) {
        SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(FrmPesanBox::kCancelId, BN_CLICKED), 0);
        return 0;
      }
      break;
    }
    case WM_CLOSE:
      Close(*box);  // no button: the result stays "4"
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd, kTypingTimer);
      box->closed = true;
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

bool RegisterBoxClass() {
  return RegisterWindowClassOnce(FrmPesanBox::kClassName, WindowProc, art::ProgramIcon(false));
}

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

// Tab moves between the visible buttons; Enter and Space press the focused
// one (the buttons handle those keys themselves).
bool HandleTab(const BoxWindow& box, const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB) return false;
  if (msg.hwnd != box.hwnd && !IsChild(box.hwnd, msg.hwnd)) return false;
  if (!box.model.cancel_visible || !box.ok || !box.cancel) return true;
  SetFocus(GetFocus() == box.ok->hwnd() ? box.cancel->hwnd() : box.ok->hwnd());
  return true;
}

}  // namespace

std::string FrmPesanBox::Show(const MessageBoxRequest& request) {
  if (!RegisterBoxClass()) return kMessageClosed;
  auto box = std::make_unique<BoxWindow>();
  box->model.cancel_visible = request.cancel_visible;
  box->model.typing = MessageTyping(request.text);

  const int tpp = ScreenTwipsPerPixel();
  const Rect work = WorkAreaPixels();
  box->layout = LayoutMessageBox(request.text.size(), request.cancel_visible,
                                 PixelsToTwips(work.Width(), tpp));
  const MessageBoxLayout& l = box->layout;
  const int width = TwipsToPixels(l.box_width, tpp);
  const int height = TwipsToPixels(l.box_height, tpp);
  const Point at = CentreIn(work, width, height);

  HWND owner = reinterpret_cast<HWND>(request.owner);
  if (owner && !IsWindow(owner)) owner = nullptr;
  // No taskbar button, and above other windows: the box must be seen even
  // when the program is not in the foreground (as at log-on).
  HWND hwnd = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, kMessageBoxInitialCaption,
                              WS_POPUP | WS_CLIPCHILDREN, at.x, at.y, width, height, owner,
                              nullptr, GetModuleHandleA(nullptr), box.get());
  if (!hwnd) return kMessageClosed;
  box->hwnd = hwnd;

  const int label_top = TwipsToPixels(kMessageBoxLabelTop, tpp);
  RECT label_rect = {TwipsToPixels(l.label_left, tpp), label_top,
                     TwipsToPixels(l.label_left + l.label_width, tpp),
                     label_top + TwipsToPixels(kMessageBoxLabelHeight, tpp)};
  // The label is wider than the box and centred on it; its text is centred
  // too, so the visible part is the middle.
  box->label = label::Create(hwnd, kLabelId, kMessageBoxInitialCaption, label_rect,
                             DT_CENTER | DT_SINGLELINE | DT_VCENTER, RGB(255, 255, 255),
                             art::Font("MS Sans Serif", 9.75, true));
  const int button_top = TwipsToPixels(kMessageBoxButtonTop, tpp);
  const int button_w = TwipsToPixels(kMessageBoxButtonWidth, tpp);
  const int button_h = TwipsToPixels(kMessageBoxButtonHeight, tpp);
  const int ok_left = TwipsToPixels(l.ok_left, tpp);
  box->ok = ui::SkinnedButton::Create(hwnd, kOkId, kMessageBoxOkCaption,
                                      RECT{ok_left, button_top, ok_left + button_w,
                                           button_top + button_h},
                                      ui::SkinOnDark());
  const int cancel_left = TwipsToPixels(l.cancel_left, tpp);
  box->cancel = ui::SkinnedButton::Create(hwnd, kCancelId, kMessageBoxCancelCaption,
                                          RECT{cancel_left, button_top, cancel_left + button_w,
                                               button_top + button_h},
                                          ui::SkinOnDark());
  if (box->cancel) box->cancel->SetVisible(request.cancel_visible);

  if (request.typing) {
    StartTyping(*box);
  } else {
    label::SetText(box->label, box->model.typing.text());
  }

  std::vector<HWND> disabled = DisableOthers(owner, hwnd);
  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
  if (box->ok) SetFocus(box->ok->hwnd());

  // The modal loop: every message of the thread is dispatched, so timers
  // elsewhere keep running; a quit request ends the box and is passed on.
  MSG msg;
  bool quit = false;
  WPARAM quit_code = 0;
  while (!box->closed) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      quit = got == 0;
      quit_code = msg.wParam;
      break;
    }
    if (HandleTab(*box, msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  for (HWND w : disabled)
    if (IsWindow(w)) EnableWindow(w, TRUE);
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  if (owner && IsWindow(owner)) SetForegroundWindow(owner);
  if (quit) PostQuitMessage(static_cast<int>(quit_code));
  return box->model.result;
}

FrmPesanBox& PesanBox() {
  static FrmPesanBox box;
  return box;
}

std::string PesanNew(const std::string& text, int cancel_appearance) {
  return PesanBox().PesanNew(text, cancel_appearance);
}

std::string Pesan(const std::string& text, HWND form, int cancel_appearance) {
  return PesanBox().Pesan(text, reinterpret_cast<std::uintptr_t>(form), cancel_appearance);
}

std::string PesanNew2(const std::string& text, int cancel_appearance) {
  return PesanBox().PesanNew2(text, cancel_appearance);
}

}  // namespace karvo
