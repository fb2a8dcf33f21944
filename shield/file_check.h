// What the shield does with one file: the per-file check
// tmrGetAddExplo2Timer, which the directory monitor, the process watcher
// and the start-up entry watch call, and the process file check
// CheckRunningFile for the programs the process watcher finds running.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "scan/shield_warnings.h"
#include "shield/drive_housekeeping.h"
#include "shield/models/shield_model.h"
#include "shield/realtime_checks.h"
#include "shield/shield_host.h"

namespace karvo {

class CrcList;
struct FileRead;
struct FileCheckAdmission;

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
  // (WouldCheck), the file is read once, by every engine of the scanner at
  // once: the heuristics' shortcut, pattern and file checks (within their
  // size and name limits), the sampled checksums (which end the file's
  // processes), the signature records' positional key, the byte patterns,
  // the checksum list, the test file, and the word check (within the
  // heuristics' limits) all look at those bytes. The engines' finds are
  // reported as a signature find: the warning, or the row with warnings off.
  void tmrGetAddExplo2Timer(std::string xLokasi, bool xSys);

  // The admission tests of the per-file check: the shield is on and the
  // file is one it looks at (location, at most 64 MiB, not the program's
  // own, not in its quarantine or Log folder).
  bool WouldCheck(const std::string& path);
  // What the admission tests compare with now.
  FileCheckAdmission Admission();

  // The process file check of a running program's file (pid: its process;
  // set to 0 when the file matched and was handled), on one read of the
  // file: the word check, the sampled checksums (which end the file's
  // processes), then, while RtpContinue is set, the file's positional key
  // compared with the signature records one by one, letting the message
  // loop run between them; on a match the process is ended, the file
  // quarantined and deleted, and the find reported once. The key of a file
  // too short to reach any of the key's bytes (twenty-four zeros) names
  // nothing.
  bool CheckRunningFile(const std::string& path, uint32_t& pid);

  // The real-time folder walks (folder_walks.cpp; the decisions in
  // models/folder_walk_rules.h). ScanExplorerFolder: the files of the
  // folder shown in Explorer, at most 1000 of them; ".LNK" files to the
  // shortcut check, others of at most 2000 KB to the file check of the
  // protection level, each file on one read, which the signature engines
  // share (a file the per-file check would admit is named by them whatever
  // its length). ScanProcessFolder: the files of a new program's folder,
  // at most 200, to the process forms of those checks (no signature
  // engines: the program's own file had them). A walk that reaches the
  // end of its listing sets RtpHalt and takes the program folder's "SYSTEM"
  // file into the quarantine. RtpWordScanFolder: the word check of every
  // file of the folder, whatever its length (folder_walk_rules.h,
  // WalkWordFolder). A file's own warning does not stop its walk (a walk
  // runs once per shown folder, and the files after it would go
  // unchecked); a warning from elsewhere meanwhile does.
  void ScanExplorerFolder(const std::string& folder);
  void ScanProcessFolder(const std::string& folder);
  void RtpWordScanFolder(const std::string& folder);

  // What an empty path does: starts the Explorer watcher and gives the
  // folder it shows.
  void SetExplorerStart(std::function<std::string()> start) { explorer_start_ = std::move(start); }

 private:
  // The file's one read by the engines of `engines`. The scanner, with the
  // bytes it holds, belongs to the check that read (a check begun from
  // another's yield reads with its own).
  // A file longer than `largest` is passed over unread (kSkipped).
  struct Reading;
  // `heuristics`: the heuristic checks look at the bytes too (held whole
  // when their tests need the whole file).
  Reading Read(const std::string& path, unsigned engines, uint64_t largest = UINT64_MAX,
               bool heuristics = false);
  void WalkFolder(FolderWalkKind kind, const std::string& folder);
  void WalkFile(FolderWalkKind kind, const std::string& path, WalkFileCheck check);
  // The finds of the engines that name a file by a signature, reported as
  // a signature find (the checksums' first ending the file's processes).
  void ReportFinds(std::string& path, const FileRead& read);
  // DriveTypeName of the path's drive, asked of the system once in a while.
  std::string DriveTypeOfPath(const std::string& path);
  void DeleteAndReport(const std::string& path, const std::string& name);

  ShieldHost& host_;
  ShieldModel& shield_;
  RealTimeChecks& checks_;
  DriveHousekeeping& housekeeping_;
  scan::ShieldWarnings& warnings_;
  std::function<std::string()> explorer_start_;
  // How often the data of a burst's checks is looked at again.
  static constexpr uint32_t kDataRecheckMs = 2000;
  const CrcList* crc_list_ = nullptr;
  uint32_t crc_list_checked_ = 0;
  struct DriveType {
    std::string type;
    uint32_t asked = 0;
  };
  std::map<char, DriveType> drive_types_;
};

}  // namespace karvo
