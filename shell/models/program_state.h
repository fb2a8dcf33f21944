// Process-wide state that start-up sets and the rest of the program reads:
// the start-up flags and the scan target named on the command line.
//
// The program owns one (Program::state()); everything runs on the
// user-interface thread, so the values are plain fields.
#pragma once

#include <string>

namespace karvo {

// What the command line asks to scan at start-up: an existing folder goes to
// the folder list (the scan driver's ScanFolderList), an existing file to
// the file list (ScanFileList), each as its full path. Both empty: no
// initial scan.
struct ScanTarget {
  std::string folder_list;
  std::string file_list;
  bool empty() const { return folder_list.empty() && file_list.empty(); }
  bool operator==(const ScanTarget&) const = default;
};

struct ProgramStateModel {
  // The program runs from the 32-bit program folder of a 64-bit Windows
  // ("(X86)" in its folder); the folder decoy then goes under
  // "\Program Files (x86)".
  bool is_x86_folder = false;
  // Start-up has not been handed to the shield yet: the shield window does
  // not show itself on load, and the sweep holds back its notices.
  bool startup_phase = true;
  // The splash bar reached 100: the sweep's process step may run.
  bool startup_done = false;
  // The animated popup was shown once by the splash: the sweep's external
  // drive handling may run.
  bool popup_shown = false;
  // A detection beep sounded; the shield's watcher shows the status popup.
  bool beep_played = false;
  // The main window is meant to be on screen (tray, popup, sweep).
  bool main_window_shown = false;
  // The shield window has loaded (the tray callback shows the popup only
  // then).
  bool shield_loaded = false;
  // Another instance of the program held the instance mark at start-up:
  // this one ends when it would load its main window.
  bool another_instance = false;

  // Set once at start-up from the command line; the scan work starts the
  // area scan on it.
  ScanTarget command_line_target;
  bool initial_scan_pending = false;
};

}  // namespace karvo
