// A text label for the painted windows: it draws its parent's background
// under its text (the parent paints into WM_PRINTCLIENT, as for the skinned
// buttons), so labels sit on gradients without boxes or flicker. Its text is
// the window text (WM_GETTEXT reads it); a click notifies the parent with
// WM_COMMAND / STN_CLICKED.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "ui/window.h"

namespace karvo::ui {

class Label : public Window {
 public:
  static constexpr char kClassName[] = "KarvoLabel";

  // A visible child of `parent`; `format` is a DrawText format (DT_CENTER,
  // DT_WORDBREAK, ...). Null when the window cannot be made.
  static std::unique_ptr<Label> Create(HWND parent, int id, const std::string& text,
                                       const RECT& bounds, UINT format, COLORREF color,
                                       HFONT font);

  // The window text, UTF-8.
  void SetText(const std::string& text);
  std::string Text() const;
  void SetColor(COLORREF color);
  COLORREF Color() const { return color_; }
  // Height the text needs at the label's width (word-wrapped labels); 0
  // for an empty text.
  int TextHeight() const;

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  static constexpr bool kBufferedPaint = true;
  // Draws the whole client area (the window base routes the paint
  // messages here, drawn off screen first).
  void PaintClient(HDC dc);

 private:
  Label(UINT format, COLORREF color, HFONT font) : format_(format), color_(color), font_(font) {}
  HFONT DrawingFont() const;

  UINT format_;
  COLORREF color_;
  HFONT font_;
};

}  // namespace karvo::ui
