// The main window's side of the scan's ports (scan/scan_window.h): the
// scan driver, the walkers and the heuristic scans read and write
// MainWindowModel through it. The Windows side supplies the yield, the
// folder dialog, the sweep, the directory monitor, the shield's RtpHalt
// and the known-virus list fill; an unset hook does nothing (and the
// dialog is then cancelled).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "scan/scan_window.h"
#include "shell/models/form_control.h"
#include "shell/models/main_window_model.h"
#include "shell/models/result_views.h"

namespace karvo {

struct MainWindowScanHooks {
  std::function<void()> yield;
  std::function<std::optional<std::string>()> choose_folder;
  std::function<void()> run_sweep;
  std::function<void()> start_directory_monitor;
  std::function<void()> clear_rtp_halt;
  std::function<void()> refresh_known_virus_list;
};

class MainWindowScanView final : public scan::ScanDriverWindow {
 public:
  // `icons` draws the small icons of the LVDetect rows.
  MainWindowScanView(ResultViews& views, IconSource& icons, MainWindowScanHooks hooks);

  void YieldOnce() override;
  void ShowCurrentFile(std::string_view path) override;
  int64_t CountedItems() const override;
  void AddCountedItems(int64_t items) override;
  int64_t ExaminedFiles() const override;
  void CountExaminedFile() override;
  void CountVariantFile() override;
  void CountQuarantined() override;
  void ShowProgress() override;
  void StepProgress() override;
  bool SubFolders() const override;
  std::string SearchWord() const override;
  bool AddThreatRecord(const scan::ThreatListRecord& record) override;

  void SetStartScanCaption(std::string_view caption) override;
  void SetSearchCaption(std::string_view caption) override;
  void SetSearchWord(std::string_view word) override;
  void SetStatus(std::string_view text) override;
  void ShowFolder(std::string_view folder) override;
  std::string Folder() const override;
  void ClearCountedItems() override;
  void ClearExaminedFiles() override;
  void ClearVariantCount() override;
  void HideProgress() override;
  void ShowParentPath(bool shown) override;
  void EnableOptions(bool enabled) override;
  void ShowScanAnimations(bool shown) override;
  bool FullScanSelected() const override;
  bool SystemAreaTicked() const override;
  bool RegistryValueTicked() const override;
  void SelectFolder(std::string_view path) override;
  std::string SelectedFolder() const override;
  // The lists go empty, and the counters that show their row counts with
  // them (LblJmlInf, LblJmlVirusList, LblJmlRegInfected, LblJmlVirusProc).
  void ClearResultLists() override;
  void RefreshKnownVirusList() override;
  std::optional<std::string> ChooseFolder() override;
  void RunSweep() override;
  void StartDirectoryMonitor() override;
  void ClearRtpHalt() override;

 private:
  ResultViews& views_;
  MainWindowModel& window_;
  IconSource& icons_;
  MainWindowScanHooks hooks_;
};

}  // namespace karvo
