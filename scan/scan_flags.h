// The on-demand scan's state, kept by the scan driver (the window's
// captions only show it). Every walker tests scan_stopped before each
// folder and each file; the heuristic checks read scan_running; the
// heuristic pass runs while search_running; the checksum-variant pass ends
// once area_scan_finished is set; the area scan walks the folder and file
// lists. One user-interface thread: plain fields. The program owns one.
#pragma once

#include <string>

namespace karvo::scan {

struct ScanFlags {
  // ScanStopped: no scan runs, or a stop was asked for.
  bool scan_stopped = true;
  // ScanRunning: from START SCAN until the scan has ended.
  bool scan_running = false;
  // AreaScanFinished: false while ScanNow runs.
  bool area_scan_finished = true;
  // START SCAN offers to stop ("STOP SCAN"): from a scan's start (or the
  // command line's area scan) to its end or stop.
  bool stop_offered = false;
  // The search routine (cmdCari, "Hentikan Pencarian") runs: a press of it
  // now stops it.
  bool search_running = false;
  // ScanFolderList / ScanFileList: the checksum-variant pass's folders and
  // single files, joined by "|" (the file list comes only from the command
  // line).
  std::string scan_folder_list;
  std::string scan_file_list;
  // ScanKind: what the scan examines now. kScanKindStartup during the
  // start-up scan, kScanKindFixRegistry during the registry repair scan,
  // the location text of each registry value the value check reads,
  // kScanKindFile for each file of the checksum-variant and system folder
  // walks, kScanKindProcessMemory during the process memory scan.
  std::string scan_kind;
};

inline constexpr char kScanKindStartup[] = "Scan StartUp";
inline constexpr char kScanKindFixRegistry[] = "Fix Registry";
inline constexpr char kScanKindFile[] = "Scan File";
inline constexpr char kScanKindProcessMemory[] = "Scan Process Memory";

}  // namespace karvo::scan
