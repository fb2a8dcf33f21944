// The shield window FrmTest as start-up and the tray use it: the real-time
// protection of shield/ with the program around it (ProgramShieldHost: the
// options, the main window's lists, the tray and popups, the quarantine).
#pragma once

#include <memory>

#include "shell/app/shell_ports.h"
#include "shield/real_time_shield.h"
#include "ui/speaker.h"

namespace karvo {

class ProgramShieldHost;

class FrmTestWindow : public ShieldWindowPort {
 public:
  FrmTestWindow();
  ~FrmTestWindow() override;

  bool Loaded() const override;
  void Load() override;
  void Show() override;
  void Hide() override;
  HWND Handle() const override;
  HICON Icon() const override;
  bool Active() const override;
  void StopMonitor() override;
  void StartMonitor() override;

  RealTimeShield& shield() { return *shield_; }

 private:
  std::unique_ptr<ProgramShieldHost> host_;
  ui::Speaker speaker_;
  std::unique_ptr<RealTimeShield> shield_;
};

// The program's shield (null before the shield window is made).
RealTimeShield* TheRealTimeShield();

}  // namespace karvo
