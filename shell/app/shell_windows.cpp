/*
 * Builds the program's single ShellWindows object on first use and wires the splash, the animated
 * popup and the status popup to the shield and main windows through ModMain.
 */
#include "shell/app/shell_windows.h"

#include "shell/app/mod_main.h"
#include "shell/models/program_state.h"

namespace karvo {

ShellWindows::ShellWindows()
    : splash(splash_model, ProgramState(),
             {.hide_shield_window = [] { ModMain::ShieldWindow().Hide(); },
              .show_popup = [this] { progress.Show(/*restart=*/false); }}),
      progress([] { ModMain::ShowMainWindow(); }),
      status_popup(status_popup_model, [] { return ModMain::ShieldWindow().Active(); }) {}

ShellWindows& TheShellWindows() {
  static ShellWindows windows;
  return windows;
}

}  // namespace karvo
