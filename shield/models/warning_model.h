// What the file warning window shows, kept apart from the window.
#pragma once

#include <cstdint>
#include <string>

namespace karvo {

// Colours as the window draws them (COLORREF order, 0x00BBGGRR).
inline constexpr uint32_t kColorBlack = 0x000000;
inline constexpr uint32_t kColorBlue = 0xFF0000;

struct WarningModel {
  // Headline and result label (Label37) with its colour.
  std::string result_text;
  uint32_t result_color = kColorBlack;
};

}  // namespace karvo
