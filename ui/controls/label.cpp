/*
 * Implements Label, a painted text child whose text is the window text. Create builds the window
 * class on its first call and makes a visible child. SetText goes through WM_SETTEXT, and
 * OnMessage repaints once the default handler has stored the text. PaintClient and TextHeight both
 * use DrawingFont and format_ with DT_NOPREFIX, so measured and painted text agree. A left click
 * sends STN_CLICKED to the parent.
 */
#include "ui/controls/label.h"

#include "ui/gdi.h"
#include "ui/paint.h"
#include "ui/text.h"

namespace karvo::ui {

std::unique_ptr<Label> Label::Create(HWND parent, int id, const std::string& text,
                                     const RECT& bounds, UINT format, COLORREF color, HFONT font) {
  // Built once, on the first Create.
  static const WindowClass cls = ClassOf<Label>(kClassName);
  // Plain new because the constructor is private; the font is not owned.
  std::unique_ptr<Label> label(new Label(format, color, font));
  if (!label->Window::Create(cls, {.caption = text.c_str(),
                                   .style = WS_CHILD | WS_VISIBLE,
                                   .bounds = bounds,
                                   .parent = parent,
                                   .id = id}))
    return nullptr;
  return label;
}

void Label::SetText(const std::string& text) {
  if (hwnd()) ui::SetText(hwnd(), text);
}

std::string Label::Text() const { return ui::GetText(hwnd()); }

void Label::SetColor(COLORREF color) {
  color_ = color;
  // Painting fills the whole client area itself, so no erase is asked for.
  if (hwnd()) InvalidateRect(hwnd(), nullptr, FALSE);
}

HFONT Label::DrawingFont() const {
  return font_ ? font_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int Label::TextHeight() const {
  if (!hwnd()) return 0;
  const std::string text = Text();
  if (text.empty()) return 0;
  RECT client;
  GetClientRect(hwnd(), &client);
  WindowDc dc(hwnd());
  Selection font(dc.Get(), DrawingFont());
  // With DT_CALCRECT, DrawText measures instead of drawing, setting bottom to the height the text
  // needs at the client width.
  RECT calc = {0, 0, client.right, 0};
  // The same format and DT_NOPREFIX as painting, so '&' measures as drawn.
  PaintText(dc.Get(), text, calc, format_ | DT_CALCRECT | DT_NOPREFIX);
  return calc.bottom;
}

void Label::PaintClient(HDC dc) {
  RECT client;
  GetClientRect(hwnd(), &client);
  // The button-face colour shows wherever the parent draws nothing.
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  DrawParentBackground(hwnd(), dc);
  const std::string text = Text();
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, color_);
  Selection font(dc, DrawingFont());
  PaintText(dc, text, client, format_ | DT_NOPREFIX);
}

LRESULT Label::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SETTEXT: {
      const LRESULT r = Default(msg, wp, lp);
      InvalidateRect(hwnd(), nullptr, FALSE);
      return r;
    }
    case WM_SETFONT: {
      font_ = reinterpret_cast<HFONT>(wp);
      if (LOWORD(lp)) InvalidateRect(hwnd(), nullptr, FALSE);
      return 0;
    }
    case WM_GETFONT: {
      return reinterpret_cast<LRESULT>(font_);
    }
    case WM_LBUTTONDOWN: {
      // Every label notifies on a click, using its own control identifier.
      if (HWND parent = GetParent(hwnd())) {
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd()), STN_CLICKED),
                     reinterpret_cast<LPARAM>(hwnd()));
      }
      return 0;
    }
    default:
      return Default(msg, wp, lp);
  }
}

}  // namespace karvo::ui
