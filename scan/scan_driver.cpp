/*
 * Drives the scan button and the search command: StartScan prepares the window and calls
 * cmdCari_Click. cmdCari_Click counts and runs the heuristic and signature passes over the chosen
 * folder or every drive root, then runs the area scan through ScanNow. State lives in the shared
 * ScanFlags: stop_offered picks start or stop on a click, and search_running turns cmdCari_Click
 * into a stop. scan_stopped is tested after each yield, so a stop clicked in the meantime ends the
 * passes. CommonEnd resets the captions, and ScanCommandLineTarget runs only the area scan, on
 * lists it is given.
 */
#include "scan/scan_driver.h"

#include <utility>
#include <vector>

#include "core/scoped_flag.h"
#include "detect/content_tests.h"

namespace karvo::scan {
namespace {

// The non-empty parts of a "|"-joined list.
std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Uses <= so the text after the last bar is taken. For example, "C:\||D:\" gives "C:\" and
  // "D:\", and "" gives nothing.
  while (start <= list.size()) {
    size_t bar = list.find('|', start);
    if (bar == std::string::npos) bar = list.size();
    if (bar > start) parts.push_back(list.substr(start, bar - start));
    start = bar + 1;
  }
  return parts;
}

}  // namespace

ScanDriver::ScanDriver(ScanDriverWindow& window, ScanFlags& flags, FolderWalkers& walkers,
                       HeuristicScans& heuristics, FileVerdictCache& verdicts, AreaScanSteps steps,
                       std::function<std::string()> existing_drive_roots)
    : window_(window),
      flags_(flags),
      walkers_(walkers),
      heuristics_(heuristics),
      verdicts_(verdicts),
      steps_(std::move(steps)),
      existing_drive_roots_(std::move(existing_drive_roots)) {}

void ScanDriver::StartScanClick() {
  // starting_ ignores clicks while StartScan is still setting up.
  if (starting_) return;
  // A click starts a scan when Start is offered and stops one otherwise.
  if (!flags_.stop_offered) {
    StartScan();
  } else {
    StopScan();
  }
}

void ScanDriver::StartScan() {
  starting_ = true;
  window_.ClearCountedItems();
  window_.ShowFolder("");
  flags_.scan_stopped = false;
  window_.ClearRtpHalt();
  window_.ShowParentPath(true);
  window_.SetStatus(kAnalyzeStatus);
  // A folder scan needs a chosen folder. Cancelling, or an empty choice, returns the window to
  // idle with scan_stopped set.
  if (!window_.FullScanSelected()) {
    const std::optional<std::string> chosen = window_.ChooseFolder();
    if (!chosen || chosen->empty()) {
      ShowIdle();
      window_.ShowFolder("");
      window_.SetStatus("");
      flags_.scan_stopped = true;
      starting_ = false;
      return;
    }
    window_.ShowFolder(*chosen);
    window_.SelectFolder(*chosen);
  }
  EnterScanningState();
  // starting_ is cleared before cmdCari_Click, so a click during the scan reaches StopScan.
  starting_ = false;
  cmdCari_Click();
  // cmdCari_Click returns only after its passes end, so the directory monitor starts after the
  // scan.
  window_.StartDirectoryMonitor();
}

void ScanDriver::EnterScanningState() {
  flags_.scan_running = true;
  window_.EnableOptions(false);
  window_.ShowScanAnimations(true);
  window_.RunSweep();
  ShowStopOffered(true);
  window_.ClearVariantCount();
  window_.ClearExaminedFiles();
}

void ScanDriver::ShowStopOffered(bool offered) {
  flags_.stop_offered = offered;
  window_.SetStartScanCaption(offered ? kStopScanCaption : kStartScanCaption);
}

void ScanDriver::ShowSearchRunning(bool running) {
  flags_.search_running = running;
  window_.SetSearchCaption(running ? kSearchRunningCaption : kSearchIdleCaption);
}

void ScanDriver::StopScan() {
  ShowIdle();
  ShowStopOffered(false);
  // scan_stopped is set first, so when cmdCari_Click finds search_running set, it takes its stop
  // branch and the running passes end at their next test.
  flags_.scan_stopped = true;
  cmdCari_Click();
  window_.StartDirectoryMonitor();
}

void ScanDriver::ShowIdle() {
  window_.ShowParentPath(false);
  window_.HideProgress();
  flags_.scan_running = false;
  window_.EnableOptions(true);
  window_.ShowScanAnimations(false);
}

void ScanDriver::cmdCari_Click() {
  window_.SetSearchWord(kSearchWord);
  // A press while the search runs ends it instead of starting another.
  if (flags_.search_running) {
    ShowSearchRunning(false);
    window_.RunSweep();
    CommonEnd();
    return;
  }
  flags_.scan_stopped = false;
  ShowSearchRunning(true);
  window_.ClearResultLists();
  const bool full_scan = window_.FullScanSelected();
  // Each file is read once in the scan: the passes after the first that
  // meets it take its kept verdicts.
  const FileVerdictCache::Session session(verdicts_);

  // The counting pass sizes the progress bar; the heuristic pass follows.
  if (!flags_.scan_stopped) {
    window_.SetStatus(kAnalyzeStatus);
    if (full_scan) {
      // A full scan counts every drive root before walking any of them.
      PassOverDriveRoots(kHeuristicPassStatus, [this](const std::string& root) {
        heuristics_.SearchHeuristics(root);
      });
    } else {
      const std::string folder = window_.SelectedFolder();
      window_.ShowFolder(folder);
      // A folder scan counts its folder, then runs the heuristic pass unless a stop arrived while
      // counting.
      window_.AddCountedItems(walkers_.MENGANALISA_HITUNG(kWorkCount, folder));
      if (!flags_.scan_stopped) {
        window_.SetStatus(kHeuristicPassStatus);
        heuristics_.SearchHeuristics(folder);
      }
    }
  }
  window_.ClearExaminedFiles();

  // The signature pass. A full scan counts its roots again.
  if (!flags_.scan_stopped) {
    if (full_scan) {
      PassOverDriveRoots(kSignaturePassStatus, [this](const std::string& root) {
        walkers_.MENGANALISA(kWorkScan, root);
      });
    } else {
      // The yield lets a stop pressed during the heuristic pass be seen before the signature pass
      // starts.
      window_.YieldOnce();
      if (!flags_.scan_stopped) {
        window_.SetStatus(kSignaturePassStatus);
        walkers_.MENGANALISA(kWorkScan, window_.SelectedFolder());
      }
    }
  }

  if (!flags_.scan_stopped) {
    window_.YieldOnce();
    // The area scan runs while the verdict session is still open.
    if (!flags_.scan_stopped) ScanNow(0);
  }
  // Set before CommonEnd so it takes the finished branch: the done status and an idle window.
  flags_.scan_stopped = true;
  CommonEnd();
}

