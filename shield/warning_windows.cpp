/*
 * Turns the scan routines' warning requests into alerts and shows them through two FrmWarning
 * windows, one for each kind. Raise puts each alert in alerts_, and Open fills that kind's model
 * and shows its window. When a window closes, AlertClosed opens the next alert the queue gives. A
 * file warning is first checked against shown_, so a finding already shown for the file in its
 * present state is dropped. The button handlers clean or quarantine the file at the model's
 * location, or delete the stored registry value, and write the outcome into the model's headline.
 */
#include "shield/warning_windows.h"

#include <windows.h>

#include <algorithm>

#include "core/path_text.h"
#include "remedy/clean_result.h"
#include "remedy/drive_hygiene.h"
#include "remedy/mod_registry.h"
#include "remedy/process_control.h"
#include "shield/file_state.h"
#include "winapi/file_api.h"

namespace karvo {
namespace {

// The list's word for a removal that failed.
constexpr char kCannotDeletedText[] = "Cannot Deleted";

}  // namespace

WarningWindows::WarningWindows(ShieldHost& host, ShieldModel& shield, WarningModel& file_model,
                               std::function<HWND()> owner,
                               std::function<void(const std::string& path)> check_file)
    : host_(host),
      shield_(shield),
      file_model_(file_model),
      owner_(std::move(owner)),
      check_file_(std::move(check_file)),
      file_window_(WarningKind::kFile, file_model_, shield_,
                   {[this] { CleanFile(); }, [this] { QuarantineWarnedFile(); },
                    [this] { AlertClosed(); }}),
      registry_window_(WarningKind::kRegistry, registry_model_, shield_,
                       {[this] { CleanRegistryValue(); }, nullptr, [this] { AlertClosed(); }}) {}

bool WarningWindows::AlreadyShown(const SuspectWarningTexts& texts) {
  // The key joins the upper-cased location, the headline and a hash of the threat text. A new key
  // stores the file's state and lets the warning show. The same key is skipped while the state
  // still matches; when the file has changed, the new state is stored and the warning shows again.
  const std::string key = ToUpperAscii(texts.location) + '\n' + texts.headline + '\n' +
                          std::to_string(std::hash<std::string>{}(texts.threat));
  // A file whose state cannot be read counts as a default FileState, so two unreadable checks
  // compare equal.
  const FileState now = FileStateOf(texts.location).value_or(FileState{});
  auto [it, inserted] = shown_.try_emplace(key, now);
  if (inserted) return false;
  if (it->second == now) return true;
  it->second = now;
  return false;
}

void WarningWindows::ShowFileWarning(const SuspectWarningTexts& texts) {
  if (AlreadyShown(texts)) return;
  ShieldAlert alert;
  alert.kind = ShieldAlert::Kind::kFile;
  alert.headline = texts.headline;
  alert.detail = texts.detail;
  alert.threat = texts.threat;
  alert.location = texts.location;
  Raise(std::move(alert));
}

void WarningWindows::ShowRegistryWarning(const scan::RegistryWarningTexts& texts) {
  ShieldAlert alert;
  alert.kind = ShieldAlert::Kind::kRegistry;
  alert.headline = texts.heading;
  // The detail shows the root code as a number. Root, key and value are kept too, for
  // CleanRegistryValue.
  alert.detail = std::to_string(texts.root);
  alert.threat = texts.value_name;
  alert.location = texts.key_path;
  alert.root = texts.root;
  alert.key_path = texts.key_path;
  alert.value_name = texts.value_name;
  Raise(std::move(alert));
}

void WarningWindows::Raise(ShieldAlert alert) {
  // Set before Add, whether or not Add hands back an alert to open now.
  shield_.rtp_halt = true;
  Open(alerts_.Add(std::move(alert)));
}

void WarningWindows::AlertClosed() { Open(alerts_.Next()); }

void WarningWindows::Open(std::optional<ShieldAlert> alert) {
  // If a window cannot be shown, the loop moves on to the next alert the queue gives, in place of
  // the one that failed.
  for (; alert; alert = alerts_.Next()) {
    const bool file = alert->kind == ShieldAlert::Kind::kFile;
    WarningModel& model = file ? file_model_ : registry_model_;
    model.result_text = alert->headline;
    // Each alert starts with a black headline; the button handlers may recolour it.
    model.result_color = kColorBlack;
    model.detail = alert->detail;
    model.threat = alert->threat;
    model.location = alert->location;
    // Only the registry alert's finding is kept, because CleanRegistryValue reads it when its
    // button is pressed.
    if (!file) registry_finding_ = {alert->root, alert->key_path, alert->value_name};
    // The warning beeps as it opens.
    host_.WarningBeep();
    host_.StopMainAnimation();
    shield_.rtp_halt = true;
    FrmWarning& window = file ? file_window_ : registry_window_;
    if (window.Show(owner_ ? owner_() : nullptr)) return;
  }
}

void WarningWindows::CheckStartupEntry(const std::string& data) {
  // The data becomes the shield's current path before the per-file check runs; with no check set,
  // only the path changes.
  shield_.path_text = data;
  if (check_file_) check_file_(data);
}

void WarningWindows::CleanFile() {
  const std::string path = file_model_.location;
  if (path.empty()) return;
  // FILE_ATTRIBUTE_NORMAL clears a read-only flag, and EndProcessesByTitle runs on the path, both
  // before cleaning starts.
  win::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
  EndProcessesByTitle(path);
  DriveHygiene hygiene(host_.ProgramFolder());
  hygiene.SetYield([this] { host_.YieldOnce(); });
  const CleanResult result = hygiene.CleanVirusWithGuards(path, std::string(kExploitVariantThreat));
  if (result.deleted) ++shield_.deleted_files;
  if (!result.threat_text.empty()) shield_.last_threat = result.threat_text;
  // The result's warning text wins. Otherwise a failed deletion shows "Cannot Deleted" in the
  // colour already set, and a deletion with no text leaves the headline as it was.
  if (!result.warning_text.empty()) {
    file_model_.result_text = result.warning_text;
    file_model_.result_color = result.warning_color;
  } else if (!result.deleted) {
    file_model_.result_text = kCannotDeletedText;
  }
}

void WarningWindows::QuarantineWarnedFile() {
  const std::string path = file_model_.location;
  if (path.empty()) return;
  // The threat as one line of the activity log.
  std::string threat = file_model_.threat;
  std::replace(threat.begin(), threat.end(), '\r', ' ');
  std::replace(threat.begin(), threat.end(), '\n', ' ');
  // Trims spaces at both ends, and an all-space threat becomes empty. For example, "\r\n Trojan
  // \n" becomes "   Trojan  " and then "Trojan".
  const size_t first = threat.find_first_not_of(' ');
  threat = first == std::string::npos
               ? std::string()
               : threat.substr(first, threat.find_last_not_of(' ') - first + 1);
  const QuarantineLabel label = host_.QuarantineFromWarning(path, threat);
  file_model_.result_text = label.text;
  file_model_.result_color = label.color;
}

void WarningWindows::CleanRegistryValue() {
  const RegistryFinding& f = registry_finding_;
  const LONG status = ModRegistry::DeleteRegValue(static_cast<ModRegistry::RootCode>(f.root),
                                                  f.key_path, f.value_name);
  // The headline turns blue either way: kVirusDeletedHeadline when the delete returns
  // ERROR_SUCCESS, "Cannot Deleted" for any other status.
  registry_model_.result_color = kColorBlue;
  registry_model_.result_text =
      status == ERROR_SUCCESS ? std::string(kVirusDeletedHeadline) : kCannotDeletedText;
}

}  // namespace karvo
