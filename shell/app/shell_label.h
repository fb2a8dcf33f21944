// A text label for the shell's painted windows: it draws its parent's
// background under its text (the parent paints into WM_PRINTCLIENT, as for
// the skinned buttons), so labels sit on gradients without boxes or
// flicker. Its text is the window text (WM_GETTEXT reads it); a click
// notifies the parent with WM_COMMAND / STN_CLICKED.
#pragma once

#include <windows.h>

#include <string>

namespace karvo::label {

inline constexpr char kClassName[] = "KarvoLabel";

// `format` is a DrawText format (DT_CENTER, DT_WORDBREAK, ...).
HWND Create(HWND parent, int id, const std::string& text, const RECT& bounds, UINT format,
            COLORREF color, HFONT font);

void SetText(HWND label, const std::string& text);
std::string Text(HWND label);
void SetColor(HWND label, COLORREF color);

// Height the text needs at the label's width (word-wrapped labels).
int TextHeight(HWND label);

}  // namespace karvo::label
