// The shield's side of the scan routines' warning port: the file warning
// FrmWarning and the registry warning FrmWarningRTP, their buttons' work,
// and the start-up values handed to the per-file check.
//
// An alert fires once per finding: a warning already shown for a file as
// it is now (same size and times) with the same headline and threat is not
// shown again, however often the file is checked. A warning asked for
// while the same window is open waits and is shown when it closes (the
// asker goes on at once, as the window cannot be shown twice).
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <unordered_map>

#include "scan/shield_warnings.h"
#include "shield/frm_warning.h"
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

 private:
  struct RegistryFinding {
    uint32_t root = 0;
    std::string key_path;
    std::string value_name;
  };
  bool AlreadyShown(const SuspectWarningTexts& texts);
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
  std::deque<SuspectWarningTexts> waiting_files_;
  std::deque<scan::RegistryWarningTexts> waiting_registry_;
  RegistryFinding registry_finding_;
  // Warnings shown: finding key -> the file as it was then.
  std::unordered_map<std::string, FileState> shown_;
};

}  // namespace karvo
