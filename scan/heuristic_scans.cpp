/*
 * Runs the heuristic word checks and file checks on files, one by one or inside a folder walk, and
 * turns the facts that the verdict cache works out from a file's read into threat-list rows,
 * suspect reports and shield warnings. Each public entry reads the settings afresh through
 * settings_, builds a ReadControl and hands a FileRef to a private worker. The two walks hold a
 * FileVerdictCache session, so the word check and the file check of one file use the same
 * verdicts. CheckFile sends ".LNK" files to Shortcut and every other file to Content. Effects
 * beyond the scan window and the threat list go through HeuristicActions.
 */
#include "scan/heuristic_scans.h"

#include <utility>

#include "core/file_system.h"
#include "core/path_text.h"
#include "detect/content_tests.h"
#include "detect/name_rules.h"
#include "detect/own_files.h"
#include "detect/word_check_report.h"
#include "scan/folder_enumerator.h"
#include "scan/walker_rules.h"

namespace karvo::scan {
namespace {

// The label's start-up check needs only the protection level and the start-up entries check from
// the settings.
LabelSettings LabelOf(const HeuristicSettings& settings) {
  return LabelSettings{settings.level, settings.startup_check};
}

// When the settings hold no source, each call makes a new one with MakeUniformSource, so separate
// requests do not share one.
UniformSource RandomOf(const HeuristicSettings& settings) {
  return settings.random ? settings.random : MakeUniformSource();
}

}  // namespace

HeuristicScans::HeuristicScans(ScanWindow& window, const ScanFlags& flags,
                               FileThreatReport& report, HeuristicActions& actions,
                               FileVerdictCache& verdicts, SettingsSource settings)
    : window_(window),
      flags_(flags),
      report_(report),
      actions_(actions),
      verdicts_(verdicts),
      settings_(std::move(settings)) {}

HeuristicFactsRequest HeuristicScans::FactsRequest() const {
  // The settings are read once, so the level and the random source come from the same snapshot.
  const HeuristicSettings settings = settings_();
  HeuristicFactsRequest request;
  request.level = settings.level;
  request.word = window_.SearchWord();
  request.random = RandomOf(settings);
  return request;
}

// Every read yields to the window, and only a stoppable control also stops on scan_stopped.
// Callers may replace stop afterwards, as the search walk and the stamped ContentCheckForLevel do.
ReadControl HeuristicScans::Control(bool stoppable) const {
  ReadControl control;
  control.yield = [this] { window_.YieldOnce(); };
  if (stoppable) control.stop = [this] { return flags_.scan_stopped; };
  return control;
}

std::shared_ptr<const FileVerdicts> HeuristicScans::Facts(const FileRef& file,
                                                          const std::string* word,
                                                          const HeuristicSettings& settings,
                                                          const ReadControl& control) {
  VerdictNeeds needs;
  needs.word = word;
  needs.level = settings.level;
  // A file met by a walk carries its listing's stamp to the cache, and a file asked for on its own
  // goes to the path-only lookup.
  std::shared_ptr<const FileVerdicts> verdicts =
      file.stamp ? verdicts_.Get(file.path, *file.stamp, control, needs)
                 : verdicts_.Get(file.path, control, needs);
  // The booster's step is taken for each lookup that returns verdicts, with the length of the
  // sample examined.
  if (verdicts) actions_.AllocationStep(verdicts->heuristics.sample_length);
  return verdicts;
}

// ---- the walks ----

void HeuristicScans::SearchHeuristics(const std::string& folder) {
  // Returns at once unless the search runs, and the walk's stop ends it later if the search ends
  // or the scan is stopped.
  if (!flags_.search_running) return;
  const HeuristicSettings settings = settings_();
  // The session keeps each file's verdicts for the walk, so WordList and CheckFile below share one
  // read of the file.
  const FileVerdictCache::Session session(verdicts_);
  ReadControl control = Control(false);
  // Reads stop once the scan is stopped or the search ends. CheckFile, called in search form, also
  // returns by itself on scan_stopped.
  control.stop = [this] { return flags_.scan_stopped || !flags_.search_running; };
  EntryFunctionVisitor visitor([&](const FolderEntry& entry) {
    // The walk's root is neither counted nor shown.
    if (entry.is_root) return Visit::kContinue;
    // Sub-folders count too: the counting pass counted them.
    window_.CountExaminedFile();
    window_.ShowCurrentFile(entry.path);
    window_.ShowProgress();
    window_.StepProgress();
    if (entry.is_folder) return Visit::kContinue;
    // With the heuristic-walk rule, boot files of windows_drive are left out as well as own files.
    // Such a file is still counted and shown but gets no check.
    const bool judged = IsForeign(entry.path, settings.program_folder,
                                  ExclusionRule::kHeuristicWalk, settings.windows_drive);
    const FileStamp stamp = StampOf(entry);
    const FileRef file{entry.path, &stamp};
    // The search lists word finds as kList rows and uses the window's current search word, not a
    // fixed one.
    if (judged) WordList(file, window_.SearchWord(), true, settings, control);
    window_.YieldOnce();
    // CheckFile in search form returns while RtpHalt is set, so the flag is cleared just before
    // it.
    actions_.SetRtpHalt(false);
    if (judged) CheckFile(file, false, settings, control);
    return Visit::kContinue;
  });
  WalkOptions options;
  options.recurse = window_.SubFolders();
  options.descent = Descent::kAfterListing;
  options.yield = [this] { window_.YieldOnce(); };
  options.identities = verdicts_.folders();
  options.stop = [this] { return flags_.scan_stopped || !flags_.search_running; };
  Walk(folder, options, visitor);
}

void HeuristicScans::SweepHeuristics(const std::string& folder) {
  const HeuristicSettings settings = settings_();
  // root always ends in a separator before it is tested and walked.
  const std::string root = WithTrailingSeparator(folder);
  // Outside a drive root every entry is only counted, and no file is shown or checked.
  const bool drive_root = IsDriveRootFolder(root);
  const FileVerdictCache::Session session(verdicts_);
  // The sweep does not look at ScanStopped: its reads are never stopped.
  const ReadControl control = Control(false);
  // The sweep always uses the fixed kSearchWord, never the window's search word.
  const std::string word(kSearchWord);
  EntryFunctionVisitor visitor([&](const FolderEntry& entry) {
    if (entry.is_root) return Visit::kContinue;
    window_.CountExaminedFile();
    // Folders, every file when the folder is not a drive root, and files above kSweepMaxFileSize
    // are counted only. With a 200000-byte limit, a 200001-byte file is skipped and a 200000-byte
    // one is checked.
    if (entry.is_folder || !drive_root || entry.size > kSweepMaxFileSize) return Visit::kContinue;
    window_.ShowCurrentFile(entry.path);
    window_.ShowProgress();
    window_.StepProgress();
    // Only the program folder is excluded here, with no heuristic-walk rule or Windows drive as in
    // the search.
    const bool judged = IsForeign(entry.path, settings.program_folder);
    const FileStamp stamp = StampOf(entry);
    const FileRef file{entry.path, &stamp};
    if (judged) {
      // warn picks the release-and-warn path. Otherwise the find becomes a real-time (kRtp) list
      // row.
      if (settings.warn) {
        WordWarn(file, word, settings, control);
      } else {
        WordList(file, word, false, settings, control);
      }
    }
    window_.YieldOnce();
    // WordWarn may set RtpHalt. It is cleared again here before the next file.
    actions_.SetRtpHalt(false);
    if (judged) CheckFile(file, true, settings, control);
    return Visit::kContinue;
  });
  WalkOptions options;
  // Only the root's own files are visited, never its sub-folders.
  options.recurse = false;
  options.yield = [this] { window_.YieldOnce(); };
  options.identities = verdicts_.folders();
  Walk(root, options, visitor);
}

// ---- word checks ----

void HeuristicScans::WordCheck(const std::string& path, const std::string& word) {
  // The search's word check on a lone file: rows of kind kList, and the read is never stopped.
  WordList(FileRef{path}, word, true, settings_(), Control(false));
}

void HeuristicScans::WordCheckSweep(const std::string& path, const std::string& word) {
  // The sweep's listing form: rows of kind kRtp.
  WordList(FileRef{path}, word, false, settings_(), Control(false));
}

void HeuristicScans::WordCheckWarn(const std::string& path, const std::string& word) {
  WordWarn(FileRef{path}, word, settings_(), Control(false));
}

void HeuristicScans::WordList(const FileRef& file, const std::string& word, bool search,
                              const HeuristicSettings& settings, const ReadControl& control) {
  const std::string& path = file.path;
  // Own files are never listed, even when a word check is called directly.
  if (!IsForeign(path, settings.program_folder)) return;
  const std::shared_ptr<const FileVerdicts> verdicts = Facts(file, &word, settings, control);
  if (!verdicts) return;
  const HeuristicFacts& facts = verdicts->heuristics;
  // A blank sample, or one without the word, ends the check with no row.
  if (facts.blank || !facts.word_found) return;
  // Each kind keeps its own listing, so one file can be listed once as kList and once as kRtp.
  const SuspectReportKind listed_as = search ? SuspectReportKind::kList : SuspectReportKind::kRtp;
  if (report_.SuspectListed(listed_as, path)) return;
  // Runs only for a file not yet listed as this kind, so a repeated find does not rerun the
  // start-up check.
  RunLabelStartupCheck(LabelOf(settings));
  // The label's start-up check yields; the file may have been listed since.
  if (report_.SuspectListed(listed_as, path)) return;
  const SuspectRowTexts row =
      WordCheckRow(search ? WordCheckReport::kSearch : WordCheckReport::kRealTime, path,
                   FileLength(path).value_or(0), facts.word_label);
  // A row with no scan status is added with an empty one.
  report_.AddFileThreat(row.row, row.scan_status.value_or(std::string()));
  report_.DetectionBeep();
}

void HeuristicScans::WordWarn(const FileRef& file, const std::string& word,
                              const HeuristicSettings& settings, const ReadControl& control) {
  const std::string& path = file.path;
  if (!IsForeign(path, settings.program_folder)) return;
  const std::shared_ptr<const FileVerdicts> verdicts = Facts(file, &word, settings, control);
  if (!verdicts) return;
  const HeuristicFacts& facts = verdicts->heuristics;
  if (facts.blank || !facts.word_found) return;
  // There is no listed-already test here, so each call that finds the word releases the file and
  // warns again.
  RunLabelStartupCheck(LabelOf(settings));
  // The file is released before anything is shown, even when its sample starts as a program and no
  // window follows.
  actions_.ReleaseFile(path);
  const SuspectWarningTexts texts = WordCheckWarning(path, facts.word_label);
  window_.YieldOnce();
  if (facts.starts_as_program) {
    // A program is not shown; the shield still waits, as after a warning.
    actions_.SetRtpHalt(true);
    return;
  }
  actions_.ShowFileWarning(texts);
}

// ---- file checks ----

void HeuristicScans::CheckFileHeuristics(const std::string& path) {
  CheckFile(FileRef{path}, false, settings_(), Control(true));
}

void HeuristicScans::CheckFileHeuristicsSweep(const std::string& path) {
  CheckFile(FileRef{path}, true, settings_(), Control(false));
}

void HeuristicScans::CheckFile(const FileRef& file, bool sweep, const HeuristicSettings& settings,
                               const ReadControl& control) {
  const std::string& path = file.path;
  // The sweep form ignores scan_stopped and, below, RtpHalt.
  if (!sweep && flags_.scan_stopped) return;
  // A walk's listing stamp gives the size, and otherwise FileLength does. A length that cannot be
  // read ends the check.
  const std::optional<uint64_t> length = file.stamp ? file.stamp->size : FileLength(path);
  if (!length || TooLargeForFileCheck(*length)) return;
  if (!sweep && actions_.RtpHalt()) return;
  window_.YieldOnce();
  window_.ShowCurrentFile(path);
  if (UpperEndsWith(path, ".LNK")) {
    Shortcut(file, sweep, settings, control);
  } else {
    // The Basic level picks the Basic delimiter list and the Basic reporting rules in Content.
    Content(file, ContentForm{settings.level == ProtectionLevel::kBasic, sweep}, settings, control);
  }
  window_.YieldOnce();
  // Runs after every check that got past the early returns, whichever branch ran.
  actions_.TakeProgramFolderSystemFile();
}

void HeuristicScans::ShortcutCheck(const std::string& path) {
  Shortcut(FileRef{path}, false, settings_(), Control(false));
}

void HeuristicScans::ShortcutCheckSweep(const std::string& path) {
  Shortcut(FileRef{path}, true, settings_(), Control(false));
}

void HeuristicScans::Shortcut(const FileRef& file, bool sweep, const HeuristicSettings& settings,
                              const ReadControl& control) {
  const std::string& path = file.path;
  // The shield's current-file box is set only when ShowShieldPath allows it.
  ShowShieldPath(path);
  const std::shared_ptr<const FileVerdicts> verdicts = Facts(file, nullptr, settings, control);
  if (!verdicts) return;
  const HeuristicFacts& facts = verdicts->heuristics;
  if (facts.blank || !facts.starts_with_l) return;
  // A report uses the sample up, so kind B is not reported after kind A.
  std::string sample = facts.sample_text;
  if (facts.exploit_a && !sample.empty()) {
    actions_.SuspendProcesses(path);
    // Kind A is always a real-time find, whatever the form. Processes are suspended only just
    // before a report.
    Report(SuspectReportKind::kRtp, path, sample, facts.sample_label);
  }
  if (facts.exploit_b && !sample.empty()) {
    actions_.SuspendProcesses(path);
    // Kind B is kRtpAlways in the sweep form and kList otherwise.
    Report(sweep ? SuspectReportKind::kRtpAlways : SuspectReportKind::kList, path, sample,
           facts.sample_label);
  }
}

void HeuristicScans::ContentCheck(const std::string& path) {
  Content(FileRef{path}, ContentForm{false, false}, settings_(), Control(false));
}

void HeuristicScans::ContentCheckBasic(const std::string& path) {
  Content(FileRef{path}, ContentForm{true, false}, settings_(), Control(false));
}

void HeuristicScans::ContentCheckSweep(const std::string& path) {
  Content(FileRef{path}, ContentForm{false, true}, settings_(), Control(false));
}

void HeuristicScans::ContentCheckBasicSweep(const std::string& path) {
  Content(FileRef{path}, ContentForm{true, true}, settings_(), Control(false));
}

void HeuristicScans::ContentCheckForLevel(const std::string& path) {
  const HeuristicSettings settings = settings_();
  Content(FileRef{path}, ContentForm{settings.level == ProtectionLevel::kBasic, false}, settings,
          Control(true));
}

void HeuristicScans::ContentCheckForLevel(const std::string& path, const FileStamp& stamp) {
  const HeuristicSettings settings = settings_();
  ReadControl control = Control(false);
  control.stop = [this] { return flags_.scan_stopped || flags_.area_scan_finished; };
  Content(FileRef{path, &stamp}, ContentForm{settings.level == ProtectionLevel::kBasic, false},
          settings, control);
}

void HeuristicScans::Content(const FileRef& file, ContentForm form,
                             const HeuristicSettings& settings, const ReadControl& control) {
  const std::string& path = file.path;
  ShowShieldPath(path);
  const std::shared_ptr<const FileVerdicts> verdicts = Facts(file, nullptr, settings, control);
  if (!verdicts) return;
  const HeuristicFacts& facts = verdicts->heuristics;
  if (facts.blank) return;
  // The sweep form reports as kRtpAlways and the others as kList.
  const SuspectReportKind kind =
      form.sweep ? SuspectReportKind::kRtpAlways : SuspectReportKind::kList;
  // A report in a pass uses the sample up: the exploit tests of the later
  // passes find nothing in it.
  std::string sample = facts.sample_text;
  // Passes are taken in order, and the first pass that gets past the embedded-name tests below
  // ends the whole check.
  for (const PassFacts& pass : facts.passes) {
    if (facts.exploit_a && !sample.empty()) {
      bool reported = false;
      if (form.basic) {
        // In the Basic form kind A is reported unless the pass's chunk starts as a program or an
        // archive.
        reported = !pass.starts_as_program_or_archive;
      } else if (!pass.starts_as_program) {
        // In the Full form a program chunk is never reported. For any other chunk the label's
        // start-up check runs, and only a random-looking label leads to a report.
        RunLabelStartupCheck(LabelOf(settings));
        reported = IsRandomName(pass.label);
      }
      if (reported) {
        actions_.SuspendProcesses(path);
        Report(kind, path, sample, facts.sample_label);
      }
    }
    // Kind B has the same rule in both forms: a program or archive chunk is not reported.
    if (facts.exploit_b && !sample.empty() && !pass.starts_as_program_or_archive) {
      actions_.SuspendProcesses(path);
      Report(kind, path, sample, facts.sample_label);
    }
    // An empty pass goes on to the next pass.
    if (pass.empty) continue;
    const std::string& name = form.basic ? pass.embedded_basic : pass.embedded_full;
    // A pass with no embedded name, or any pass of a boot file, goes on to the next pass.
    if (name.empty() || IsBootFile(path)) continue;
    if (!pass.starts_as_program_or_archive) {
      // The pass's own text and label are reported, not the sample's. The copy is what the report
      // uses up.
      std::string text = pass.text;
      Report(kind, path, text, pass.label);
    }
    // The check ends after the first pass with a name, even if that pass's chunk was a program or
    // archive and nothing was reported. For example, if pass 1 starts with "MZ" and has a name,
    // pass 2 is never looked at.
    return;
  }
}

void HeuristicScans::ShowShieldPath(const std::string& path) {
  // The shield's box changes only when no on-demand scan runs and the system-area flag is clear.
  if (!flags_.scan_running && !actions_.SystemAreaFlag()) actions_.ShowShieldCurrentFile(path);
}

// All suspect reports go through this one call. text is passed by reference so the port can use it
// up.
void HeuristicScans::Report(SuspectReportKind kind, const std::string& path, std::string& text,
                            const std::string& label) {
  actions_.ReportSuspect(kind, path, text, label);
}

}  // namespace karvo::scan
