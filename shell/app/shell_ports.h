// The two windows start-up loads and the tray serves, as the shell sees
// them: the main window FormAV (form_av_window.h) and the shield window
// FrmTest (frm_test_window.h).
#pragma once

#include <windows.h>

namespace karvo {

class MainWindowPort {
 public:
  virtual ~MainWindowPort() = default;
  virtual bool Loaded() const = 0;
  // Creates the window hidden and runs its load handler. The shell has
  // already made the second-instance check; afterwards it stores the
  // command line's scan target in ProgramState() (initial_scan_pending),
  // which the scan work starts from.
  virtual void Load() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual HWND Handle() const = 0;
};

class ShieldWindowPort {
 public:
  virtual ~ShieldWindowPort() = default;
  virtual bool Loaded() const = 0;
  // The window's load handler. Its first step is tray::AddShieldIcon(),
  // which loads the main window; its last steps start the protection.
  virtual void Load() = 0;
  // RTP SHOW: the window comes up.
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual HWND Handle() const = 0;
  // Owner of the shield and quarantine icons; their mouse messages come to
  // it as kTrayCallbackMessage with the mouse message in lParam.
  virtual HWND TrayOwner() const { return Handle(); }
  virtual HICON Icon() const = 0;
  // The state label reads "Shield Activity".
  virtual bool Active() const = 0;
  // StopDirMon: ends the directory monitor's loop.
  virtual void StopMonitor() = 0;
  // StartDirMon with the root "C:\": the scan driver starts the monitor
  // again after each scan (it runs only while the shield is on).
  virtual void StartMonitor() {}
};

}  // namespace karvo
