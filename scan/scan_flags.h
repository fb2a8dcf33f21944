// The on-demand scan's process-wide state. Every walker tests scan_stopped
// before each folder and each file; the heuristic checks read scan_running;
// the checksum-variant pass ends once area_scan_finished is set; the area
// scan walks the folder and file lists. One user-interface thread: plain
// fields.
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
  // ScanFolderList / ScanFileList: the checksum-variant pass's folders and
  // single files, joined by "|" (the file list comes only from the command
  // line).
  std::string scan_folder_list;
  std::string scan_file_list;
};

// The program's scan state (the driver, the walkers and whoever asks
// whether a scan runs share it).
ScanFlags& ProgramScanFlags();

}  // namespace karvo::scan
