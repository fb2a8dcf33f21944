// Test doubles of the on-demand scan's ports, over the real main window
// model and its real side of the ports (shell/models): the window is a
// MainWindowModel seen through MainWindowScanView and MainWindowFileReports,
// and only the tests and acts that reach the system are recorded fakes.
// Portable: the native tests and the Windows tests share them.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/file_bytes.h"
#include "core/file_system.h"
#include "core/path_text.h"
#include "detect/byte_patterns.h"
#include "scan/folder_walkers.h"
#include "scan/heuristic_actions.h"
#include "scan/heuristic_scans.h"
#include "scan/scan_driver.h"
#include "scan/walker_checks.h"
#include "shell/models/main_window_reports.h"
#include "shell/models/main_window_scan_view.h"
#include "scan/walker_rules.h"

namespace karvo::test {

inline std::string ReadText(const std::string& path) {
  Bytes bytes;
  if (ReadWholeFile(path, bytes) != FileStatus::kOk) return "<missing>";
  return std::string(bytes.begin(), bytes.end());
}

inline bool WriteText(const std::string& path, std::string_view text) {
  return WriteWholeFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size()) ==
         FileStatus::kOk;
}

// The walkers' tests and acts, recorded. A test names the files a check
// "finds"; the quarantine moves a file into a folder of the test's.
class RecordingChecks final : public scan::WalkerChecks {
 public:
  explicit RecordingChecks(scan::FileThreatReport& report) : report_(report) {}

  // "pattern <path>", "crc <path>", "checksum <path>", "quarantine <path>",
  // "blocker <root>", "sweep", "attributes <path>" in the order they came.
  std::vector<std::string> calls;
  // Files the byte-pattern test names (each gets its row).
  std::set<std::string> pattern_hits;
  // Names the sampled-checksum test gives.
  std::map<std::string, std::string> checksum_names;
  // Where quarantined files go ("" : the quarantine fails for every file).
  std::string quarantine_folder;
  std::set<std::string> quarantine_fails;
  std::string external_root;  // IsExternalDriveRoot answers true for it
  std::vector<std::string> kept_folders;  // MaySuspectSmallProgram's folders
  std::string blocker_text = "BLOCKER";
  std::function<void(const std::string& path)> on_check;  // runs in each test of a file
  // The verdicts of the file's read each test was given, by path.
  std::map<std::string, scan::FileVerdicts> verdicts_seen;

  size_t Count(std::string_view prefix) const {
    size_t n = 0;
    for (const std::string& call : calls) n += call.starts_with(prefix);
    return n;
  }

