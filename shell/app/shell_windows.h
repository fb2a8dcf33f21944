// The shell's own windows, one object each for the program, with their
// models: the splash, the animated popup, the status popup, About and the
// tray hosts. Start-up shows the splash; the tray, the popups and the
// shield reach one another through here.
#pragma once

#include "shell/app/frm_about.h"
#include "shell/app/frm_progress.h"
#include "shell/app/frm_sys_tray.h"
#include "shell/app/pesan_karvo.h"
#include "shell/app/splash.h"
#include "shell/models/splash_model.h"
#include "shell/models/status_popup_model.h"

namespace karvo {

struct ShellWindows {
  ShellWindows();

  SplashModel splash_model;
  Splash splash;
  FrmProgress progress;
  StatusPopupModel status_popup_model;
  PesanKarvo status_popup;
  FrmAbout about;
  TrayHosts tray_hosts;
};

// The program's shell windows (made at the first use).
ShellWindows& TheShellWindows();

}  // namespace karvo
