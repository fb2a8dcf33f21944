/*
 * Builds the main window's checks object: a yield pacer, file and registry reports over the
 * window's model, and a startup watch that shows its warnings through the shield side. Each CEK
 * and Report method forwards to the scan layer with a fresh CheckContext, so folder and option
 * changes apply on the next call. The shield-side methods do nothing while no real-time shield
 * exists. TheFormAvChecks makes one instance on first use and needs TheFormAv() to be non-null.
 */
#include "shell/app/form_av_checks.h"

#include "remedy/file_utils.h"
#include "scan/checksum_kill.h"
#include "scan/file_checks.h"
#include "scan/suspect_reports.h"
#include "shell/app/frm_test_window.h"
#include "shell/app/mod_main.h"
#include "shell/models/program_state.h"
#include "shell/windows/form_av.h"
#include "shell/windows/form_control_win.h"
#include "winapi/system_folders.h"

namespace karvo {
namespace {

// The lambdas capture window and pacer by reference, so both must outlive whatever keeps these
// hooks.
MainWindowReportHooks WindowHooks(FormAvWindow& window, scan::YieldPacer& pacer) {
  MainWindowReportHooks hooks;
  hooks.file_date = FileDateText;
  hooks.detection_beep = [&window] {
    window.window()->DetectionBeep(ModMain::Options().sndmess, ProgramState().beep_played);
  };
  hooks.yield = [&pacer] { pacer.MaybeYield(); };
  return hooks;
}

}  // namespace

// The options are read on each call; the watch is given this function itself, not one snapshot of
// the settings.
scan::StartupWatchSettings FormAvChecks::WatchSettings() {
  const Settings& options = ModMain::Options();
  scan::StartupWatchSettings settings;
  settings.program_folder = ModMain::ProgramFolder();
  settings.warmess = options.warmess;
  settings.autoqua = options.autoqua;
  // HOOK (sweep work): external_drive_scan while ExtDriveScanning is set.
  return settings;
}

FormAvChecks::FormAvChecks(FormAvWindow& window)
    : pacer_(DoEvents, [] { return static_cast<uint32_t>(GetTickCount()); }),
      file_reports_(window.model(), WindowHooks(window, pacer_)),
      registry_reports_(window.model(), window.window()->icons(),
                        win::WindowsDirectory() + "\\Regedit.exe", WindowHooks(window, pacer_)),
      watch_(WatchSettings, registry_reports_, shield_) {}

scan::CheckContext FormAvChecks::Context() {
  scan::CheckContext context;
  context.program_folder = ModMain::ProgramFolder();
  context.work_folder = WorkFolder();
  // The protection level and the startup watch's label check are read at call time.
  context.label.level = ProtectionLevelOf(ModMain::Options().protype);
  context.label.startup_check = watch_.LabelCheck();
  return context;
}

void FormAvChecks::CEK_DENGAN_STRING(const std::string& namadir, const std::string& NamaFile) {
  scan::CEK_DENGAN_STRING(namadir, NamaFile, Context(), file_reports_);
}

void FormAvChecks::CEK_DENGAN_CRC(const std::string& namadir, const std::string& NamaFile) {
  scan::CEK_DENGAN_CRC(namadir, NamaFile, Context(), file_reports_);
}

void FormAvChecks::ReportSuspect(const std::string& path, std::string& text) {
  scan::ReportSuspect(path, text, Context(), file_reports_);
}

void FormAvChecks::ReportSuspectRtp(const std::string& path, std::string& text) {
  scan::ReportSuspectRtp(path, text, Context(), file_reports_);
}

void FormAvChecks::ReportSuspectRtpAlways(const std::string& path, std::string& text) {
  scan::ReportSuspectRtpAlways(path, text, Context(), file_reports_);
}

void FormAvChecks::ReportSuspectWarning(const std::string& path, std::string& current_chunk) {
  // Unlike the other forwards, the warning goes to the shield side and yields through DoEvents,
  // not through file_reports_.
  scan::ReportSuspectWarning(path, current_chunk, Context(), DoEvents, shield_);
}

std::string FormAvChecks::DetectByChecksumAndKill(const std::string& path) {
  return scan::DetectByChecksumAndKill(path, DoEvents);
}

void FormAvChecks::ShieldSide::ShowFileWarning(const SuspectWarningTexts& texts) {
  if (RealTimeShield* shield = TheRealTimeShield()) shield->warnings().ShowFileWarning(texts);
}

void FormAvChecks::ShieldSide::ShowRegistryWarning(const scan::RegistryWarningTexts& texts) {
  if (RealTimeShield* shield = TheRealTimeShield()) shield->warnings().ShowRegistryWarning(texts);
}

void FormAvChecks::ShieldSide::CheckStartupEntry(const std::string& data) {
  if (RealTimeShield* shield = TheRealTimeShield()) shield->warnings().CheckStartupEntry(data);
}

FormAvChecks& TheFormAvChecks() {
  static FormAvChecks checks(*TheFormAv());
  return checks;
}

}  // namespace karvo
