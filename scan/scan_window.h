// What the on-demand scan shows on the main window and reads of it, as
// ports the window side implements (shell/models/main_window_scan_view.h):
// ScanWindow for the walkers and the heuristic scans, ScanDriverWindow for
// the scan driver. The routines of scan/ never reach the window's model
// themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace karvo::scan {

// A row of the threat list LVDetect: "Threat Name", "Image Path", "Type",
// "Information".
struct ThreatListRecord {
  std::string threat_name;
  std::string image_path;
  std::string type;         // "Executable File"
  std::string information;  // "" or the variant notice
};

class ScanWindow {
 public:
  virtual ~ScanWindow() = default;

  // Lets the message loop run once.
  virtual void YieldOnce() = 0;

  // txtPosisi: the file (or folder) being examined.
  virtual void ShowCurrentFile(std::string_view path) = 0;

  // Label59: the items the counting passes found, the divisor of the
  // progress step.
  virtual int64_t CountedItems() const = 0;
  virtual void AddCountedItems(int64_t items) = 0;
  // LblJmlString: files examined by the heuristic and signature passes.
  virtual int64_t ExaminedFiles() const = 0;
  virtual void CountExaminedFile() = 0;
  // LblJmlVariant: files examined by the checksum-variant pass.
  virtual void CountVariantFile() = 0;
  // LblJmlQua: files moved to the quarantine.
  virtual void CountQuarantined() = 0;

  // PBMain: shown, and moved by one step (ProgressAfterStep with Label59).
  virtual void ShowProgress() = 0;
  virtual void StepProgress() = 0;

  // "Sub Folder" is ticked: the walkers descend.
  virtual bool SubFolders() const = 0;
  // txtKata: the word the heuristic pass looks for.
  virtual std::string SearchWord() const = 0;

  // Adds the row with the small icon of the image path's file, not
  // selected, unless a row with the same image path is listed (compared
  // without regard to case); then LblJmlVirusList shows the row count. True
  // when the row was added.
  virtual bool AddThreatRecord(const ThreatListRecord& record) = 0;
};

// Captions of the START SCAN button and of the hidden search button: they
// show the scan driver's state (ScanFlags), which is never read back from
// them.
inline constexpr char kStartScanCaption[] = "START SCAN";
inline constexpr char kStopScanCaption[] = "STOP SCAN";
inline constexpr char kSearchIdleCaption[] = "Mulai Pencarian";
inline constexpr char kSearchRunningCaption[] = "Hentikan Pencarian";

class ScanDriverWindow : public ScanWindow {
 public:
  // The START SCAN button and the hidden search button cmdCari, whose
  // captions show the scan's state.
  virtual void SetStartScanCaption(std::string_view caption) = 0;
  virtual void SetSearchCaption(std::string_view caption) = 0;
  // txtKata.
  virtual void SetSearchWord(std::string_view word) = 0;

  // LblPesan, remembered for the blinking status label; "" clears both.
  virtual void SetStatus(std::string_view text) = 0;
  // LblFolder.
  virtual void ShowFolder(std::string_view folder) = 0;
  virtual std::string Folder() const = 0;

  virtual void ClearCountedItems() = 0;   // Label59
  virtual void ClearExaminedFiles() = 0;  // LblJmlString
  virtual void ClearVariantCount() = 0;   // LblJmlVariant
  // PBMain hidden and back at 0.
  virtual void HideProgress() = 0;

  // The "Parent Path:" label.
  virtual void ShowParentPath(bool shown) = 0;
  // The option frame and its five controls.
  virtual void EnableOptions(bool enabled) = 0;
  // The two small scan animations.
  virtual void ShowScanAnimations(bool shown) = 0;

  // The scan options.
  virtual bool FullScanSelected() const = 0;
  virtual bool SystemAreaTicked() const = 0;
  virtual bool RegistryValueTicked() const = 0;

  // The hidden drive and folder lists Drive1 and Dir1: the drive is the
  // path's first two characters, the folder the path itself.
  virtual void SelectFolder(std::string_view path) = 0;
  virtual std::string SelectedFolder() const = 0;

  // Empties ListView1, LVDBViri, LVDetect, LVProcDet and LVRegDet.
  virtual void ClearResultLists() = 0;
  // The known-virus list fill: LVDBViri, the title, the version and
  // database labels and the status bar.
  virtual void RefreshKnownVirusList() = 0;

  // The shell's folder dialog, owned by the main window; nothing when the
  // user cancels it.
  virtual std::optional<std::string> ChooseFolder() = 0;
  // Enables the sweep timer and runs one sweep at once.
  virtual void RunSweep() = 0;
  // StartDirMon with the root "C:\".
  virtual void StartDirectoryMonitor() = 0;
  // Clears the shield's RtpHalt flag.
  virtual void ClearRtpHalt() = 0;
};

}  // namespace karvo::scan
