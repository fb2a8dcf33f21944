// What the shield needs of the program around it, as one port the shell
// implements: the options, the program's folder and signature records, the
// main window's file threat list (through the scan routines' report port),
// the tray and the other windows, and the quarantine store's operations.
// The shield never reaches the shell's windows or models itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "detect/signature_db.h"
#include "remedy/quarantine_store.h"
#include "scan/check_context.h"
#include "scan/file_threat_report.h"
#include "scan/registry_report.h"
#include "shield/models/shield_options_model.h"
#include "shield/models/shield_options_rules.h"

namespace karvo {

// The option copies the shield's routines read.
struct ShieldSettings {
  std::string warmess;         // not "0": warning windows; "0": list rows
  std::string autoqua;         // "1": quarantine the shield's rows after each file
  std::string system_process;  // "1": only the system's folders are watched
  std::string protype;         // the protection level
  std::string sndmess;         // "0": the warning beep sounds
  std::string opend;           // "1": end a process, "0": its tree, "": neither
};

class ShieldHost {
 public:
  virtual ~ShieldHost() = default;

  virtual ShieldSettings Settings() = 0;
  // The program folder (no trailing "\") and whether it is the 32-bit
  // program folder of a 64-bit Windows.
  virtual std::string ProgramFolder() = 0;
  virtual bool X86Folder() = 0;
  // The signature records read at start-up.
  virtual const SignatureDatabase& Database() = 0;

  // The main window's file threat list, and what the scan routines need to
  // know of the program (folders, label settings).
  virtual scan::FileThreatReport& FileReports() = 0;
  virtual scan::CheckContext CheckContext() = 0;
  // An on-demand scan runs (the checks then show nothing in the shield's
  // position box).
  virtual bool ScanRunning() = 0;
  // Lets the message loop run once.
  virtual void YieldOnce() = 0;

  // The shield's tray icon (hides the shield window and the main window),
  // and its removal.
  virtual void AddShieldIcon() = 0;
  virtual void RemoveShieldIcon() = 0;
  // A mouse message of the shield's tray icon; true when the shield's menu
  // is to be shown.
  virtual bool TrayMessage(unsigned mouse_message) = 0;
  virtual void ShowMainWindow() = 0;
  virtual void ShowAbout() = 0;
  // The status popup with the shield's state.
  virtual void ShowStatusPopup(bool shield_active) = 0;
  // A message in the program's message box (OK only), shown without
  // waiting for it: the check that tells it goes on at once.
  virtual void Message(const std::string& text) = 0;
  // The shield menu's "Exit Program": the clean-up and the end.
  virtual void EndProgram() = 0;
  // Start-up has not yet been handed to the shield (the window does not
  // show itself at load); stopping the shield ends that phase.
  virtual bool StartupPhase() = 0;
  virtual void EndStartupPhase() = 0;
  virtual void MarkShieldLoaded() = 0;
  // The main window's animation stops when a warning opens.
  virtual void StopMainAnimation() {}
  // The shield's warning beep (800 Hz then 500 Hz when "sndmess" is "0";
  // the program notes that a beep was played).
  virtual void WarningBeep() = 0;

  // The options: the copies as the boxes show them, the booster amount,
  // and the changes a click makes (each written to its registry value at
  // once, its copy set).
  virtual ShieldOptionsModel OptionCopies() = 0;
  virtual int32_t BoosterAmount() = 0;
  virtual void ApplyOptionChanges(const OptionClickResult& result) = 0;

  // The quarantine store: a file taken into it (the original stays where
  // it was unless it was stored); the shield's rows of the main window
  // quarantined (Quarantine_FileStringVirus_RTP) and its open findings
  // deleted (DeleteShieldDetections); one file from the warning window
  // (Quarantine_ThreadVariantVirus): the text and colour of the window's
  // result label. `threat` goes into the activity log.
  virtual QuarantineOutcome QuarantineFile(const std::string& path, const std::string& threat) = 0;
  virtual void QuarantineShieldRows() = 0;
  virtual void DeleteShieldDetections() = 0;
  virtual QuarantineLabel QuarantineFromWarning(const std::string& path,
                                                const std::string& threat) = 0;

  // The hook of the memory booster (its own work): the booster window's
  // process pass.
  virtual void BoosterPass() {}
  // The memory booster's start step (the module sweep runs it).
  virtual void StartFreeMem() {}

  // What the process watcher reaches in the program: the start-up entry
  // watch over its keys; the impostor start-up names; the main window's
  // registry list (null: none);
  // the status popup with a heading (red) and three lines of the caller's;
  // the detection alert's flag (BeepPlayed), read and cleared.
  virtual void RunStartupEntryWatch() {}
  // The start-up values named after Windows programs through the
  // Run-value name check (rows, deletions under autoqua): the images of
  // the programs whose values were flagged.
  virtual std::vector<std::string> CheckImpostorStartupNames() { return {}; }
  virtual scan::RegistryReport* RegistryReports() { return nullptr; }
  virtual void ShowStatusWarning(const std::string& heading, const std::array<std::string, 3>& lines) {
    (void)heading;
    (void)lines;
  }
  virtual bool DetectionAlertPending() { return false; }
  virtual void ClearDetectionAlert() {}
};

}  // namespace karvo
