/*
 * Wraps the W window, drawing, font and menu calls so callers pass and receive UTF-8. Each helper
 * converts with win::Wide on the way in and win::Utf8 on the way out. UpperCase supplies the
 * system's case folding, which UseSystemCaseFolding installs for the result lists' comparisons and
 * sorts.
 */
#include "ui/text.h"

#include <cwchar>

#include "ui/models/result_list_model.h"
#include "winapi/wide_text.h"

namespace karvo::ui {

std::string GetText(HWND window) {
  if (!window) return {};
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  // The text may grow between the two calls: the second call says how much
  // it copied.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  // A zero or negative count from a failed call gives an empty text, not a string of nulls.
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return win::Utf8(text);
}

bool SetText(HWND window, std::string_view text) {
  return window && SetWindowTextW(window, win::Wide(text).c_str()) != FALSE;
}

int PaintText(HDC dc, std::string_view text, RECT& rect, UINT format) {
  const std::wstring wide = win::Wide(text);
  return DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &rect, format);
}

SIZE MeasureText(HDC dc, std::string_view text) {
  const std::wstring wide = win::Wide(text);
  SIZE size{};
  // A failed measurement returns a zero size rather than whatever the call left.
  if (!GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size)) size = {};
  return size;
}

HFONT MakeFont(std::string_view face, int height, int weight, BYTE pitch_and_family,
               BYTE quality) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = quality;
  font.lfPitchAndFamily = pitch_and_family;
  const std::wstring name = win::Wide(face);
  // The face name field holds 31 characters and the end mark.
  wcsncpy(font.lfFaceName, name.c_str(), LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

bool AppendMenuText(HMENU menu, UINT_PTR id, std::string_view text) {
  return menu && AppendMenuW(menu, MF_STRING, id, win::Wide(text).c_str()) != FALSE;
}

std::string UpperCase(std::string_view text) {
  std::wstring wide = win::Wide(text);
  if (!wide.empty()) CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return win::Utf8(wide);
}

void UseSystemCaseFolding() { SetCaseFolding(&UpperCase); }

}  // namespace karvo::ui
