// The option boxes of the shield window, as the periodic sweep sets them
// from the option copies. The window shows this model; code that decides
// the boxes' states writes here instead of into controls.
#pragma once

// The protection level is the heuristics' own (detect/heuristic_sample.h):
// kBasic "Basic Protection (KARVO 3.0)", kTotal "Total Protection (KARVO
// 3.5)", kExpert "Expert Protection (KARVO 4.0 LIGHT)".
#include "detect/heuristic_sample.h"

namespace karvo {

struct ShieldOptionsModel {
  bool message_warning = false;         // "Show Message Warning on running"
  bool auto_quarantine = false;         // "Auto Quarantine on running"
  bool sound_off = false;               // "Turn Off Warning Sound"
  bool task_manager_off = false;        // "Turn Off Auto-End Task Manager "
  bool booster_off = false;             // "Turn Off Memory Booster"
  bool auto_scan_off = false;           // "Turn Off Auto Scan External Drive"
  bool temp_delete_off = false;         // "Turn Off Autodelete temp file"
  bool temp_internet_delete_off = false;  // "Turn Off Autodelete temp Internet file"
  bool end_process = false;             // "End Process"
  bool end_process_tree = false;        // "End Procress Tree"
  bool all_process = false;             // "All Process"
  bool system_process = false;          // "System Process"
  bool all_temp_files = false;          // "All Temp File"
  bool exe_temp_files = false;          // "Exe Temp File"
  ProtectionLevel protection = ProtectionLevel::kTotal;

  bool operator==(const ShieldOptionsModel&) const = default;
};

}  // namespace karvo
