// ModMain: the program's entry and its ends.
//
// Main runs the start-up sequence: launcher self-repair, own files made
// read-only, the start-up registration and its check, AutoRun off, the
// options, the signature database, the program folder guard and the
// splash; then the program lives in the notification area until one of
// its ends.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "detect/signature_db.h"
#include "shell/app/shell_ports.h"
#include "shield/models/shield_model.h"
#include "shield/models/warning_model.h"
#include "shell/settings.h"

namespace karvo::ModMain {

struct StartupConfig {
  // Length of the launcher KARVO_START.exe this program was built with.
  uint64_t delivered_launcher_length = 0;
};

// The process entry; returns the process exit code when the program ends
// through its message loop (the program's ends normally end the process
// themselves).
int Main(const StartupConfig& config);

// The program folder: the running executable's folder, no trailing "\".
const std::string& ProgramFolder();

// Process-wide data read at start-up.
Settings& Options();
SignatureDatabase& Database();
ShieldModel& Shield();
WarningModel& Warning();

// The main window and the shield window. The windows' builders install
// theirs before Main loads them; the stand-ins are used otherwise.
void InstallMainWindow(std::unique_ptr<MainWindowPort> window);
void InstallShieldWindow(std::unique_ptr<ShieldWindowPort> window);
MainWindowPort& MainWindow();
ShieldWindowPort& ShieldWindow();

// Loads the main window when it is not loaded yet. A second instance of
// the program ends here, silently.
void EnsureMainWindowLoaded();
void EnsureShieldWindowLoaded();

// The launcher repair of start-up, which the periodic sweep repeats on
// every tick: a missing launcher, or one whose length is not the
// delivered launcher's, is replaced by a copy of "KARVO_START.ex_" (kept
// as it is when that backup is missing or empty); it is left read-only
// either way.
void RepairLauncher();

// The program folder guard (only in an installation, never on a drive
// root); the sweep repeats it.
void GuardProgramFolder();

// Sets MainWindowShown and shows the main window (tray, popup, menu).
void ShowMainWindow();

// The EXIT button and the main window's unload: deletes the program
// folder's "*.tmp" files and the "My Computer" entries beside it, stops the
// directory monitor and ends the process.
[[noreturn]] void EndProgram();

// The tray menu's "&Exit": ends the process at once, without clean-up
// (the program's notification icons are removed first).
[[noreturn]] void EndAtOnce(int exit_code = 0);

// Exit codes.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitStartupError = 1;
inline constexpr int kExitRegistrationFailed = 2;

}  // namespace karvo::ModMain
