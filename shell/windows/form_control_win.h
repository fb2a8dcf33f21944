// The Windows half of ModFormControl: file icons for the result lists, the
// keep-on-top switch, file date texts, the speaker and the version texts.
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

// Makes a window topmost (true) or not (false), keeping its size and place.
void KeepOnTop(HWND window, bool on_top);

// The file's last-write date and time as text in the user's short date and
// time formats; "" when the file cannot be read.
std::string FileDateText(const std::string& path);

// Plays tones on the speaker (Beep).
class SpeakerBeeper final : public Beeper {
 public:
  void Tone(unsigned hertz, unsigned milliseconds) override;
};

// The product name and legal notice of the running program's version
// information ("" each when it has none).
struct VersionTexts {
  std::string product_name;
  std::string legal_notice;
};
VersionTexts ReadVersionTexts();

// A seed that differs at every start (time, tick count and process).
uint32_t StartSeed();

// "C:\WINDOWS\system32" and "C:\WINDOWS" without trailing backslashes.
std::string SystemFolder();
std::string WindowsFolder();

}  // namespace karvo
