// Recording stand-ins for what the shield asks of the program around it:
// the host port (options, the program folder, the quarantine store, which
// here moves a file into a folder of the test's), the main window's file
// threat list and "Threat List" rows, and the warning windows.
#pragma once

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "detect/suspect_report.h"
#include "scan/file_threat_report.h"
#include "scan/registry_report.h"
#include "scan/shield_warnings.h"
#include "shield/shield_host.h"
#include "winapi/file_api.h"

namespace karvo::test {

// One row the shield listed, kept with the scan status it was added under so SuspectListed can
// match against both.
struct ListedRow {
  FileThreatRow row;
  std::string scan_status;
};

// Keeps every file threat row in the order it was added and counts detection beeps; the
// current-file and yield calls do nothing.
class RecordingFileReport final : public scan::FileThreatReport {
 public:
  void ShowCurrentFile(const std::string& path) override { (void)path; }
  void AddFileThreat(const FileThreatRow& row, const std::string& scan_status) override {
    rows.push_back({row, scan_status});
  }
  // True when any recorded row blocks this report under BlocksSuspectReport, given the row's file
  // name and status; with no rows it is always false.
  bool SuspectListed(SuspectReportKind kind, const std::string& path) override {
    return std::any_of(rows.begin(), rows.end(), [&](const ListedRow& r) {
      return BlocksSuspectReport(kind, path, r.row.file_name, r.scan_status);
    });
  }
  void DetectionBeep() override { ++beeps; }
  void YieldOnce() override {}

  std::vector<ListedRow> rows;
  int beeps = 0;
};

// The "Threat List" rows the shield adds (the worm step's), each as
// "threat | path | type | information".
class RecordingThreatRows final : public scan::RegistryReport {
 public:
  // Registry records are not kept: the returned 0 is never a valid row for SetThreatInformation.
  size_t AddRegistryRecord(const scan::RegistryRecord&) override { return 0; }
  // Returns the row's 1-based number, so the first threat gets 1 and the information text later
  // lands on rows[0].
  size_t AddThreatRecord(const scan::ThreatRecord& record) override {
    // The trailing " | " leaves the last column open for SetThreatInformation to append.
    rows.push_back(record.threat_name + " | " + record.image_path + " | " + record.type + " | ");
    return rows.size();
  }
  void SetRegistryInformation(size_t, std::string_view) override {}
  void SetThreatInformation(size_t row, std::string_view text) override {
    // Only numbers 1 through rows.size() are accepted; with two rows, 2 appends to rows[1], while
    // 0 or 3 is ignored.
    if (row >= 1 && row <= rows.size()) rows[row - 1] += std::string(text);
  }
  void CountThreatCleaned() override {}
  void CountThreatDeleted() override {}
  void ShowRegistryCount() override {}
  void DetectionBeep() override {}
  void YieldOnce() override {}

  std::vector<std::string> rows;
};

class RecordingWarnings final : public scan::ShieldWarnings {
 public:
  // Each warning's texts are kept in the order the shield showed them.
  void ShowFileWarning(const SuspectWarningTexts& texts) override { files.push_back(texts); }
  std::vector<SuspectWarningTexts> files;
};

// Answers the shield from public fields a test sets beforehand: settings, database, reports and
// threat_rows. Window, tray and startup calls do nothing. Only the quarantine touches the disk.
class FakeShieldHost final : public ShieldHost {
 public:
  // `quarantine_folder` receives the files the quarantine takes.
  FakeShieldHost(std::string program_folder, std::string quarantine_folder)
      : program_folder_(std::move(program_folder)), quarantine_(std::move(quarantine_folder)) {}

  ShieldSettings Settings() override { return settings; }
  std::string ProgramFolder() override { return program_folder_; }
  bool X86Folder() override { return false; }
  const SignatureDatabase& Database() override { return database; }
  scan::FileThreatReport& FileReports() override { return reports; }
  // The protection level is derived from settings.protype at each call, so a test that changes
  // settings sees the new level on the next check.
  scan::CheckContext CheckContext() override {
    scan::CheckContext context;
    context.program_folder = program_folder_;
    context.work_folder = program_folder_;
    context.label.level = ProtectionLevelOf(settings.protype);
    return context;
  }
  bool ScanRunning() override { return false; }
  void YieldOnce() override {
    // A test can act here as a user would mid-scan; an empty on_yield is skipped.
    if (on_yield) on_yield();
  }
  void AddShieldIcon() override {}
  void RemoveShieldIcon() override {}
  bool TrayMessage(unsigned) override { return false; }
  void ShowMainWindow() override {}
  void ShowAbout() override {}
  void ShowStatusPopup(bool) override {}
  void Message(const std::string& text) override { messages.push_back(text); }
  void EndProgram() override {}
  bool StartupPhase() override { return false; }
  void EndStartupPhase() override {}
  void MarkShieldLoaded() override {}
  void WarningBeep() override {}
  ShieldOptionsModel OptionCopies() override { return {}; }
  int32_t BoosterAmount() override { return 0; }
  void ApplyOptionChanges(const OptionClickResult&) override {}
  QuarantineOutcome QuarantineFile(const std::string& path, const std::string& threat) override {
    // The request is recorded before the refusal check, so refused requests still appear in
    // QuarantinedPaths.
    quarantined.emplace_back(path, threat);
    QuarantineOutcome outcome;
    if (refuse_quarantine) return outcome;
    // Named by the request count, refused ones included: after one refusal, the next stored file
    // becomes "2.kvo".
    const std::string target = quarantine_ + "\\" + std::to_string(quarantined.size()) + ".kvo";
    outcome.stored = win::CopyFileTo(path, target, true);
    if (outcome.stored) {
      // Attributes are reset first because DeleteFile fails on a read-only file; removed can be
      // false even though stored is true.
      win::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
      outcome.removed = win::DeleteFileAt(path);
      outcome.container = target;
    }
    return outcome;
  }
  scan::RegistryReport* RegistryReports() override { return &threat_rows; }
  void QuarantineShieldRows() override {}
  void DeleteShieldDetections() override {}
  QuarantineLabel QuarantineFromWarning(const std::string&, const std::string&) override {
    return {};
  }

  // The paths the quarantine was asked to take, in order.
  std::vector<std::string> QuarantinedPaths() const {
    std::vector<std::string> paths;
    for (const auto& [path, threat] : quarantined) paths.push_back(path);
    return paths;
  }

  // Settings() returns a copy of this on every call, so a change made between calls takes effect
  // on the next one.
  ShieldSettings settings{"0", "0", "0", "1", "1", ""};
  SignatureDatabase database;
  // Runs at each yield (where a user's click would be handled).
  std::function<void()> on_yield;
  RecordingFileReport reports;
  RecordingThreatRows threat_rows;
  // Path and threat name of each quarantine request, in call order.
  std::vector<std::pair<std::string, std::string>> quarantined;
  std::vector<std::string> messages;
  // When true, QuarantineFile returns a default outcome and leaves the file where it is.
  bool refuse_quarantine = false;

 private:
  // Serves as ProgramFolder and as both folders of CheckContext.
  std::string program_folder_;
  std::string quarantine_;
};

}  // namespace karvo::test
