/*
 * Connects the real-time shield to the rest of the program. ProgramShieldHost answers each
 * ShieldHost call by forwarding it to one of these: ModMain's options and folder, the main
 * window's checks and reports, the tray, the status popups, the memory booster or the quarantine
 * store. FrmTestWindow owns the host, a speaker and the RealTimeShield built on both. It passes
 * its window calls on to the shield's window, model and monitor. The first FrmTestWindow made
 * stores its shield in a file-level pointer, which TheRealTimeShield returns.
 */
#include "shell/app/frm_test_window.h"

#include "remedy/file_utils.h"
#include "scan/scan_flags.h"
#include "shell/app/form_av_checks.h"
#include "shell/app/form_av_window.h"
#include "shell/app/frm_mem_free.h"
#include "shell/app/frm_pesan_box.h"
#include "shell/app/mod_main.h"
#include "shell/app/program_quarantine.h"
#include "shell/app/shell_windows.h"
#include "shell/app/tray_icons.h"
#include "shell/models/program_state.h"
#include "shell/settings.h"
#include "shell/settings_store_win.h"
#include "ui/art.h"
#include "ui/models/beeps.h"

namespace karvo {

namespace {

// Null until the first FrmTestWindow is built. Later windows never replace it, and it goes back to
// null only when its owner is destroyed.
RealTimeShield* g_shield = nullptr;

// An option by its registry value name.
std::optional<Option> OptionNamed(std::string_view name) {
  // A linear search over these twelve options. A name that matches none gives nullopt, and
  // ApplyOptionChanges then skips that change.
  for (Option o : {Option::kWarmess, Option::kAutoqua, Option::kAqua, Option::kSndmess,
                   Option::kTsmg, Option::kOpend, Option::kDetemp, Option::kDetempi,
                   Option::kOptemp, Option::kProtype, Option::kMemboo, Option::kAsca}) {
    if (OptionValueName(o) == name) return o;
  }
  return std::nullopt;
}

}  // namespace

class ProgramShieldHost final : public ShieldHost {
 public:
  ShieldSettings Settings() override {
    const karvo::Settings& o = ModMain::Options();
    // The aggregate is filled by position, so these six values must stay in ShieldSettings' field
    // order.
    return {o.warmess, o.autoqua, o.system_process, o.protype, o.sndmess, o.opend};
  }
  std::string ProgramFolder() override { return ModMain::ProgramFolder(); }
  bool X86Folder() override { return ProgramState().is_x86_folder; }
  const SignatureDatabase& Database() override { return ModMain::Database(); }

  scan::FileThreatReport& FileReports() override { return TheFormAvChecks().file_reports(); }
  scan::CheckContext CheckContext() override { return TheFormAvChecks().Context(); }
  // ScanRunning: while an on-demand scan runs.
  bool ScanRunning() override { return scan::ProgramScanFlags().scan_running; }
  void YieldOnce() override { DoEvents(); }

  void AddShieldIcon() override { tray::AddShieldIcon(); }
  void RemoveShieldIcon() override { tray::RemoveShieldIcon(); }
  bool TrayMessage(unsigned mouse_message) override {
    return tray::HandleShieldTrayMessage(mouse_message);
  }
  void ShowMainWindow() override { ModMain::ShowMainWindow(); }
  void ShowAbout() override { TheShellWindows().about.Show(); }
  void ShowStatusPopup(bool shield_active) override {
    TheShellWindows().status_popup.Show(shield_active);
  }
  void ShowStatusWarning(const std::string& heading,
                         const std::array<std::string, 3>& lines) override {
    TheShellWindows().status_popup.ShowWarning(heading, lines);
  }
  bool DetectionAlertPending() override { return ProgramState().beep_played; }
  void ClearDetectionAlert() override { ProgramState().beep_played = false; }
  void RunStartupEntryWatch() override { TheFormAvChecks().startup_watch().Run(); }
  scan::RegistryReport* RegistryReports() override { return &TheFormAvChecks().registry_reports(); }
  void Message(const std::string& text) override { PesanNotice(text); }
  void EndProgram() override { ModMain::EndProgram(); }
  bool StartupPhase() override { return ProgramState().startup_phase; }
  void EndStartupPhase() override { ProgramState().startup_phase = false; }
  void MarkShieldLoaded() override { ProgramState().shield_loaded = true; }
  void StopMainAnimation() override {
    if (FormAvWindow* main = TheFormAv()) {
      main->model().intro_animation.Stop();
      main->model().intro_animation.Rewind();
    }
  }
  // The memory booster's process pass (the directory monitor and the
  // housekeeping run it): the periodic sweep, once per call.
  void BoosterPass() override { TheMemFree().GetWTSProcesses_MEM(); }
  void StartFreeMem() override { TheMemFree().StartFreeMem(); }
  void WarningBeep() override {
    karvo::WarningBeep(ModMain::Options().sndmess, speaker_, ProgramState().beep_played);
  }

