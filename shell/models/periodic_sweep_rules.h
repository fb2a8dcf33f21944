// Decisions of the main window's periodic sweep (Timer1_Timer) that need no
// Windows call: the status blink, the external drives already handled, and
// the shield options an external-drive scan sets aside and puts back.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace karvo {

// The status label blinks: every tenth sweep it is emptied when it holds
// text, or refilled with the remembered status when it is empty.
struct StatusBlink {
  uint32_t count = 0;
  void Reset() { count = 0; }
  // One sweep; true when this sweep changed `label`.
  bool Tick(std::string& label, const std::string& remembered);
};

// What the sweep does about one drive that is not fixed.
enum class ExternalDriveStep { kNothing, kScan, kNotice };

// The external drives the sweep has scanned or announced. Each is
// remembered on its own (two drives plugged in at once are handled once
// each, not alternately on every tick) until its root shows no file (gone
// or emptied); then its next files are a new insertion. `last` is the
// drive last scanned or announced (LastExtDrive).
class ExternalDrives {
 public:
  // `drive` is "X:"; `root_files` the files in its root. Forgets the drive
  // when it has none, then decides: a scan when asca is "0" and the popup
  // was shown, the notice when asca is "1" and start-up is over; either
  // only for files in a drive not yet handled, which it remembers then.
  // While an on-demand scan runs (`scan_running`) the drive's scan waits:
  // nothing is remembered, and the first sweep after that scan scans it.
  ExternalDriveStep Decide(const std::string& drive, uint64_t root_files, std::string_view asca,
                           bool popup_shown, bool startup_phase, bool scan_running);
  bool Handled(const std::string& drive) const { return handled_.count(drive) != 0; }
  const std::string& last() const { return last_; }

 private:
  std::set<std::string> handled_;
  std::string last_;
};

// The notice shown instead of a scan.
inline constexpr char kAutoScanOffNotice[] =
    "Auto Scan Option was turn off, please scan your external drive manually!";
inline constexpr char kExtDriveScanningStatus[] = "Ex. Drive Surface Scanning...";
inline constexpr char kExtDriveScanDoneStatus[] = "Ex. Drive Scan done";

// The shield's two option boxes an external-drive scan changes: auto
// quarantine is off while it runs; afterwards it is put back, and the
// warning box becomes its inverse (in memory only: the next sweep re-reads
// autoqua from the registry).
struct DriveScanOptions {
  bool auto_quarantine = false;  // "Auto Quarantine on running"
  bool message_warning = false;  // "Show Message Warning on running"
  std::string autoqua;           // the option copies
  std::string warmess;
};
// Before the scan: auto quarantine off; returns the state to put back.
bool SetAsideAutoQuarantine(DriveScanOptions& options);
void PutBackAutoQuarantine(DriveScanOptions& options, bool was_ticked);

}  // namespace karvo