  void CheckBytePatterns(const std::string& folder, const std::string& name,
                         const scan::FileVerdicts& verdicts) override {
    const std::string path = folder + name;
    verdicts_seen[path] = verdicts;
    calls.push_back("pattern " + path);
    if (on_check) on_check(path);
    if (pattern_hits.count(path)) {
      BytePatternMatch match{"w32.Test", 100, 1};
      report_.AddFileThreat(BytePatternRow(path, FileLength(path).value_or(0), match), "");
      report_.DetectionBeep();
    }
  }
  void CheckCrcList(const std::string& folder, const std::string& name,
                    const scan::FileVerdicts& verdicts) override {
    verdicts_seen[folder + name] = verdicts;
    calls.push_back("crc " + folder + name);
    if (on_check) on_check(folder + name);
  }
  std::string DetectByChecksum(const std::string& path,
                               const scan::FileVerdicts& verdicts) override {
    verdicts_seen[path] = verdicts;
    calls.push_back("checksum " + path);
    if (on_check) on_check(path);
    auto it = checksum_names.find(path);
    return it == checksum_names.end() ? std::string() : it->second;
  }
  bool Quarantine(const std::string& path, const std::string&) override {
    calls.push_back("quarantine " + path);
    if (quarantine_folder.empty() || quarantine_fails.count(path)) return false;
    const std::string target = quarantine_folder + "/" + path.substr(path.find_last_of("/\\") + 1);
    return std::rename(path.c_str(), target.c_str()) == 0;
  }
  // As the program's test: the length first, the bytes only at the
  // blocker's length.
  bool IsAutorunBlocker(const std::string& path) override {
    return FileLength(path) == blocker_text.size() && ReadText(path) == blocker_text;
  }
  void WriteAutorunBlocker(const std::string& root) override {
    calls.push_back("blocker " + root);
    WriteText(root + "autorun.inf", blocker_text);
  }
  void SweepProcesses() override { calls.push_back("sweep"); }
  bool IsExternalDriveRoot(const std::string& folder) override { return folder == external_root; }
  bool MaySuspectSmallProgram(const std::string& path) override {
    return scan::MaySuspectSmallProgram(path, kept_folders);
  }
  // Attributes as Windows would keep them: `attributes` holds those a test
  // gave (hidden, system); any other item that exists is a plain folder
  // (0x10) or file (0x20).
  std::optional<uint32_t> ItemAttributes(const std::string& path) override {
    const std::optional<PathInfo> info = StatPath(path);
    if (!info) return std::nullopt;
    auto it = attributes.find(path);
    if (it != attributes.end()) return it->second;
    return info->kind == PathInfo::Kind::kFolder ? 0x10u : 0x20u;
  }
  bool SetItemAttributes(const std::string& path, uint32_t value) override {
    calls.push_back("attributes " + path);
    if (!StatPath(path) || attribute_fails.count(path)) return false;
    // Windows keeps a folder's directory bit whatever is set.
    const bool folder = StatPath(path)->kind == PathInfo::Kind::kFolder;
    attributes[path] = (value == 0x80 ? 0u : value) | (folder ? 0x10u : 0u);
    return true;
  }
  void LogActivity(const std::string& text) override { log.push_back(text); }
  void ReportWormRow(const scan::ThreatRecord& record, const std::string& information) override {
    worm_rows.push_back(record.threat_name + " | " + record.image_path + " | " + record.type +
                        " | " + information);
  }
  std::map<std::string, uint32_t> attributes;
  std::set<std::string> attribute_fails;
  std::vector<std::string> log;        // activity log lines
  std::vector<std::string> worm_rows;  // "threat | path | type | information"

 private:
  scan::FileThreatReport& report_;
};

// The heuristic scans' acts, recorded. A report uses its text up, as the
// real report's label does.
class RecordingActions final : public scan::HeuristicActions {
 public:
  struct Report {
    SuspectReportKind kind;
    std::string path;
    std::string text;
    std::string label;
  };
  std::vector<Report> reports;
  std::vector<std::string> suspended, released, shield_paths;
  std::vector<SuspectWarningTexts> warnings;
  bool rtp_halt = false;

  std::vector<std::string> ReportedPaths(SuspectReportKind kind) const {
    std::vector<std::string> paths;
    for (const Report& r : reports) {
      if (r.kind == kind) paths.push_back(r.path);
    }
    return paths;
  }

  void ReportSuspect(SuspectReportKind kind, const std::string& path, std::string& text,
                     const std::string& label) override {
    reports.push_back({kind, path, text, label});
    text.clear();
  }
  void SuspendProcesses(const std::string& path) override { suspended.push_back(path); }
  void ReleaseFile(const std::string& path) override { released.push_back(path); }
  void ShowFileWarning(const SuspectWarningTexts& texts) override {
    warnings.push_back(texts);
    rtp_halt = true;
  }
  void ShowShieldCurrentFile(const std::string& path) override { shield_paths.push_back(path); }
  bool RtpHalt() const override { return rtp_halt; }
  void SetRtpHalt(bool halt) override { rtp_halt = halt; }
  bool SystemAreaFlag() const override { return false; }
  void AllocationStep(size_t length) override { allocations.push_back(length); }
  void TakeProgramFolderSystemFile() override { ++system_file_takes; }

  std::vector<size_t> allocations;
  int system_file_takes = 0;
};

