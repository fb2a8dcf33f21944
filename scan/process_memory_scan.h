// ModScan's process memory scan, the first step of every area scan: the
// executable of every running process goes to the checksum test; infected
// processes are listed (LVDetect "Process File", LVProcDet; the detection
// beep once a file), ended, and the user is offered the system area scan.
//
// Ending is bounded: every infected process is ended, then tested, for at
// most kMaxEndRounds rounds, so a process that cannot be ended (a protected
// or critical one; the deny list refuses those) never hangs the window.
// Each LVProcDet row says what became of its processes: "Killed" when they
// were ended, "Exited" when they had gone by themselves, "Cannot Killed"
// when one still runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scan/scan_flags.h"
#include "scan/scan_window.h"

namespace karvo::scan {

inline constexpr int kMaxEndRounds = 10;

inline constexpr char kProcessKilled[] = "Killed";
inline constexpr char kProcessExited[] = "Exited";
inline constexpr char kProcessNotKilled[] = "Cannot Killed";
inline constexpr char kProcessFile[] = "Process File";

struct RunningProcessEntry {
  std::string path;
  uint32_t pid = 0;
};

// What the scan reaches of the system and of the window.
class ProcessScanPort {
 public:
  virtual ~ProcessScanPort() = default;
  // The running list: processes whose executable exists, snapshot order.
  virtual std::vector<RunningProcessEntry> RunningList() = 0;
  virtual bool FileExists(const std::string& path) = 0;
  // The checksum test's name, "" for a clean file.
  virtual std::string NameThreat(const std::string& path) = 0;
  // Ends the process the checksum test named by its file (EndCheckedProcess):
  // true when this call ended it.
  virtual bool EndProcess(uint32_t pid) = 0;
  virtual bool IsRunning(uint32_t pid) = 0;

  // A LVProcDet row (threat, file name, PID, Information), unless a row
  // with the same file name is listed. A number that names it for
  // SetProcessInformation (never 0), or the listed row's.
  virtual size_t AddProcessRecord(const std::string& threat, const std::string& file_name,
                                  uint32_t pid) = 0;
  virtual void SetProcessInformation(size_t row, std::string_view text) = 0;
  // LblJmlVirusList and LblJmlVirusProc show their lists' counts.
  virtual void ShowProcessCounters() = 0;
  virtual void DetectionBeep() = 0;
  // The message box owned by the main window, with Cancel: "6", "7", "4",
  // or "" when it could not be shown.
  virtual std::string Ask(const std::string& text) = 0;
  virtual void SystemAreaScan() = 0;
};

// The message's texts.
inline constexpr char kInfectedMessageStart[] = "System was infected by ";
inline constexpr char kInfectedMessageEnd[] = " Virus! KARVO will scan your system";
inline constexpr char kNotAllEndedMessage[] = "Some infected programs could not be ended! ";

class ProcessMemoryScan {
 public:
  // `flags`: where the scan says what it examines (ScanKind); may be null.
  ProcessMemoryScan(ScanWindow& window, ProcessScanPort& port, ScanFlags* flags = nullptr);
  void Run();

 private:
  ScanWindow& window_;
  ProcessScanPort& port_;
  ScanFlags* flags_ = nullptr;
};

}  // namespace karvo::scan
