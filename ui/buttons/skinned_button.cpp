/*
 * Implements the owner-drawn push button: its skin factories, window class, input states and
 * painting. OnMessage turns mouse, keyboard and focus messages into the hover_, pressed_, capture_
 * and key_down_ flags, and each change calls Redraw to invalidate the window. PaintClient then
 * chooses its colours from Look() and the skin. Every click path ends in Click, which sends
 * WM_COMMAND / BN_CLICKED to the parent and runs on_click only if the button still exists. The
 * tool tip is a separate popup owned by the button window, made by UpdateTip once both the window
 * and a non-empty tip exist.
 */
#include "ui/buttons/skinned_button.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "ui/gdi.h"
#include "ui/paint.h"
#include "ui/text.h"
#include "winapi/wide_text.h"

namespace karvo::ui {
namespace {

HINSTANCE ModuleInstance() { return GetModuleHandleW(nullptr); }

// Only the border is drawn: the null brush leaves the inside alone. RoundRect takes the corner
// ellipse's width and height, hence radius * 2.
void Outline(HDC dc, const RECT& r, int radius, COLORREF color) {
  const Pen pen = SolidPen(color);
  Selection pen_in(dc, pen), brush_in(dc, GetStockObject(NULL_BRUSH));
  RoundRect(dc, r.left, r.top, r.right, r.bottom, radius * 2, radius * 2);
}

// Hover colours are Mix results with white and pressed colours Mix results with black. The pressed
// pair takes bottom for its top and top for its bottom, so a held button's gradient runs the other
// way.
ButtonSkin MakeSkin(COLORREF top, COLORREF bottom, COLORREF border, COLORREF text) {
  ButtonSkin s{};
  s.face_top = top;
  s.face_bottom = bottom;
  s.hover_top = Mix(top, RGB(255, 255, 255), 14);
  s.hover_bottom = Mix(bottom, RGB(255, 255, 255), 10);
  s.pressed_top = Mix(bottom, RGB(0, 0, 0), 14);
  s.pressed_bottom = Mix(top, RGB(0, 0, 0), 6);
  s.border = border;
  s.disabled_face = RGB(224, 227, 232);
  s.disabled_border = RGB(190, 195, 203);
  s.disabled_text = RGB(148, 153, 161);
  s.text = text;
  s.backdrop = RGB(255, 255, 255);
  s.radius = 5;
  return s;
}

}  // namespace

ButtonSkin SkinAccent() {
  return MakeSkin(RGB(47, 186, 116), RGB(20, 138, 78), RGB(14, 106, 58), RGB(255, 255, 255));
}
ButtonSkin SkinNeutral() {
  return MakeSkin(RGB(72, 139, 218), RGB(33, 92, 176), RGB(22, 66, 134), RGB(255, 255, 255));
}
ButtonSkin SkinDanger() {
  return MakeSkin(RGB(228, 96, 84), RGB(184, 46, 40), RGB(138, 30, 26), RGB(255, 255, 255));
}
// The backdrop and disabled colours are dark, so rounded corners and disabled buttons do not show
// as pale patches on a dark band.
ButtonSkin SkinOnDark() {
  ButtonSkin s = MakeSkin(RGB(62, 96, 150), RGB(36, 62, 112), RGB(126, 158, 210),
                          RGB(255, 255, 255));
  s.backdrop = RGB(20, 44, 92);
  s.disabled_face = RGB(44, 62, 96);
  s.disabled_border = RGB(70, 88, 122);
  s.disabled_text = RGB(120, 134, 160);
  return s;
}

// Built once, on first use. The hand cursor marks the button as clickable, and the redraw styles
// repaint the whole face when its size changes.
const WindowClass& SkinnedButton::Class() {
  static const WindowClass cls =
      ClassOf<SkinnedButton>(kClassName, nullptr, IDC_HAND, CS_HREDRAW | CS_VREDRAW | CS_PARENTDC);
  return cls;
}

bool SkinnedButton::Register() { return RegisterWindowClass(Class()); }

SkinnedButton::SkinnedButton(int id, const ButtonSkin& skin) : id_(id), skin_(skin) {}

std::unique_ptr<SkinnedButton> SkinnedButton::Create(HWND parent, int id,
                                                     const std::string& caption,
                                                     const RECT& bounds,
                                                     const ButtonSkin& skin) {
  // Plain new because the constructor is private. On failure the unique_ptr frees the object.
  std::unique_ptr<SkinnedButton> button(new SkinnedButton(id, skin));
  if (!button->Window::Create(Class(), {.caption = caption.c_str(),
                                        .style = WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                        .bounds = bounds,
                                        .parent = parent,
                                        .id = id}))
    return nullptr;
  return button;
}

// The class name is checked before the cast, so another kind of window is never read as a
// SkinnedButton. A name longer than the buffer is cut short and fails the comparison.
SkinnedButton* SkinnedButton::FromWindow(HWND hwnd) {
  wchar_t name[64];
  if (!hwnd || !GetClassNameW(hwnd, name, static_cast<int>(std::size(name))) ||
      win::Utf8(name) != kClassName) {
    return nullptr;
  }
  return static_cast<SkinnedButton*>(Window::FromHandle(hwnd));
}

void SkinnedButton::SetCaption(const std::string& caption) {
  // The comparison skips WM_SETTEXT and a repaint when the text is unchanged.
  if (hwnd() && Caption() != caption) ui::SetText(hwnd(), caption);
}

std::string SkinnedButton::Caption() const { return ui::GetText(hwnd()); }

void SkinnedButton::SetTip(const std::string& tip) {
  // This returns early only when nothing would change. A repeated non-empty tip that was never
  // added, for example one set before the window existed, still reaches UpdateTip.
  if (tip == tip_ && (tip.empty() || tip_added_)) return;
  tip_ = tip;
  UpdateTip();
}

// One tool tip control per button; the version 5 structure size works with
// both comctl32 5 and 6.
void SkinnedButton::UpdateTip() {
  // Before the window exists the tip is only stored; WM_CREATE calls UpdateTip again.
  if (!hwnd()) return;
  if (!tooltip_ && !tip_.empty()) {
    // Owned by the button: it goes with the button's window.
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                               WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd(), nullptr,
                               ModuleInstance(), nullptr);
  }
  if (!tooltip_) return;
  std::wstring tip = win::Wide(tip_);
  TOOLINFOW info{};
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  // TTF_IDISHWND makes uId the button's handle, and TTF_SUBCLASS lets the tool tip watch the
  // button's mouse messages itself, so no relaying is needed.
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = hwnd();
  info.uId = reinterpret_cast<UINT_PTR>(hwnd());
  info.lpszText = tip.data();
  // Clearing the tip removes the tool but keeps the tool tip window for a later tip.
  if (tip_.empty()) {
    if (tip_added_) SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    tip_added_ = false;
  } else if (tip_added_) {
    SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
  } else {
    // The add's result is kept, so a failed add is tried again on the next SetTip.
    tip_added_ = SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
  }
}