// The whole on-demand scan over a MainWindowModel: the real view, reports,
// verdicts of each file's one read (no engine data unless a test gives
// some in `data`), heuristic scans, walkers and driver, with the recorded
// checks and acts.
// `on_yield` runs at every yield (a test presses buttons or changes files
// there); `chosen_folder` is the folder dialog's answer (nothing: cancel);
// `drive_roots` the existing drive roots.
struct ScanRig {
  ScanRig()
      : reports(views, ReportHooks()),
        view(views, icons, ViewHooks()),
        checks(reports),
        verdicts([this] {
          scan::VerdictSource source;
          source.data = data;
          source.facts = heuristics.FactsRequest();
          return source;
        }),
        heuristics(view, flags, reports, actions, verdicts, [this] { return settings; }),
        walkers(view, flags, reports, checks, heuristics, verdicts,
                [this] { return settings.program_folder; }),
        driver(view, flags, walkers, heuristics, verdicts, AreaSteps(),
               [this] { return drive_roots; }) {
    model.ChooseScanOption(false);
  }

  MainWindowReportHooks ReportHooks() {
    MainWindowReportHooks hooks;
    hooks.file_date = [](const std::string&) { return std::string("1/1/2013 12:00"); };
    hooks.detection_beep = [this] { ++beeps; };
    hooks.yield = [this] { Yield(); };
    return hooks;
  }
  MainWindowScanHooks ViewHooks() {
    MainWindowScanHooks hooks;
    hooks.yield = [this] { Yield(); };
    hooks.choose_folder = [this] { return chosen_folder; };
    hooks.run_sweep = [this] { ++sweeps; };
    hooks.start_directory_monitor = [this] { ++monitor_starts; };
    hooks.clear_rtp_halt = [this] { actions.rtp_halt = false; };
    hooks.refresh_known_virus_list = [this] { ++virus_list_fills; };
    return hooks;
  }
  // The area scan's other steps, recorded as "process", "system area" and
  // "registry" in `area_steps`.
  scan::AreaScanSteps AreaSteps() {
    scan::AreaScanSteps steps;
    steps.process_scan = [this] { area_steps.push_back("process"); };
    steps.system_area_scan = [this] { area_steps.push_back("system area"); };
    steps.startup_and_registry_scan = [this] { area_steps.push_back("registry"); };
    return steps;
  }
  void Yield() {
    ++yields;
    if (statuses.empty() || statuses.back() != model.LblPesan) statuses.push_back(model.LblPesan);
    if (on_yield) on_yield();
  }
  // Presses START SCAN as the window would (through the driver).
  void PressStartScan() { driver.StartScanClick(); }

  // The "File Path" cells of ListView1, and its rows for one path.
  std::vector<std::string> ListedPaths() const {
    std::vector<std::string> paths;
    for (const ListRow& row : model.ListView1.rows()) paths.push_back(row.cells[0]);
    return paths;
  }
  const ListRow* RowOf(const std::string& path) const {
    for (const ListRow& row : model.ListView1.rows()) {
      if (row.cells[0] == path) return &row;
    }
    return nullptr;
  }
  bool SawStatus(std::string_view status) const {
    for (const std::string& s : statuses) {
      if (s == status) return true;
    }
    return false;
  }

  FindingsStore store;
  MainWindowModel model;
  ResultViews views{store, model};
  NoIcons icons;
  scan::ScanFlags flags;
  scan::HeuristicSettings settings;
  MainWindowFileReports reports;
  MainWindowScanView view;
  RecordingChecks checks;
  RecordingActions actions;
  ContentScanData data{0};  // the engines' data the reads use
  scan::FileVerdictCache verdicts;
  scan::HeuristicScans heuristics;
  scan::FolderWalkers walkers;
  scan::ScanDriver driver;

  std::optional<std::string> chosen_folder;
  std::string drive_roots;
  std::function<void()> on_yield;
  std::vector<std::string> statuses;  // LblPesan as the yields saw it, changes only
  std::vector<std::string> area_steps;
  int yields = 0, beeps = 0, sweeps = 0, monitor_starts = 0, virus_list_fills = 0;
};

}  // namespace karvo::test
