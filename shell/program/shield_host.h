// The program around the real-time shield (ShieldHost): the options, the
// findings of the main window's lists, the tray and the other windows
// through the program's shell, the quarantine store and the memory booster.
#pragma once

#include "shield/shield_host.h"
#include "ui/speaker.h"

namespace karvo {

// A forward declaration is enough, since the host only holds a reference.
class Program;

// Implements every ShieldHost call by forwarding to the program it wraps; nothing else in the
// program is reached through it.
class ProgramShieldHost final : public ShieldHost {
 public:
  // Keeps a reference and takes no ownership: the program must outlive this host.
  explicit ProgramShieldHost(Program& program) : program_(program) {}

  ShieldSettings Settings() override;
  std::string ProgramFolder() override;
  bool X86Folder() override;
  const SignatureDatabase& Database() override;

  scan::FileThreatReport& FileReports() override;
  scan::CheckContext CheckContext() override;
  bool ScanRunning() override;
  void YieldOnce() override;

  void AddShieldIcon() override;
  void RemoveShieldIcon() override;
  bool TrayMessage(unsigned mouse_message) override;
  void ShowMainWindow() override;
  void ShowAbout() override;
  void ShowStatusPopup(bool shield_active) override;
  void ShowStatusWarning(const std::string& heading,
                         const std::array<std::string, 3>& lines) override;
  bool DetectionAlertPending() override;
  void ClearDetectionAlert() override;
  void RunStartupEntryWatch() override;
  std::vector<std::string> CheckImpostorStartupNames() override;
  scan::RegistryReport* RegistryReports() override;
  void Message(const std::string& text) override;
  void EndProgram() override;
  bool StartupPhase() override;
  void EndStartupPhase() override;
  void MarkShieldLoaded() override;
  void StopMainAnimation() override;
  void BoosterPass() override;
  void StartFreeMem() override;
  void WarningBeep() override;

  ShieldOptionsModel OptionCopies() override;
  int32_t BoosterAmount() override;
  void ApplyOptionChanges(const OptionClickResult& result) override;

  QuarantineOutcome QuarantineFile(const std::string& path, const std::string& threat) override;
  void QuarantineShieldRows() override;
  void DeleteShieldDetections() override;
  QuarantineLabel QuarantineFromWarning(const std::string& path,
                                        const std::string& threat) override;

 private:
  // Not owned; every method reaches the program's parts through it.
  Program& program_;
  // The host's own speaker, passed to WarningBeep on every warning.
  ui::Speaker speaker_;
};

}  // namespace karvo