void SkinnedButton::SetEnabled(bool enabled) {
  if (hwnd() && Enabled() != enabled) EnableWindow(hwnd(), enabled ? TRUE : FALSE);
}

bool SkinnedButton::Enabled() const { return hwnd() && IsWindowEnabled(hwnd()); }

void SkinnedButton::SetVisible(bool visible) {
  // The button's own style bit, not IsWindowVisible: under a hidden parent
  // every child reads as hidden, and hiding it there must still stick.
  if (hwnd() && ((GetWindowLongW(hwnd(), GWL_STYLE) & WS_VISIBLE) != 0) != visible) {
    // SW_SHOWNA shows the button without activating it.
    ShowWindow(hwnd(), visible ? SW_SHOWNA : SW_HIDE);
  }
}

void SkinnedButton::SetFont(HFONT font) {
  font_ = font;
  Redraw();
}

void SkinnedButton::SetForeColor(COLORREF color) {
  skin_.text = color;
  Redraw();
}

void SkinnedButton::SetSkin(const ButtonSkin& skin) {
  skin_ = skin;
  Redraw();
}

ButtonLook SkinnedButton::Look() const {
  // Disabled outranks pressed, and pressed outranks hover.
  if (!Enabled()) return ButtonLook::kDisabled;
  if (pressed_) return ButtonLook::kPressed;
  if (hover_) return ButtonLook::kHover;
  return ButtonLook::kNormal;
}

void SkinnedButton::Click() {
  if (!hwnd() || !Enabled()) return;
  // The parent's handler may destroy this button.
  const WindowGuard guard = Guard();
  if (HWND parent = GetParent(hwnd())) {
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id_, BN_CLICKED),
                 reinterpret_cast<LPARAM>(hwnd()));
  }
  // Checked after SendMessage, because the parent's handler may already have destroyed the button.
  if (guard.ObjectAlive() && on_click) {
    std::function<void()> handler = on_click;  // the handler may replace on_click
    handler();
  }
}

void SkinnedButton::Redraw() {
  if (hwnd()) InvalidateRect(hwnd(), nullptr, FALSE);
}

void SkinnedButton::SetHover(bool hover) {
  if (hover == hover_) return;
  hover_ = hover;
  Redraw();
  // hover_ and the repaint are set before the handler runs, so the handler sees the new state. The
  // copy keeps the handler alive if it replaces the member.
  std::function<void()> handler = hover ? on_mouse_over : on_mouse_leave;
  if (handler) handler();
}

