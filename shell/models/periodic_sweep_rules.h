// Decisions of the main window's periodic sweep (Timer1_Timer) that need no
// Windows call: the status blink, the external drives already handled, the
// impostor start-up names, and the shield options an external-drive scan
// sets aside and puts back.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "detect/heuristic_label.h"
#include "remedy/process_rules.h"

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

// The impostor start-up names: a Run value named after a Windows program
// (or the same followed by ".exe") that holds anything ends the processes
// of that image.
struct ImpostorEntry {
  uint32_t root = 0;  // registry root code
  std::string_view key;
  std::string_view program;  // "ctfmon", "wuauclt", "alg"
};
inline constexpr std::string_view kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view kRunOnceKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
inline constexpr std::string_view kRunOnceExKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx";
inline constexpr std::array<ImpostorEntry, 12> kImpostorEntries = {{
    {kRootCurrentUser, kRunKey, "ctfmon"},
    {kRootCurrentUser, kRunKey, "wuauclt"},
    {kRootCurrentUser, kRunKey, "alg"},
    {kRootLocalMachine, kRunKey, "ctfmon"},
    {kRootLocalMachine, kRunOnceKey, "ctfmon"},
    {kRootLocalMachine, kRunOnceExKey, "ctfmon"},
    {kRootLocalMachine, kRunKey, "wuauclt"},
    {kRootLocalMachine, kRunOnceKey, "wuauclt"},
    {kRootLocalMachine, kRunOnceExKey, "wuauclt"},
    {kRootLocalMachine, kRunKey, "alg"},
    {kRootLocalMachine, kRunOnceKey, "alg"},
    {kRootLocalMachine, kRunOnceExKey, "alg"},
}};

// How the processes of a flagged impostor are ended ("opend": "1" the
// process alone, "0" with its tree, else not at all); kNone when neither
// value (`value`, `value_exe`: their trimmed data, "" when missing) holds
// anything.
EndMode ImpostorEnding(std::string_view value, std::string_view value_exe, std::string_view opend);

// "<program>.exe", the image the ending names.
std::string ImpostorImage(std::string_view program);

}  // namespace karvo
