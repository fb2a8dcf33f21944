// What a clean of the drive hygiene routines did, for the windows to show.
// The routine that cleans writes no window's state; its caller copies this
// into the shield's and the warning window's models.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace karvo {

// The warning window's result label after a clean, and its colour (blue,
// in COLORREF order 0x00BBGGRR).
inline constexpr std::string_view kVirusDeletedText = "Virus Deleted !";
inline constexpr uint32_t kVirusDeletedColor = 0xFF0000;

struct CleanResult {
  // The file is gone: the shield's deleted-files counter goes up by one.
  // Also the main window's clean result flag.
  bool deleted = false;
  // The shield's last-threat text; "" when nothing was tried (no path).
  std::string threat_text;
  // The warning window's result label and its colour; "" leaves the label
  // as it is.
  std::string warning_text;
  uint32_t warning_color = 0;
};

}  // namespace karvo
