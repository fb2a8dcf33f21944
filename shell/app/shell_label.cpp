/*
 * Implements the KarvoLabel window class. Each label keeps its format, colour and font in a
 * LabelData block hung on GWLP_USERDATA; the block is made at WM_NCCREATE and freed at
 * WM_NCDESTROY. Painting goes to an off-screen bitmap: the parent's client area is printed into
 * it, shifted to the label's position, then the text is drawn transparently over it, and the
 * result is copied out in one blit. Create fills the block only after the window exists, so the
 * defaults apply until then.
 */
#include "shell/app/shell_label.h"

#include <vector>

#include "shell/app/window_class.h"

namespace karvo::label {

namespace {

// Defaults: left-aligned white text and no font, which falls back to DEFAULT_GUI_FONT when
// drawing.
struct LabelData {
  UINT format = DT_LEFT;
  COLORREF color = RGB(255, 255, 255);
  HFONT font = nullptr;
};

LabelData* Data(HWND hwnd) {
  return reinterpret_cast<LabelData*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

void Paint(HWND hwnd, HDC target) {
  RECT client;
  GetClientRect(hwnd, &client);
  // An empty client area draws nothing, which also avoids a zero-sized bitmap.
  if (client.right <= 0 || client.bottom <= 0) return;
  HDC dc = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
  HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
  // The face colour goes down first, so a parent that ignores WM_PRINTCLIENT still leaves a plain
  // background.
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  if (HWND parent = GetParent(hwnd)) {
    POINT origin{0, 0};
    MapWindowPoints(hwnd, parent, &origin, 1);
    POINT old;
    // Shifting the origin by the label's position in the parent puts the parent's pixel at that
    // position, say (24, 124), at the label's (0, 0).
    SetViewportOrgEx(dc, -origin.x, -origin.y, &old);
    SendMessageA(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
  }
  const LabelData* data = Data(hwnd);
  const std::string text = Text(hwnd);
  SetBkMode(dc, TRANSPARENT);
  // Without a data block the text is black.
  SetTextColor(dc, data ? data->color : RGB(0, 0, 0));
  HGDIOBJ old_font = SelectObject(
      dc, data && data->font ? data->font : GetStockObject(DEFAULT_GUI_FONT));
  RECT r = client;
  // DT_NOPREFIX shows '&' as written instead of as an underline mark.
  DrawTextA(dc, text.c_str(), -1, &r, (data ? data->format : DT_LEFT) | DT_NOPREFIX);
  SelectObject(dc, old_font);
  BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  SelectObject(dc, old_bitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT painted;
  // Erase, paint and print messages are all answered before the switch.
  if (HandlePaintMessage(hwnd, msg, wp, Paint, &painted)) return painted;
  switch (msg) {
    case WM_NCCREATE:
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new LabelData));
      break;
    case WM_NCDESTROY:
      delete Data(hwnd);
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      break;
    case WM_SETTEXT: {
      // The default procedure stores the text; the label then repaints without erasing.
      LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
      InvalidateRect(hwnd, nullptr, FALSE);
      return r;
    }
    case WM_SETFONT:
      // The font handle is only borrowed: the label never deletes it. The low word of lParam is
      // the redraw flag.
      if (LabelData* d = Data(hwnd)) d->font = reinterpret_cast<HFONT>(wp);
      if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(Data(hwnd) ? Data(hwnd)->font : nullptr);
    case WM_LBUTTONDOWN:
      if (HWND parent = GetParent(hwnd)) {
        // A click sends STN_CLICKED with the label's control id and its handle.
        SendMessageA(parent, WM_COMMAND,
                     MAKEWPARAM(GetDlgCtrlID(hwnd), STN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

bool Register() {
  return RegisterWindowClassOnce(kClassName, WindowProc, nullptr);
}

}  // namespace

HWND Create(HWND parent, int id, const std::string& text, const RECT& bounds, UINT format,
            COLORREF color, HFONT font) {
  if (!Register()) return nullptr;
  HWND hwnd = CreateWindowExA(0, kClassName, text.c_str(), WS_CHILD | WS_VISIBLE, bounds.left,
                              bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                              parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              GetModuleHandleA(nullptr), nullptr);
  if (LabelData* d = hwnd ? Data(hwnd) : nullptr) {
    d->format = format;
    d->color = color;
    d->font = font;
  }
  return hwnd;
}

void SetText(HWND label, const std::string& text) {
  if (label) SetWindowTextA(label, text.c_str());
}

std::string Text(HWND label) {
  // The buffer has one extra place for the terminator; the string is cut to the count
  // GetWindowTextA actually copied.
  const int n = label ? GetWindowTextLengthA(label) : 0;
  if (n <= 0) return std::string();
  std::vector<char> buffer(static_cast<size_t>(n) + 1);
  const int got = GetWindowTextA(label, buffer.data(), n + 1);
  return std::string(buffer.data(), got > 0 ? static_cast<size_t>(got) : 0);
}

void SetColor(HWND label, COLORREF color) {
  if (LabelData* d = label ? Data(label) : nullptr) {
    d->color = color;
    InvalidateRect(label, nullptr, FALSE);
  }
}

int TextHeight(HWND label) {
  if (!label) return 0;
  RECT r;
  GetClientRect(label, &r);
  HDC dc = GetDC(label);
  const LabelData* d = Data(label);
  HGDIOBJ old = SelectObject(dc, d && d->font ? d->font : GetStockObject(DEFAULT_GUI_FONT));
  const std::string text = Text(label);
  // The width is held at the label's client width and the height starts at 0; DT_CALCRECT grows
  // the bottom to fit the wrapped text. Empty text gives 0.
  RECT calc = {0, 0, r.right, 0};
  DrawTextA(dc, text.c_str(), -1, &calc, (d ? d->format : DT_LEFT) | DT_CALCRECT | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  return text.empty() ? 0 : calc.bottom;
}

}  // namespace karvo::label
