// The Windows half of ModFormControl: file icons for the result lists, the
// version information and the title's seed.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <map>
#include <string>

#include "shell/models/form_control.h"

namespace karvo {

// Icons of files drawn into a small-icon image list (the window's
// ImageList1). IconOf returns the image number from 1 (the image list's
// count after the icon went in), or 0 when the shell gives no icon. A file
// asked for again gets its earlier image, so the list does not grow with
// every row that shows the same file.
class ShellIconSource final : public IconSource {
 public:
  explicit ShellIconSource(HIMAGELIST images) : images_(images) {}
  int IconOf(const std::string& path) override;

 private:
  HIMAGELIST images_;
  std::map<std::string, int> known_;  // upper-cased path -> image number
};

// The shell's small icon of a file (SHGetFileInfo); null when none. The
// caller destroys it.
HICON SmallShellIcon(const std::string& path);

// The running program's version information: its product name and legal
// notice ("" each when it has none) and its version (0.0 when none).
struct VersionTexts {
  std::string product_name;
  std::string legal_notice;
  int major = 0;
  int minor = 0;
};
VersionTexts ReadVersionTexts();

// A seed that differs at every start (time, tick count and process).
uint32_t StartSeed();

}  // namespace karvo