void ScanDriver::PassOverDriveRoots(const char* status,
                                    const std::function<void(const std::string&)>& walk) {
  // The drive list is read again for each pass and stored in scan_folder_list.
  flags_.scan_folder_list = existing_drive_roots_();
  const std::vector<std::string> roots = SplitList(flags_.scan_folder_list);
  for (const std::string& root : roots) {
    window_.AddCountedItems(walkers_.MENGANALISA_HITUNG(kWorkCount, root));
  }
  // scan_stopped is tested before and after the yield, so no root starts once a stop arrives.
  for (const std::string& root : roots) {
    if (flags_.scan_stopped) break;
    window_.YieldOnce();
    if (flags_.scan_stopped) break;
    window_.SetStatus(status);
    window_.SelectFolder(root);
    window_.ShowFolder(root);
    // The walk gets the window's selected folder after SelectFolder(root), not root itself.
    walk(window_.SelectedFolder());
  }
}

void ScanDriver::CommonEnd() {
  ShowStopOffered(false);
  ShowSearchRunning(false);
  if (flags_.scan_stopped) {
    window_.SetStatus(kScanDoneStatus);
    ShowIdle();
  } else {
    // When the scan is not stopped yet, this only sets scan_stopped, so the running passes end at
    // their next test.
    flags_.scan_stopped = true;
  }
  window_.RunSweep();
}

void ScanDriver::ScanNow(int32_t lpTypeScan, bool lists_given) {
  (void)lpTypeScan;  // both callers pass 0
  const bool full_scan = window_.FullScanSelected();
  // Cleared so that walks testing it run during this area scan.
  flags_.area_scan_finished = false;
  // However the area scan ends, the checksum-variant walkers stop with it.
  ScopedFlag finished(flags_.area_scan_finished, std::nullopt, true);
  // Command-line callers pass their own lists. Otherwise the file list is emptied and the folder
  // list becomes every drive root or the window's folder.
  if (!lists_given) {
    flags_.scan_file_list.clear();
    flags_.scan_folder_list = full_scan ? existing_drive_roots_() : window_.Folder();
  }
  window_.RefreshKnownVirusList();
  window_.SetStatus(kAreaScanStatus);
  // Each step hook is optional and skipped when missing. The process scan always runs, while the
  // ticked boxes choose the other two.
  if (steps_.process_scan) steps_.process_scan();
  if (window_.SystemAreaTicked() && !flags_.scan_stopped) {
    window_.SetStatus(kSystemScanStatus);
    if (steps_.system_area_scan) steps_.system_area_scan();
  }
  if (window_.RegistryValueTicked() && !flags_.scan_stopped) {
    window_.SetStatus(kRegistryScanStatus);
    if (steps_.startup_and_registry_scan) steps_.startup_and_registry_scan();
  }
  if (!flags_.scan_stopped) {
    for (const std::string& file : SplitList(flags_.scan_file_list)) {
      // A stop returns at once, leaving the current status text set.
      if (flags_.scan_stopped) return;
      walkers_.CheckFileVariant(file);
    }
    const std::vector<std::string> folders = SplitList(flags_.scan_folder_list);
    if (!folders.empty()) {
      window_.SetStatus(kVariantPassStatus);
      for (const std::string& folder : folders) {
        // All folders are counted before any is walked, so the progress bar is sized first.
        window_.AddCountedItems(walkers_.MENGANALISA_HITUNG(kWorkCount, folder));
      }
      for (const std::string& folder : folders) {
        window_.ShowFolder(folder);
        if (flags_.scan_stopped) return;
        walkers_.ChecksumVariantWalk(folder, window_.SubFolders());
      }
    }
  }
  window_.SetStatus("");
}

void ScanDriver::ScanCommandLineTarget(const std::string& folder_list,
                                       const std::string& file_list) {
  // Runs only when no scan is starting or running, that is, when scan_stopped is set.
  if (starting_ || !flags_.scan_stopped) return;
  window_.ClearCountedItems();
  flags_.scan_stopped = false;
  window_.ClearRtpHalt();
  window_.ShowParentPath(true);
  EnterScanningState();
  ShowSearchRunning(true);
  flags_.scan_folder_list = folder_list;
  flags_.scan_file_list = file_list;
  {
    // The verdict session covers only ScanNow and closes before CommonEnd.
    const FileVerdictCache::Session session(verdicts_);
    ScanNow(0, true);
  }
  // Set before CommonEnd so it takes the finished branch and idles the window.
  flags_.scan_stopped = true;
  CommonEnd();
  window_.StartDirectoryMonitor();
}

}  // namespace karvo::scan
