// What the scan routines hand to the real-time shield: its warning windows
// and its per-file check. The shield implements this port; until it does,
// the defaults do nothing, so a warning that would be shown is simply not
// shown (and nothing else happens in its place).
#pragma once

#include <cstdint>
#include <string>

#include "detect/suspect_report.h"

namespace karvo::scan {

// The fields of the shield's registry warning window.
struct RegistryWarningTexts {
  uint32_t root = 0;     // shown as a decimal number
  std::string heading;   // "Registry Virus found!"
  std::string value_name;
  std::string key_path;
};

class ShieldWarnings {
 public:
  virtual ~ShieldWarnings() = default;
  // The file warning: sets the shield's RtpHalt flag, sounds the warning
  // beep and shows FrmWarning with these texts, or queues it behind the
  // warning open; it returns at once, never waiting for the user.
  virtual void ShowFileWarning(const SuspectWarningTexts& texts) { (void)texts; }
  // The registry warning: sets RtpHalt and shows the registry warning
  // window, owned by the shield window.
  virtual void ShowRegistryWarning(const RegistryWarningTexts& texts) { (void)texts; }
  // A start-up value's data: shown in the shield's path label and handed to
  // its per-file check (tmrGetAddExplo2Timer, not a system area file).
  virtual void CheckStartupEntry(const std::string& data) { (void)data; }
};

}  // namespace karvo::scan
