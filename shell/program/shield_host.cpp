/*
 * Adapts the Program to the ShieldHost interface that the real-time shield calls. Most methods
 * forward to one part of the program: its options, checks, shell, scan, quarantine, booster or
 * message box. Others read or flip flags in the program's state. ApplyOptionChanges is the only
 * method with real logic: it maps each change's value name back to an Option, writes any stored
 * text to the registry, updates the in-memory copy and keeps the partner copies in step. The host
 * holds only a reference to the program, which must outlive it, plus a speaker of its own for
 * warning beeps.
 */
#include "shell/program/shield_host.h"

#include <optional>

#include "remedy/file_utils.h"
#include "shell/models/settings.h"
#include "shell/program/program.h"
#include "shell/program/settings_store_win.h"
#include "ui/models/beeps.h"

namespace karvo {
namespace {

// An option by its registry value name.
std::optional<Option> OptionNamed(std::string_view name) {
  // Linear search over these twelve options only; an option left out of this list can never be
  // matched by name, so its changes are skipped by ApplyOptionChanges.
  for (Option o : {Option::kWarmess, Option::kAutoqua, Option::kAqua, Option::kSndmess,
                   Option::kTsmg, Option::kOpend, Option::kDetemp, Option::kDetempi,
                   Option::kOptemp, Option::kProtype, Option::kMemboo, Option::kAsca}) {
    // The first option whose registry value name equals `name` wins.
    if (OptionValueName(o) == name) return o;
  }
  // Unknown names give nullopt, which ApplyOptionChanges treats as "skip this change".
  return std::nullopt;
}

}  // namespace

// Aggregate-initialised in member order, so the order of these six option copies must match
// ShieldSettings' declaration.
ShieldSettings ProgramShieldHost::Settings() {
  const karvo::Settings& o = program_.options();
  return {o.warmess, o.autoqua, o.system_process, o.protype, o.sndmess, o.opend};
}

std::string ProgramShieldHost::ProgramFolder() { return program_.folder(); }
bool ProgramShieldHost::X86Folder() { return program_.state().is_x86_folder; }
const SignatureDatabase& ProgramShieldHost::Database() { return program_.database(); }

// Returns a reference into the checks, not a copy, so the shield's edits land in the same report
// the main window reads.
scan::FileThreatReport& ProgramShieldHost::FileReports() {
  return program_.checks().file_reports();
}
scan::CheckContext ProgramShieldHost::CheckContext() { return program_.checks().Context(); }
// ScanRunning: while an on-demand scan runs.
bool ProgramShieldHost::ScanRunning() { return program_.ScanRunning(); }
// One round of DoEvents per call, so a long shield step can let pending messages run between its
// parts.
void ProgramShieldHost::YieldOnce() { DoEvents(); }

void ProgramShieldHost::AddShieldIcon() { program_.shell().AddShieldIcon(); }
void ProgramShieldHost::RemoveShieldIcon() { program_.shell().RemoveShieldIcon(); }
bool ProgramShieldHost::TrayMessage(unsigned mouse_message) {
  return program_.shell().ShieldTrayMessage(mouse_message);
}
void ProgramShieldHost::ShowMainWindow() { program_.shell().ShowMainWindow(); }
void ProgramShieldHost::ShowAbout() { program_.shell().ShowAbout(); }
void ProgramShieldHost::ShowStatusPopup(bool shield_active) {
  program_.shell().ShowStatusPopup(shield_active);
}
void ProgramShieldHost::ShowStatusWarning(const std::string& heading,
                                          const std::array<std::string, 3>& lines) {
  program_.shell().ShowStatusWarning(heading, lines);
}
// The pending detection alert is the state's beep_played flag; WarningBeep receives the same flag,
// and ClearDetectionAlert resets it.
bool ProgramShieldHost::DetectionAlertPending() { return program_.state().beep_played; }
void ProgramShieldHost::ClearDetectionAlert() { program_.state().beep_played = false; }
void ProgramShieldHost::RunStartupEntryWatch() { program_.checks().startup_watch().Run(); }
std::vector<std::string> ProgramShieldHost::CheckImpostorStartupNames() {
  return program_.scan().registry().CheckImpostorStartupNames();
}
// Pointer to the checks' own registry report; it is taken from a reference, so it is never null
// here and lives as long as the program's checks.
scan::RegistryReport* ProgramShieldHost::RegistryReports() {
  return &program_.checks().registry_reports();
}
void ProgramShieldHost::Message(const std::string& text) { program_.box().Notice(text); }
void ProgramShieldHost::EndProgram() { program_.shell().EndProgram(); }
bool ProgramShieldHost::StartupPhase() { return program_.state().startup_phase; }
void ProgramShieldHost::EndStartupPhase() { program_.state().startup_phase = false; }
void ProgramShieldHost::MarkShieldLoaded() { program_.state().shield_loaded = true; }
// Both the stop and the rewind go to the model only; the main window applies them to its panel on
// its next Refresh.
void ProgramShieldHost::StopMainAnimation() {
  program_.main_model().intro_animation.Stop();
  program_.main_model().intro_animation.Rewind();
}
// The memory booster's process pass (the directory monitor and the
// housekeeping run it): the periodic sweep, once per call.
void ProgramShieldHost::BoosterPass() { program_.booster().GetWTSProcesses_MEM(); }
void ProgramShieldHost::StartFreeMem() { program_.booster().StartFreeMem(); }
void ProgramShieldHost::WarningBeep() {
  // Passes the sound option, this host's speaker and the shared beep_played flag that
  // DetectionAlertPending reads.
  karvo::WarningBeep(program_.options().sndmess, speaker_, program_.state().beep_played);
}

// Built afresh from the current options on each call.
ShieldOptionsModel ProgramShieldHost::OptionCopies() { return MirrorSettings(program_.options()); }
int32_t ProgramShieldHost::BoosterAmount() { return program_.options().booster_factor; }

// Applies one click in the options window: each named change may reach the registry, and always
// reaches the in-memory copy; an optional booster amount is applied once at the end.
void ProgramShieldHost::ApplyOptionChanges(const OptionClickResult& result) {
  karvo::Settings& s = program_.options();
  // A store on the default options key, made per call; writes need that key to exist already.
  RegistryOptionStore store;
  for (const OptionChange& change : result.changes) {
    const std::optional<Option> option = OptionNamed(change.name);
    // Names that OptionNamed doesn't know are skipped silently.
    if (!option) continue;
    // Only changes carrying stored text reach the registry; the copy below is updated whatever
    // Write returns.
    if (change.stored) store.Write(*option, *change.stored);
    // Copy returns the option's copy as an assignable reference.
    s.Copy(*option) = change.copy;
    // The partner boxes' copies follow their values.
    if (*option == Option::kOpend) {
      // The partner is the inverse: an opend copy of "1" gives end_tree "0", "0" gives "1", and
      // any other text (say "" or "2") gives "".
      s.end_tree = change.copy == "0" ? "1" : change.copy == "1" ? "0" : "";
    } else if (*option == Option::kAqua) {
      // Same inversion for the aqua box; system_process is the copy that Settings hands to the
      // shield.
      s.system_process = change.copy == "0" ? "1" : change.copy == "1" ? "0" : "";
    }
  }
  // Applied only when the click carried an amount, after every named change.
  if (result.booster_amount) s.booster_factor = *result.booster_amount;
}

// The quarantine store, and the main window's actions on the shield's
// findings.
QuarantineOutcome ProgramShieldHost::QuarantineFile(const std::string& path,
                                                    const std::string& threat) {
  return program_.Quarantine(path, threat);
}
void ProgramShieldHost::QuarantineShieldRows() {
  program_.quarantine().Quarantine_FileStringVirus_RTP();
}
void ProgramShieldHost::DeleteShieldDetections() { program_.quarantine().DeleteShieldDetections(); }
QuarantineLabel ProgramShieldHost::QuarantineFromWarning(const std::string& path,
                                                         const std::string& threat) {
  return program_.QuarantineFromWarning(path, threat);
}

}  // namespace karvo
