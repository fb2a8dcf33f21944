// The Explorer location watcher tmrGetAddExplo2: while the shield is on, the
// folder shown in the foreground Explorer window goes into the shield's
// position box, a folder off the fixed drives gets the Explorer pass of the
// drive housekeeping, and each folder newly shown is walked by the real-time
// folder walks, ScanExplorerFolder and RtpWordScanFolder (file_check.h;
// once: a folder that stays in front is not walked again every tick, so its
// findings alert once).
//
// The address is read from Explorer's own child windows: on Windows XP the
// address box's edit field (ExploreWClass or CabinetWClass > WorkerW >
// ReBarWindow32 > ComboBoxEx32 > ComboBox > Edit); on Windows 7 the address
// bar's bread-crumb tool bar (CabinetWClass > WorkerW > ReBarWindow32 >
// Address Band Root > msctls_progress32 > Breadcrumb Parent >
// ToolbarWindow32), whose text names the folder after a label. Only the
// foreground window is read.
#pragma once

#include <windows.h>

#include <string>

#include "shield/drive_housekeeping.h"
#include "shield/file_check.h"
#include "shield/models/shield_model.h"
#include "shield/shield_host.h"

namespace karvo {

// The folder shown by `explorer` (an Explorer top-level window), "" when
// neither window layout is there.
std::string ExplorerWindowAddress(HWND explorer);
// The folder shown by the foreground window when it is an Explorer window
// (class "ExploreWClass" or "CabinetWClass"), else "".
std::string ForegroundExplorerAddress();

class ExplorerWatcher {
 public:
  ExplorerWatcher(ShieldHost& host, ShieldModel& shield, RealTimeFileCheck& file_check,
                  DriveHousekeeping& housekeeping);

  // One tick of the watcher (the timer tmrGetAddExplo2): reads the folder
  // the Explorer window in front shows and checks it; returns the shown
  // path ("" when the shield is off or no Explorer window is in front).
  std::string CheckShownFolder();

 private:
  void CheckFolder(const std::string& folder);

  ShieldHost& host_;
  ShieldModel& shield_;
  RealTimeFileCheck& file_check_;
  DriveHousekeeping& housekeeping_;
  std::string last_checked_;
  bool in_tick_ = false;
};

}  // namespace karvo
