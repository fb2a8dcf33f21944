#include "scan/heuristic_scans.h"

#include <utility>

#include "core/file_system.h"
#include "core/path_text.h"
#include "detect/content_tests.h"
#include "detect/delimiter_lists.h"
#include "detect/embedded_pattern.h"
#include "detect/name_rules.h"
#include "detect/own_files.h"
#include "detect/word_check_report.h"
#include "scan/folder_enumerator.h"
#include "scan/walker_rules.h"

namespace karvo::scan {
namespace {

LabelSettings LabelOf(const HeuristicSettings& settings) {
  return LabelSettings{settings.level, settings.startup_check};
}

UniformSource RandomOf(const HeuristicSettings& settings) {
  return settings.random ? settings.random : MakeUniformSource();
}

}  // namespace

HeuristicScans::HeuristicScans(ScanWindow& window, const ScanFlags& flags,
                               FileThreatReport& report, HeuristicActions& actions,
                               SettingsSource settings)
    : window_(window),
      flags_(flags),
      report_(report),
      actions_(actions),
      settings_(std::move(settings)) {}

// ---- the walks ----

void HeuristicScans::SearchHeuristics(const std::string& folder) {
  if (!flags_.search_running) return;
  const HeuristicSettings settings = settings_();
  EntryFunctionVisitor visitor([&](const FolderEntry& entry) {
    if (entry.is_root) return Visit::kContinue;
    // Sub-folders count too: the counting pass counted them.
    window_.CountExaminedFile();
    window_.ShowCurrentFile(entry.path);
    window_.ShowProgress();
    window_.StepProgress();
    if (entry.is_folder) return Visit::kContinue;
    const bool judged = IsForeign(entry.path, settings.program_folder,
                                  ExclusionRule::kHeuristicWalk, settings.windows_drive);
    if (judged) WordList(entry.path, window_.SearchWord(), true, settings);
    window_.YieldOnce();
    actions_.SetRtpHalt(false);
    if (judged) CheckFile(entry.path, false, settings);
    return Visit::kContinue;
  });
  WalkOptions options;
  options.recurse = window_.SubFolders();
  options.descent = Descent::kAfterListing;
  options.yield = [this] { window_.YieldOnce(); };
  options.stop = [this] { return flags_.scan_stopped || !flags_.search_running; };
  Walk(folder, options, visitor);
}

void HeuristicScans::SweepHeuristics(const std::string& folder) {
  const HeuristicSettings settings = settings_();
  const std::string root = WithTrailingSeparator(folder);
  const bool drive_root = IsDriveRootFolder(root);
  EntryFunctionVisitor visitor([&](const FolderEntry& entry) {
    if (entry.is_root) return Visit::kContinue;
    window_.CountExaminedFile();
    if (entry.is_folder || !drive_root || entry.size > kSweepMaxFileSize) return Visit::kContinue;
    window_.ShowCurrentFile(entry.path);
    window_.ShowProgress();
    window_.StepProgress();
    const bool judged = IsForeign(entry.path, settings.program_folder);
    if (judged) {
      if (settings.warn) {
        WordWarn(entry.path, std::string(kSearchWord), settings);
      } else {
        WordList(entry.path, std::string(kSearchWord), false, settings);
      }
    }
    window_.YieldOnce();
    actions_.SetRtpHalt(false);
    if (judged) CheckFile(entry.path, true, settings);
    return Visit::kContinue;
  });
  WalkOptions options;
  options.recurse = false;
  options.yield = [this] { window_.YieldOnce(); };
  Walk(root, options, visitor);
}

// ---- word checks ----

void HeuristicScans::WordCheck(const std::string& path, const std::string& word) {
  WordList(path, word, true, settings_());
}

void HeuristicScans::WordCheckSweep(const std::string& path, const std::string& word) {
  WordList(path, word, false, settings_());
}

void HeuristicScans::WordCheckWarn(const std::string& path, const std::string& word) {
  WordWarn(path, word, settings_());
}

void HeuristicScans::WordList(const std::string& path, const std::string& word, bool search,
                              const HeuristicSettings& settings) {
  if (!IsForeign(path, settings.program_folder)) return;
  const std::string sample = ReadHeuristicSample(path, settings.level);
  actions_.AllocationStep(sample.size());
  if (IsBlankSample(sample) || !WordCheckFinds(sample, word)) return;
  const SuspectReportKind listed_as = search ? SuspectReportKind::kList : SuspectReportKind::kRtp;
  if (report_.SuspectListed(listed_as, path)) return;
  std::string text = sample.substr(0, kChunkSize);
  const std::string label = HeuristicLabel(path, text, LabelOf(settings));
  // The label's start-up check yields; the file may have been listed since.
  if (report_.SuspectListed(listed_as, path)) return;
  const SuspectRowTexts row =
      WordCheckRow(search ? WordCheckReport::kSearch : WordCheckReport::kRealTime, path,
                   FileLength(path).value_or(0), label);
  report_.AddFileThreat(row.row, row.scan_status.value_or(std::string()));
  report_.DetectionBeep();
}

void HeuristicScans::WordWarn(const std::string& path, const std::string& word,
                              const HeuristicSettings& settings) {
  if (!IsForeign(path, settings.program_folder)) return;
  const std::string sample = ReadHeuristicSample(path, settings.level);
  actions_.AllocationStep(sample.size());
  if (IsBlankSample(sample) || !WordCheckFinds(sample, word)) return;
  std::string text = sample.substr(0, kChunkSize);
  const std::string label = HeuristicLabel(path, text, LabelOf(settings));
  actions_.ReleaseFile(path);
  const SuspectWarningTexts texts = WordCheckWarning(path, label);
  window_.YieldOnce();
  if (ChunkStartsAsProgram(sample)) {
    // A program is not shown; the shield still waits, as after a warning.
    actions_.SetRtpHalt(true);
    return;
  }
  actions_.ShowFileWarning(texts);
}

// ---- file checks ----

void HeuristicScans::CheckFileHeuristics(const std::string& path) {
  CheckFile(path, false, settings_());
}

void HeuristicScans::CheckFileHeuristicsSweep(const std::string& path) {
  CheckFile(path, true, settings_());
}

void HeuristicScans::CheckFile(const std::string& path, bool sweep,
                               const HeuristicSettings& settings) {
  if (!sweep && flags_.scan_stopped) return;
  const std::optional<uint64_t> length = FileLength(path);
  if (!length || TooLargeForFileCheck(*length)) return;
  if (!sweep && actions_.RtpHalt()) return;
  window_.YieldOnce();
  window_.ShowCurrentFile(path);
  if (UpperEndsWith(path, ".LNK")) {
    Shortcut(path, sweep, settings);
  } else {
    Content(path, ContentForm{settings.level == ProtectionLevel::kBasic, sweep}, settings);
  }
  window_.YieldOnce();
  actions_.TakeProgramFolderSystemFile();
}

void HeuristicScans::ShortcutCheck(const std::string& path) { Shortcut(path, false, settings_()); }

void HeuristicScans::ShortcutCheckSweep(const std::string& path) {
  Shortcut(path, true, settings_());
}

void HeuristicScans::Shortcut(const std::string& path, bool sweep,
                              const HeuristicSettings& settings) {
  ShowShieldPath(path);
  std::string sample = ReadHeuristicSample(path, settings.level);
  actions_.AllocationStep(sample.size());
  if (IsBlankSample(sample) || sample[0] != 'L') return;
  // A report uses the sample up, so kind B is not reported after kind A.
  if (HasShortcutExploitA(sample)) {
    actions_.SuspendProcesses(path);
    Report(SuspectReportKind::kRtp, path, sample);
  }
  if (HasShortcutExploitB(sample)) {
    actions_.SuspendProcesses(path);
    Report(sweep ? SuspectReportKind::kRtpAlways : SuspectReportKind::kList, path, sample);
  }
}

void HeuristicScans::ContentCheck(const std::string& path) {
  Content(path, ContentForm{false, false}, settings_());
}

void HeuristicScans::ContentCheckBasic(const std::string& path) {
  Content(path, ContentForm{true, false}, settings_());
}

void HeuristicScans::ContentCheckSweep(const std::string& path) {
  Content(path, ContentForm{false, true}, settings_());
}

void HeuristicScans::ContentCheckBasicSweep(const std::string& path) {
  Content(path, ContentForm{true, true}, settings_());
}

void HeuristicScans::ContentCheckForLevel(const std::string& path) {
  const HeuristicSettings settings = settings_();
  Content(path, ContentForm{settings.level == ProtectionLevel::kBasic, false}, settings);
}

void HeuristicScans::Content(const std::string& path, ContentForm form,
                             const HeuristicSettings& settings) {
  ShowShieldPath(path);
  std::string sample = ReadHeuristicSample(path, settings.level);
  actions_.AllocationStep(sample.size());
  if (IsBlankSample(sample)) return;
  const SuspectReportKind kind =
      form.sweep ? SuspectReportKind::kRtpAlways : SuspectReportKind::kList;
  const UniformSource random = RandomOf(settings);
  const int passes = HeuristicPassCount(path, settings.level);
  for (int pass = 1; pass <= passes; ++pass) {
    // A copy: a report in this pass empties the sample the chunk is cut from.
    const std::string chunk(PassChunk(sample, pass, random));
    if (HasShortcutExploitA(sample)) {
      bool reported;
      if (form.basic) {
        reported = !ChunkStartsAsProgramOrArchive(chunk);
      } else {
        std::string current = chunk;
        reported = !ChunkStartsAsProgram(chunk) &&
                   IsRandomName(HeuristicLabelOfChunk(path, current, LabelOf(settings)));
      }
      if (reported) {
        actions_.SuspendProcesses(path);
        Report(kind, path, sample);
      }
    }
    if (HasShortcutExploitB(sample) && !ChunkStartsAsProgramOrArchive(chunk)) {
      actions_.SuspendProcesses(path);
      Report(kind, path, sample);
    }
    if (chunk.empty()) continue;
    const DelimiterList slots =
        form.basic ? BasicDelimiterList(chunk) : FullDelimiterList(chunk);
    if (FindEmbeddedHexPattern(path, chunk, slots).empty() || IsBootFile(path)) continue;
    if (!ChunkStartsAsProgramOrArchive(chunk)) {
      std::string text = chunk;
      Report(kind, path, text);
    }
    return;
  }
}

void HeuristicScans::ShowShieldPath(const std::string& path) {
  if (!flags_.scan_running && !actions_.SystemAreaFlag()) actions_.ShowShieldCurrentFile(path);
}

void HeuristicScans::Report(SuspectReportKind kind, const std::string& path, std::string& text) {
  actions_.ReportSuspect(kind, path, text);
}

}  // namespace karvo::scan
