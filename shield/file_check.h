// What the shield does with one file: the per-file check
// tmrGetAddExplo2Timer, which the directory monitor, the process watcher
// and the start-up entry watch call, and the process file check
// CheckRunningFile for the programs the process watcher finds running.
#pragma once

#include <cstdint>
#include <string>

#include "scan/shield_warnings.h"
#include "shield/drive_housekeeping.h"
#include "shield/models/shield_model.h"
#include "shield/realtime_checks.h"
#include "shield/shield_host.h"

namespace karvo {

inline constexpr char kVirusSealInvalidMessage[] = "Virus seal infalid !";

class RealTimeFileCheck {
 public:
  RealTimeFileCheck(ShieldHost& host, ShieldModel& shield, RealTimeChecks& checks,
                    DriveHousekeeping& housekeeping, scan::ShieldWarnings& warnings);

  // The per-file check of `xLokasi` (`xSys`: a file of the system area,
  // whose path the walkers do not show). Nothing at all while the shield is
  // off. A path off the fixed drives first runs the per-file housekeeping
  // pass; an empty path starts the Explorer watcher and checks the folder
  // it shows. Then, for a file the admission tests let through
  // (WouldCheck): the shortcut, pattern and file checks, the sampled
  // checksums (which end the file's processes), the signature records'
  // positional key, and the word check. The signature engines' finds are
  // reported as the heuristics' are.
  void tmrGetAddExplo2Timer(std::string xLokasi, bool xSys);

  // The admission tests of the per-file check: the shield is on and the
  // file is one it looks at (location, size, name, not the program's own,
  // not in its quarantine or Log folder).
  bool WouldCheck(const std::string& path);

  // The process file check of a running program's file (pid: its process;
  // set to 0 when the file matched and was handled). While RtpContinue is
  // set, the file's positional key is compared with the signature records
  // one by one, letting the message loop run between them; on a match the
  // process is ended, the file quarantined and deleted, and the find
  // reported once. The key of a file too short to reach any of the key's
  // bytes (twenty-four zeros) names nothing.
  bool CheckRunningFile(const std::string& path, uint32_t& pid);

 private:
  void PositionalKeyCheck(std::string& path);
  void DeleteAndReport(const std::string& path, const std::string& name);

  ShieldHost& host_;
  ShieldModel& shield_;
  RealTimeChecks& checks_;
  DriveHousekeeping& housekeeping_;
  scan::ShieldWarnings& warnings_;
};

}  // namespace karvo