void SkinnedButton::PaintClient(HDC dc) {
  RECT client;
  GetClientRect(hwnd(), &client);
  const int w = client.right, h = client.bottom;
  // A zero-sized button draws nothing, which also keeps the sizes used below from going negative.
  if (w <= 0 || h <= 0) return;

  // The parent's surface shows at the rounded corners.
  FillSolid(dc, client, skin_.backdrop);
  DrawParentBackground(hwnd(), dc);

  ButtonLook look = Look();
  bool focused = GetFocus() == hwnd();
  COLORREF top = skin_.face_top, bottom = skin_.face_bottom, border = skin_.border;
  COLORREF text = skin_.text;
  switch (look) {
    case ButtonLook::kHover:
      top = skin_.hover_top;
      bottom = skin_.hover_bottom;
      break;
    case ButtonLook::kPressed:
      top = skin_.pressed_top;
      bottom = skin_.pressed_bottom;
      break;
    case ButtonLook::kDisabled:
      top = bottom = skin_.disabled_face;
      border = skin_.disabled_border;
      text = skin_.disabled_text;
      break;
    case ButtonLook::kNormal:
      break;
  }
  // The radius is limited to half the shorter side: a 40x6 button gets 3 instead of 5, and a 40x10
  // button keeps 5.
  int radius = std::max(0, std::min(skin_.radius, std::min(w, h) / 2));

  // Face: a glossy upper half over a plain gradient, clipped to the shape.
  {
    // Regions leave out their right and bottom edges, so w + 1 and h + 1 make the shape cover the
    // whole client area.
    const Region shape(CreateRoundRectRgn(0, 0, w + 1, h + 1, radius * 2, radius * 2));
    SelectClipRgn(dc, shape.Get());
    if (look == ButtonLook::kDisabled) {
      FillSolid(dc, client, top);
    } else {
      // For an odd height such as 25, the upper half is rows 0 to 11 and the lower half rows 12 to
      // 24.
      RECT upper{0, 0, w, h / 2}, lower{0, h / 2, w, h};
      COLORREF mid = Mix(top, bottom, 50);
      if (look == ButtonLook::kPressed) {
        FillGradient(dc, client, top, bottom);
      } else {
        FillGradient(dc, upper, Mix(top, RGB(255, 255, 255), 18), Mix(top, mid, 40));
        FillGradient(dc, lower, Mix(mid, bottom, 30), bottom);
      }
    }
    // The clip is lifted before the outlines, which draw on the shape's own edge.
    SelectClipRgn(dc, nullptr);
  }

  // A light inner rim gives depth; pressed buttons get a dark one instead.
  if (look != ButtonLook::kDisabled && w > 4 && h > 4) {
    RECT inner{1, 1, w - 1, h - 1};
    COLORREF rim = look == ButtonLook::kPressed ? Mix(top, RGB(0, 0, 0), 20)
                                                : Mix(top, RGB(255, 255, 255), 30);
    // One less than the outer radius, so the rim follows the outer curve.
    Outline(dc, inner, std::max(0, radius - 1), rim);
  }
  Outline(dc, client, radius, focused && look != ButtonLook::kDisabled
                                  ? Mix(border, RGB(0, 0, 0), 35)
                                  : border);

  // Caption, one pixel down while pressed.
  {
    std::string caption = Caption();
    Selection font(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    // The caption keeps 4-pixel margins on each side, and DT_END_ELLIPSIS shortens one that does
    // not fit.
    RECT text_rect{4, 0, w - 4, h};
    if (look == ButtonLook::kPressed) OffsetRect(&text_rect, 1, 1);
    UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
    if (look != ButtonLook::kDisabled) {
      // A soft shadow keeps white text readable on the light top of the face.
      RECT shadow = text_rect;
      OffsetRect(&shadow, 0, 1);
      SetTextColor(dc, Mix(bottom, RGB(0, 0, 0), 30));
      // The shadow is drawn first, one pixel lower, and the caption is drawn over it.
      PaintText(dc, caption, shadow, format);
    }
    SetTextColor(dc, text);
    PaintText(dc, caption, text_rect, format);
  }

  // Keyboard focus: a dotted rim in the caption's colour, softened.
  if (focused && look != ButtonLook::kDisabled && w > 8 && h > 8) {
    const Pen pen(CreatePen(PS_DOT, 1, Mix(text, bottom, 35)));
    Selection pen_in(dc, pen), brush_in(dc, GetStockObject(NULL_BRUSH));
    // A transparent background leaves the gaps of the dotted pen unfilled.
    SetBkMode(dc, TRANSPARENT);
    int r = std::max(0, radius - 2);
    RoundRect(dc, 3, 3, w - 3, h - 3, r * 2, r * 2);
  }
}

LRESULT SkinnedButton::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  HWND self = hwnd();
  switch (msg) {
    case WM_CREATE: {
      UpdateTip();
      return 0;
    }
    case WM_DESTROY: {
      tooltip_ = nullptr;  // owned by the button: gone with it
      tip_added_ = false;
      return 0;
    }
    case WM_SETTEXT: {
      // The default handler stores the text, then the face is redrawn with it.
      LRESULT r = Default(msg, wp, lp);
      Redraw();
      return r;
    }
    case WM_SETFONT: {
      font_ = reinterpret_cast<HFONT>(wp);
      // The low word of lp is WM_SETFONT's redraw flag.
      if (LOWORD(lp)) Redraw();
      return 0;
    }
    case WM_GETFONT: {
      return reinterpret_cast<LRESULT>(font_);
    }
    case WM_ENABLE: {
      // Disabling during a press clears every state flag, so no click follows and the button is
      // not pressed when enabled again. hover_ is cleared directly, so on_mouse_leave does not
      // run.
      if (!wp) {
        pressed_ = capture_ = key_down_ = false;
        if (GetCapture() == self) ReleaseCapture();
        hover_ = false;
      }
      Redraw();
      return 0;
    }
    case WM_SETFOCUS: {
      Redraw();
      return 0;
    }
    case WM_KILLFOCUS: {
      // Losing focus cancels a Space press. A mouse press is left to WM_CAPTURECHANGED.
      if (key_down_) key_down_ = pressed_ = false;
      Redraw();
      return 0;
    }
    case WM_MOUSEMOVE: {
      RECT client;
      GetClientRect(self, &client);
      // The casts to short keep negative coordinates when the captured mouse is left of or above
      // the button.
      POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      bool inside = PtInRect(&client, pt) != FALSE;
      // The mouse-over handler may destroy the button.
      const WindowGuard guard = Guard();
      // Leave tracking is asked for on each entry, so WM_MOUSELEAVE ends the hover.
      if (inside && !hover_ && IsWindowEnabled(self)) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, self, 0};
        TrackMouseEvent(&track);
        SetHover(true);
      } else if (!inside && hover_) {
        SetHover(false);  // dragged off while held down
      }
      // Members are not touched once the button is gone.
      if (!guard.ObjectAlive()) return 0;
      // While captured, the pressed look follows the pointer: dragging off releases it and coming
      // back presses it again.
      if (capture_ && inside != pressed_) {
        pressed_ = inside;
        Redraw();
      }
      return 0;
    }
    case WM_MOUSELEAVE: {
      SetHover(false);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!IsWindowEnabled(self)) return 0;
      // The button takes focus first, then capture, so later mouse moves come here even outside
      // it.
      SetFocus(self);
      SetCapture(self);
      capture_ = pressed_ = true;
      Redraw();
      return 0;
    }
    case WM_LBUTTONUP: {
      // A release without a press that began on this button does nothing.
      if (!capture_) return 0;
      RECT client;
      GetClientRect(self, &client);
      POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      bool inside = PtInRect(&client, pt) != FALSE;
      // The state is cleared and capture released before Click, which may destroy the button.
      // Because capture_ is already false, the WM_CAPTURECHANGED this causes changes nothing.
      capture_ = pressed_ = false;
      if (GetCapture() == self) ReleaseCapture();
      Redraw();
      if (inside) Click();
      return 0;
    }
    case WM_CAPTURECHANGED: {
      // Capture taken by another window cancels the press without a click.
      if (capture_) {
        capture_ = pressed_ = false;
        Redraw();
      }
      return 0;
    }
    case WM_GETDLGCODE: {
      // The dialog manager treats this as a push button that is not the default one.
      return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    }
    case WM_KEYDOWN: {
      // The key_down_ check ignores auto-repeats of a held Space.
      if (wp == VK_SPACE && !key_down_ && IsWindowEnabled(self)) {
        key_down_ = pressed_ = true;
        Redraw();
      } else if (wp == VK_RETURN) {
        // Enter clicks on each key-down, auto-repeats included; Click checks the enabled state
        // itself.
        Click();
      }
      return 0;
    }
    case WM_KEYUP: {
      // A click follows only when the same Space press is released here.
      if (wp == VK_SPACE && key_down_) {
        key_down_ = pressed_ = false;
        Redraw();
        Click();
      }
      return 0;
    }
    case BM_CLICK: {
      Click();
      return 0;
    }
    default:
      return Default(msg, wp, lp);
  }
}

}  // namespace karvo::ui
