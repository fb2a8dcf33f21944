// The shield's side of the scan routines' warning port: the file warning
// FrmWarning and the registry warning FrmWarningRTP, their buttons' work,
// and the start-up values handed to the per-file check.
//
// An alert fires once per finding: a warning already shown for a file as
// it is now (same size and times) with the same headline and threat is not
// shown again, however often the file is checked. No warning holds the
// check that asked for it: the asker goes on at once, and the warnings are
// shown one window at a time, in the order they were asked for, the next
// when the one open closes (shield/models/alert_queue.h).
#pragma once

#include <windows.h>

#include <optional>
#include <functional>
#include <string>
#include <unordered_map>

#include "scan/shield_warnings.h"
#include "shield/warning_window.h"
#include "shield/models/alert_queue.h"
#include "shield/models/change_queue.h"
#include "shield/models/shield_model.h"
#include "shield/models/warning_model.h"
#include "shield/shield_host.h"

namespace karvo {

class WarningWindows final : public scan::ShieldWarnings {
 public:
  // `file_model` is the file warning's model (the quarantine operation of
  // the warning window reports into it); `owner` gives the shield window;
  // `check_file` is the shield's per-file check.
  WarningWindows(ShieldHost& host, ShieldModel& shield, WarningModel& file_model,
                 std::function<HWND()> owner,
                 std::function<void(const std::string& path)> check_file);

  void ShowFileWarning(const SuspectWarningTexts& texts) override;
  void ShowRegistryWarning(const scan::RegistryWarningTexts& texts) override;
  void CheckStartupEntry(const std::string& data) override;

  FrmWarning& file_window() { return file_window_; }
  FrmWarning& registry_window() { return registry_window_; }
  const WarningModel& registry_model() const { return registry_model_; }
  // Alerts waiting for the one open to close.
  size_t waiting_alerts() const { return alerts_.waiting(); }

 private:
  struct RegistryFinding {
    uint32_t root = 0;
    std::string key_path;
    std::string value_name;
  };
  bool AlreadyShown(const SuspectWarningTexts& texts);
  void Raise(ShieldAlert alert);
  // Shows `alert`, or, when its window cannot be made, the next one that
  // can be.
  void Open(std::optional<ShieldAlert> alert);
  void AlertClosed();
  void CleanFile();
  void QuarantineWarnedFile();
  void CleanRegistryValue();

  ShieldHost& host_;
  ShieldModel& shield_;
  WarningModel& file_model_;
  WarningModel registry_model_;
  std::function<HWND()> owner_;
  std::function<void(const std::string&)> check_file_;
  FrmWarning file_window_;
  FrmWarning registry_window_;
  AlertQueue alerts_;
  RegistryFinding registry_finding_;
  // Warnings shown: finding key -> the file as it was then.
  std::unordered_map<std::string, FileState> shown_;
};

}  // namespace karvo
