/*
 * Binds the scan library's checks to the program. DetectionChecks owns a yield pacer, the file and
 * registry report sinks, a shield adapter and the start-up entry watch. Each check method builds a
 * fresh CheckContext from the current options, then forwards to the matching scan function. The
 * watch reads its settings through a callback, so option changes reach it without rebuilding
 * anything.
 */
#include "shell/program/detection_checks.h"

#include "remedy/file_utils.h"
#include "scan/checksum_kill.h"
#include "scan/file_checks.h"
#include "scan/suspect_reports.h"
#include "shell/program/program.h"
#include "winapi/file_api.h"
#include "winapi/system_folders.h"

namespace karvo {
namespace {

// Each call makes its own hooks, but both report sinks capture the same pacer by reference, so
// their yields are paced together. The pacer is a member, so it lives as long as the sinks.
MainWindowReportHooks ReportHooks(Program& program, scan::YieldPacer& pacer) {
  MainWindowReportHooks hooks;
  hooks.file_date = win::FileDateText;
  hooks.detection_beep = [&program] { program.shell().DetectionBeep(); };
  hooks.yield = [&pacer] { pacer.MaybeYield(); };
  return hooks;
}

}  // namespace

// Members are built in declaration order. pacer_ comes before the sinks whose hooks capture it,
// and registry_reports_ and shield_ come before watch_, which receives references to both.
// Reordering the declarations would hand out references to unbuilt members.
DetectionChecks::DetectionChecks(Program& program)
    : program_(program),
      pacer_(DoEvents, [] { return static_cast<uint32_t>(GetTickCount()); }),
      file_reports_(program.views(), ReportHooks(program, pacer_)),
      registry_reports_(program.views(), program.shell_icons(),
                        win::WindowsDirectory() + "\\Regedit.exe", ReportHooks(program, pacer_)),
      shield_(program),
      watch_([this] { return WatchSettings(); }, registry_reports_, shield_) {}

scan::StartupWatchSettings DetectionChecks::WatchSettings() const {
  const Settings& options = program_.options();
  scan::StartupWatchSettings settings;
  settings.program_folder = program_.folder();
  settings.warmess = options.warmess;
  settings.autoqua = options.autoqua;
  // During an external drive's scan its start-up entries are deleted, not
  // warned about.
  settings.external_drive_scan = program_.sweep().ext_drive_scanning();
  return settings;
}

// Built anew on each call, so a change to protype, the kept folders or the watch's label check
// applies from the next check on.
scan::CheckContext DetectionChecks::Context() {
  scan::CheckContext context;
  context.program_folder = program_.folder();
  context.work_folder = program_.WorkFolder();
  context.label.level = ProtectionLevelOf(program_.options().protype);
  context.label.startup_check = watch_.LabelCheck();
  context.kept_folders = program_.kept_folders();
  return context;
}

void DetectionChecks::CEK_DENGAN_STRING(const std::string& namadir, const std::string& NamaFile) {
  scan::CEK_DENGAN_STRING(namadir, NamaFile, Context(), file_reports_);
}

void DetectionChecks::CEK_DENGAN_CRC(const std::string& namadir, const std::string& NamaFile) {
  scan::CEK_DENGAN_CRC(namadir, NamaFile, Context(), file_reports_);
}

void DetectionChecks::ReportSuspect(const std::string& path, std::string& text) {
  scan::ReportSuspect(path, text, Context(), file_reports_);
}

void DetectionChecks::ReportSuspectRtp(const std::string& path, std::string& text) {
  scan::ReportSuspectRtp(path, text, Context(), file_reports_);
}

void DetectionChecks::ReportSuspectRtpAlways(const std::string& path, std::string& text) {
  scan::ReportSuspectRtpAlways(path, text, Context(), file_reports_);
}

void DetectionChecks::ReportSuspectWarning(const std::string& path, std::string& current_chunk) {
  scan::ReportSuspectWarning(path, current_chunk, Context(), DoEvents, shield_);
}

std::string DetectionChecks::DetectByChecksumAndKill(const std::string& path) {
  return scan::DetectByChecksumAndKill(path, DoEvents);
}

// Each shield call looks the warnings object up through the program at call time rather than
// holding it.
void DetectionChecks::ShieldSide::ShowFileWarning(const SuspectWarningTexts& texts) {
  program_.shield().warnings().ShowFileWarning(texts);
}

void DetectionChecks::ShieldSide::ShowRegistryWarning(const scan::RegistryWarningTexts& texts) {
  program_.shield().warnings().ShowRegistryWarning(texts);
}

void DetectionChecks::ShieldSide::CheckStartupEntry(const std::string& data) {
  program_.shield().warnings().CheckStartupEntry(data);
}

}  // namespace karvo