  ShieldOptionsModel OptionCopies() override { return MirrorSettings(ModMain::Options()); }
  int32_t BoosterAmount() override { return ModMain::Options().booster_factor; }
  void ApplyOptionChanges(const OptionClickResult& result) override {
    karvo::Settings& s = ModMain::Options();
    RegistryOptionStore store;
    for (const OptionChange& change : result.changes) {
      const std::optional<Option> option = OptionNamed(change.name);
      if (!option) continue;
      // Only a change carrying a stored value is written to the registry. The in-memory copy is
      // set for every recognised option.
      if (change.stored) store.Write(*option, *change.stored);
      s.Copy(*option) = change.copy;
      // The partner boxes' copies follow their values.
      if (*option == Option::kOpend) {
        // The partner takes the opposite value: a copy of "1" gives end_tree "0", "0" gives "1",
        // and anything else gives an empty string.
        s.end_tree = change.copy == "0" ? "1" : change.copy == "1" ? "0" : "";
      } else if (*option == Option::kAqua) {
        s.system_process = change.copy == "0" ? "1" : change.copy == "1" ? "0" : "";
      }
    }
    // The booster factor changes only when the click result carries an amount. Otherwise the
    // current factor stays.
    if (result.booster_amount) s.booster_factor = *result.booster_amount;
  }

  // The quarantine store, and the main window's actions on the shield's
  // rows.
  QuarantineOutcome QuarantineFile(const std::string& path, const std::string& threat) override {
    // DoEvents is passed as the quarantine's yield callback, the same one YieldOnce uses.
    return karvo::QuarantineFile(ProgramFolder(), path, threat, DoEvents);
  }
  void QuarantineShieldRows() override { ShieldDetections().Quarantine_FileStringVirus_RTP(); }
  void DeleteShieldDetections() override { ShieldDetections().DeleteShieldDetections(); }
  QuarantineLabel QuarantineFromWarning(const std::string& path,
                                        const std::string& threat) override {
    return Quarantine_ThreadVariantVirus(ProgramFolder(), path, threat, DoEvents);
  }

 private:
  // This is the host's own speaker, separate from the FrmTestWindow speaker_ that the shield
  // receives.
  ui::Speaker speaker_;
};

// The header declares host_ and speaker_ before shield_, so both exist when the shield takes
// references to them here.
FrmTestWindow::FrmTestWindow()
    : host_(std::make_unique<ProgramShieldHost>()),
      shield_(std::make_unique<RealTimeShield>(*host_, ModMain::Shield(), ModMain::Warning(),
                                               TheDirectoryMonitor(), speaker_)) {
  // Only the first window registers its shield. A second window's shield can be reached through
  // shield() but not through TheRealTimeShield.
  if (!g_shield) g_shield = shield_.get();
}

FrmTestWindow::~FrmTestWindow() {
  // The pointer is cleared only when it holds this window's shield, so destroying a later window
  // leaves the first one registered.
  if (g_shield == shield_.get()) g_shield = nullptr;
}

bool FrmTestWindow::Loaded() const { return shield_->window().Loaded(); }
void FrmTestWindow::Load() { shield_->window().Load(); }
void FrmTestWindow::Show() { shield_->window().Show(); }
void FrmTestWindow::Hide() { shield_->window().Hide(); }
HWND FrmTestWindow::Handle() const { return shield_->window().hwnd(); }
// The icon comes from the program's art, not from the shield's window.
HICON FrmTestWindow::Icon() const { return art::ProgramIcon(); }
bool FrmTestWindow::Active() const { return shield_->model().Active(); }
void FrmTestWindow::StopMonitor() { shield_->monitor().StopDirMon(); }
void FrmTestWindow::StartMonitor() {
  // The directory monitor always starts at the C: root, whichever drive holds Windows or the
  // program.
  std::string root = "C:\\";
  shield_->monitor().StartDirMon(root);
}

RealTimeShield* TheRealTimeShield() { return g_shield; }

}  // namespace karvo
