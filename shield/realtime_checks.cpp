/*
 * Runs the real-time shield's heuristic checks on one file. A file's head is read, and the whole
 * file is held only when the level's heuristic needs it. It is then sampled by protection level,
 * and passes over chunks of the sample look for shortcut exploits, named files (autorun.inf,
 * Watermark.exe, shortcuts), embedded hex patterns and the search word. A find either shows a file
 * warning (warmess not "0") or lists a suspect row, and it suspends or ends the processes named
 * after the file. `warned_` allows one warning per file between BeginFile calls. A check ends
 * early by clearing `path`, which stops the pass loops.
 */
#include "shield/realtime_checks.h"

#include <windows.h>

#include "core/file_system.h"
#include "core/path_text.h"
#include "detect/content_scanner.h"
#include "detect/content_tests.h"
#include "detect/delimiter_lists.h"
#include "detect/embedded_pattern.h"
#include "detect/file_threat_row.h"
#include "detect/heuristic_facts.h"
#include "detect/heuristic_label.h"
#include "detect/name_rules.h"
#include "detect/own_files.h"
#include "detect/suspect_report.h"
#include "detect/word_check_report.h"
#include "remedy/file_utils.h"
#include "remedy/forced_removal.h"
#include "remedy/hygiene_rules.h"
#include "remedy/process_control.h"
#include "scan/suspect_reports.h"
#include "shield/companion_removal.h"
#include "shield/watched_places.h"
#include "winapi/file_api.h"
#include "winapi/find_files.h"
#include "winapi/system_folders.h"

namespace karvo {
namespace {

// The first two characters of the Windows folder: "C:" for "C:\Windows".
std::string WindowsDrive() { return win::WindowsDirectory().substr(0, 2); }

// A file directly in a drive root ("X:\name").
bool InDriveRoot(std::string_view path) {
  const size_t slash = path.find_last_of('\\');
  // The last backslash must be at index 2 and a name must follow: "E:\autorun.inf" passes, "E:\"
  // (size 3) and "E:\Users\a.lnk" (slash at 8) do not.
  return slash == 2 && path.size() > 3 && path[1] == ':';
}

}  // namespace

RealTimeChecks::RealTimeChecks(ShieldHost& host, ShieldModel& shield,
                               scan::ShieldWarnings& warnings)
    : host_(host), shield_(shield), warnings_(warnings), profile_root_(ProfilesFolder()) {}

// Called before each file, so that a file warned about in an earlier check can warn again.
void RealTimeChecks::BeginFile() { warned_.clear(); }

bool RealTimeChecks::InWatched(const std::string& path) {
  // The watched locations depend on whether the system_process setting is "1" and on the profiles
  // folder taken at construction.
  return InWatchedLocation(path, Settings().system_process == "1", profile_root_);
}

// No engines run on the read. Beyond the head, the rest of the file (up to kMaxHeuristicFileSize)
// is held only when the level's heuristic facts need the whole file. Callers take the bytes from
// the scanner's content, not from the returned value.
FileRead RealTimeChecks::ReadForChecks(ContentScanner& scanner, const std::string& path) {
  HeuristicFactsRequest request;
  request.level = ProtectionLevelOf(Settings().protype);
  request.word = std::string(kSearchWord);
  FileReadOptions options;
  options.engines = 0;
  options.hold_up_to = kMaxHeuristicFileSize;
  options.rest = [&request](const FileContent& head) {
    return HeuristicFactsNeedWholeFile(head, request) ? RestOfFile::kHold : RestOfFile::kNone;
  };
  return scanner.ReadFile(path, options);
}

void RealTimeChecks::ListSuspect(const std::string& path, const FileContent& file,
                                 std::string& text) {
  const scan::CheckContext context = host_.CheckContext();
  const std::string label = LabelOfText(file, text, context.label.level);
  scan::ReportSuspectWithLabel(SuspectReportKind::kRtp, path, text, label, context,
                               host_.FileReports());
}

void RealTimeChecks::ShowPosition(const std::string& path) {
  // The position shows only while no scan runs and the check is not of the system area.
  if (!host_.ScanRunning() && !shield_.system_area) shield_.position = path;
}

bool RealTimeChecks::FirstWarningOfFile(const std::string& path) {
  // Compared in upper case, so "c:\a.exe" and "C:\A.EXE" count as one file. True only the first
  // time since BeginFile.
  return warned_.insert(ToUpperAscii(path)).second;
}

bool RealTimeChecks::Warn(const std::string& path, const FileContent& file,
                          const std::string& chunk, const std::string* embedded_name) {
  // Returns false without showing anything when the file was already warned about, so callers do
  // not clear its path twice. The label is made from a copy of the chunk.
  if (!FirstWarningOfFile(path)) return false;
  const scan::CheckContext context = host_.CheckContext();
  std::string current = chunk;
  const std::string label = HeuristicLabel(file, current, context.label);
  SuspectWarningTexts texts = SuspectWarning(path, label, chunk);
  // An embedded pattern's name replaces the headline: "Suspected File ! " plus the name when the
  // label is a random name, otherwise "Virus found! " plus the name.
  if (embedded_name) {
    texts.headline =
        std::string(IsRandomName(label) ? "Suspected File ! " : "Virus found! ") + *embedded_name;
  }
  host_.YieldOnce();
  // The halt flag is raised before the warning shows, and the last threat takes the warning's
  // detail line.
  shield_.rtp_halt = true;
  shield_.last_threat = texts.detail;
  warnings_.ShowFileWarning(texts);
  return true;
}

bool RealTimeChecks::SuspectReaction(const std::string& path, const FileContent& file,
                                     std::string& sample, const std::string& chunk,
                                     bool mz_pk_gate) {
  // True only when a warning was shown. Boot files and files outside the watched places get
  // nothing, and listing a suspect returns false so that the caller's passes go on.
  if (IsBootFile(path)) return false;
  if (!InWatched(path)) return false;
  // Nothing is reported, so nothing is suspended either.
  if (mz_pk_gate && ChunkStartsAsProgramOrArchive(chunk)) return false;
  SuspendProcessesByTitle(path);
  if (Settings().warmess != "0") return Warn(path, file, chunk);
  ListSuspect(path, file, sample);
  return false;
}

bool RealTimeChecks::IsSpecial(const std::string& path) {
  // True for an autorun.inf in the root of the Windows drive or of the program's drive, or for any
  // path ending in WATERMARK.EXE.
  const std::string upper = ToUpperAscii(path);
  const std::string program_drive = ToUpperAscii(host_.ProgramFolder().substr(0, 2));
  for (const std::string& drive : {ToUpperAscii(WindowsDrive()), program_drive}) {
    // An empty drive is skipped, since "\AUTORUN.INF" alone would match an autorun.inf in any
    // folder.
    if (!drive.empty() && UpperEndsWith(upper, drive + "\\AUTORUN.INF")) return true;
  }
  return UpperEndsWith(upper, "WATERMARK.EXE");
}

void RealTimeChecks::CleanRecyclerOf(const std::string& path) {
  const std::string drive = DriveLetterOf(path);
  // A path without a drive letter leaves every Recycler alone.
  if (!drive.empty()) QuarantineFolderTree(host_, RecyclerPath(drive), "Recycler");
}

void RealTimeChecks::SpecialFileRemoval(const std::string& path) {
  // A missing or empty file counts as length 0 and is left alone. Attributes are reset so that a
  // read-only or hidden file can be deleted.
  if (FileLength(path).value_or(0) == 0) return;
  // A test named it: it goes.
  win::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
  ForceDeleteFileAnyPath(path);
  CleanRecyclerOf(path);
  CleanDriveRoots();
}

void RealTimeChecks::CleanDriveRoots() {
  for (std::string_view name : kCleanedDrives) {
    const std::string drive(name);
    // Each drive of kCleanedDrives with an autorun is cleaned: the autorun's attributes are reset,
    // processes titled "autorun.inf" are suspended, and then the file and that drive's Recycler go
    // to quarantine.
    if (!AutorunPresent(drive)) continue;
    const std::string autorun = DriveDecoyPath(drive);
    win::SetAttributes(autorun, FILE_ATTRIBUTE_NORMAL);
    SuspendProcessesByTitle("autorun.inf");
    QuarantineCompanion(host_, autorun, "autorun.inf");
    QuarantineFolderTree(host_, RecyclerPath(drive), "Recycler");
  }
}

void RealTimeChecks::RemoveWatermarkDecoy() {
  const std::string folder = WindowsDrive() + "\\Program Files\\Microsoft";
  const std::string file = folder + "\\Watermark.exe";
  // A missing or empty decoy leaves the folder alone. Otherwise the file is quarantined first,
  // then its whole folder.
  if (FileLength(file).value_or(0) == 0) return;
  QuarantineCompanion(host_, file, "Watermark.exe");
  QuarantineFolderTree(host_, folder, "Watermark.exe");
}

void RealTimeChecks::ShortcutCheck(std::string& path, const FileContent& file, bool l_test) {
  ShowPosition(path);
  const ProtectionLevel level = ProtectionLevelOf(Settings().protype);
  std::string sample = HeuristicSampleOf(file, level);
  // A blank sample ends the check before any pass. The random source is the context's own when it
  // has one, otherwise a fresh one.
  if (IsBlankSample(sample)) return;
  const int passes = HeuristicPassCount(path, level, PassRule::kShortcutRealTime);
  const scan::CheckContext context = host_.CheckContext();
  const UniformSource random = context.random ? context.random : MakeUniformSource();
  for (int pass = 1; pass <= passes && !path.empty(); ++pass) {
    // With `l_test`, the sample must begin with 'L'; this is looked at before every pass, because
    // a listing may rewrite the sample.
    if (l_test && (sample.empty() || sample[0] != 'L')) return;
    const std::string chunk(PassChunk(sample, pass, random));
    for (bool kind_a : {true, false}) {
      if (!(kind_a ? HasShortcutExploitA(sample) : HasShortcutExploitB(sample))) continue;
      // The drive roots are cleaned for each exploit kind found, before the reaction. A warning
      // clears the path, which ends this check and tells the caller.
      CleanDriveRoots();
      if (SuspectReaction(path, file, sample, chunk, /*mz_pk_gate=*/false)) {
        path.clear();
        return;
      }
    }
  }
}

void RealTimeChecks::NameRule(const std::string& path, const FileContent& file,
                              std::string& sample, const std::string& chunk) {
  const bool autorun = UpperEndsWith(path, "AUTORUN.INF");
  const bool watermark = UpperEndsWith(path, "WATERMARK.EXE");
  // Only paths ending in AUTORUN.INF, WATERMARK.EXE or LNK take this rule, and an empty or missing
  // file is skipped.
  if (!autorun && !watermark && !UpperEndsWith(path, "LNK")) return;
  if (FileLength(path).value_or(0) == 0) return;
  // Only in a drive root: a Desktop's shortcuts are the user's own.
  if ((autorun || watermark) && InDriveRoot(path)) {
    const std::string folder = FolderPart(path);
    QuarantineFolderTree(host_, folder + "Recycler", "Recycler");
    QuarantineShortcutsIn(host_, folder);
  }
  if (InWatched(path)) {
    if (Settings().warmess != "0") {
      // The warning's result is not used here: the path stays, and `warned_` keeps later passes
      // from warning again.
      Warn(path, file, chunk);
    } else {
      win::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
      SuspendProcessesByTitle(path);
      ListSuspect(path, file, sample);
    }
  }
  CleanDriveRoots();
}

void RealTimeChecks::FileCheck(std::string& path, const FileContent& file,
                               const RtpVariant& variant) {
  ShowPosition(path);
  // The Watermark variant removes the decoy once before the passes and again in each pass.
  if (variant.watermark_steps) RemoveWatermarkDecoy();
  const ProtectionLevel level = ProtectionLevelOf(Settings().protype);
  std::string sample = HeuristicSampleOf(file, level);
  if (IsBlankSample(sample)) return;
  const int passes = HeuristicPassCount(path, level, variant.passes);
  const scan::CheckContext context = host_.CheckContext();
  const UniformSource random = context.random ? context.random : MakeUniformSource();
  for (int pass = 1; pass <= passes && !path.empty(); ++pass) {
    const std::string chunk(PassChunk(sample, pass, random));
    if (variant.name_rule) NameRule(path, file, sample, chunk);
    if (variant.watermark_steps) RemoveWatermarkDecoy();
    for (bool kind_a : {true, false}) {
      if (!(kind_a ? HasShortcutExploitA(sample) : HasShortcutExploitB(sample))) continue;
      // A special file is deleted and the decoy removed before the reaction. The reaction's result
      // is not used, so the passes go on even after a warning.
      if (IsSpecial(path)) {
        SpecialFileRemoval(path);
        RemoveWatermarkDecoy();
      }
      SuspectReaction(path, file, sample, chunk, /*mz_pk_gate=*/true);
    }

    // The embedded pattern: the first slot that names something (a later
    // slot's find would only repeat the report).
    const std::string name =
        MayHoldHexByteRun(chunk)
            ? FindEmbeddedHexPatternIn(file, chunk, RtpDelimiterList(variant.delimiters, chunk))
            : std::string();
    // With no name, or with a boot file, the next pass looks at its own chunk.
    if (name.empty() || IsBootFile(path)) continue;
    if (IsSpecial(path)) SpecialFileRemoval(path);
    if (!InWatched(path)) continue;
    // A chunk that starts as a program or archive is neither warned about nor listed.
    const bool reported = !ChunkStartsAsProgramOrArchive(chunk);
    if (Settings().warmess != "0") {
      // Warned or not, this check of the file ends here; a warning ends the
      // file's whole check.
      if (reported &&
          (!variant.exclusion_before_warning || IsForeign(path, host_.ProgramFolder()))) {
        SuspendProcessesByTitle(path);
        if (Warn(path, file, chunk, &name)) path.clear();
      }
      // With warnings on, the first watched name ends the check whether or not it warned. The
      // exclusion variant warns only for files outside the program's folder.
      return;
    }
    if (reported) {
      SuspendProcessesByTitle(path);
      // Without warnings, each pass that names something lists the file again, and the passes go
      // on.
      ListSuspect(path, file, sample);
    }
  }
}

void RealTimeChecks::RtpFileCheck(std::string& path) {
  // A scanner of its own: its bytes stay through the check's yields.
  ContentScanner scanner(ContentScanData{0});
  // The read's result is not kept; FileCheck works on the scanner's content.
  ReadForChecks(scanner, path);
  FileCheck(path, scanner.content(), kRtpFileCheck);
}

void RealTimeChecks::RtpFileCheckSilent(std::string path, bool system_area) {
  // The flag stays set after the check, until the next silent check sets it again; ShowPosition
  // reads it.
  shield_.system_area = system_area;
  // A scanner of its own: its bytes stay through the check's yields.
  ContentScanner scanner(ContentScanData{0});
  ReadForChecks(scanner, path);
  // `path` is a copy here, so FileCheck clearing it stops only this check, not the caller's
  // string.
  FileCheck(path, scanner.content(), kRtpFileCheckSilent);
}

void RealTimeChecks::RtpWordCheckFile(std::string path, const FileContent& file) {
  // A trailing backslash is dropped; "C:\x\" becomes "C:\x", and an empty result ends the check.
  if (!path.empty() && path.back() == '\\') path.pop_back();
  if (path.empty()) return;
  // The bytes first: a file without the word is not looked up on disk.
  if (!file.readable || file.size > 5120) return;
  if (!WordCheckFinds(HeuristicSampleOf(file, host_.CheckContext().label.level), kSearchWord)) {
    return;
  }
  win::FileFinder find(path);
  win::FoundFile found;
  if (!find.Next(found) || found.IsFolder() || found.size > 5120) return;
  // The name is the found entry's, joined to the path's folder, and it must be a file of at most
  // 5120 bytes outside the program's folder.
  const std::string on_disk = FolderPart(path) + found.name;
  if (!IsForeign(on_disk, host_.ProgramFolder())) return;
  WordCheckRtp(on_disk, file);
}

void RealTimeChecks::WordCheckRtp(const std::string& path, const FileContent& file) {
  const scan::CheckContext context = host_.CheckContext();
  std::string sample = HeuristicSampleOf(file, context.label.level);
  // The label is made from the sample's first kChunkSize characters. A file already listed as an
  // RTP suspect gets no second row.
  if (IsBlankSample(sample) || !WordCheckFinds(sample, kSearchWord)) return;
  scan::FileThreatReport& report = host_.FileReports();
  // One row per file.
  if (report.SuspectListed(SuspectReportKind::kRtp, path)) return;
  std::string text = sample.substr(0, kChunkSize);
  const std::string label = HeuristicLabel(file, text, context.label);
  win::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
  // A program is listed for the user to judge, its processes left alone:
  // so many programs name the file-copying call, and the word walk meets
  // every program of a folder shown in Explorer.
  if (!ChunkStartsAsProgram(sample)) EndProcessesByTitle(path);
  if (report.SuspectListed(SuspectReportKind::kRtp, path)) return;
  const SuspectRowTexts row =
      WordCheckRow(WordCheckReport::kRealTime, path, FileLength(path).value_or(0), label);
  // The row's own scan status is used when it has one, otherwise kRtpWarningStatus.
  report.AddFileThreat(row.row, row.scan_status.value_or(std::string(kRtpWarningStatus)));
  report.DetectionBeep();
}

void RealTimeChecks::RtpWordCheckOfWalk(const std::string& path, const FileContent& file) {
  // warmess "0" lists the file; any other value warns about it.
  if (Settings().warmess != "0") {
    WordCheckWarn(path, file);
  } else {
    WordCheckRtp(path, file);
  }
}

void RealTimeChecks::WordCheckWarn(const std::string& path, const FileContent& file) {
  const scan::CheckContext context = host_.CheckContext();
  std::string sample = HeuristicSampleOf(file, context.label.level);
  if (IsBlankSample(sample) || !WordCheckFinds(sample, kSearchWord)) return;
  // Files in the program's own folder are skipped before anything is changed.
  if (!IsForeign(path, host_.ProgramFolder())) return;
  std::string text = sample.substr(0, kChunkSize);
  const std::string label = HeuristicLabel(file, text, context.label);
  // A program is not shown, so its processes are left alone (so many
  // programs name the file-copying call).
  const bool program = ChunkStartsAsProgram(sample);
  if (!program) {
    win::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
    host_.YieldOnce();
    EndProcessesByTitle(path);
  }
  const SuspectWarningTexts texts = WordCheckWarning(path, label);
  host_.YieldOnce();
  // The halt flag is raised even when no warning follows, whether because the file is a program or
  // because it was already warned about. The last threat here is the threat text, not the detail
  // line.
  shield_.rtp_halt = true;
  if (program || !FirstWarningOfFile(path)) return;
  shield_.last_threat = texts.threat;
  warnings_.ShowFileWarning(texts);
}

void RealTimeChecks::ReportSignatureFind(std::string& path, const std::string& threat) {
  // An empty path or an empty threat does nothing. Both branches record the threat as the last
  // one.
  if (path.empty() || threat.empty()) return;
  shield_.last_threat = threat;
  if (Settings().warmess != "0") {
    // One warning per file. The path is cleared after the warning, which ends the caller's check
    // of that file.
    if (!FirstWarningOfFile(path)) return;
    SuspectWarningTexts texts;
    texts.headline = "Virus found!";
    texts.detail = "Variant";
    texts.threat = threat;
    texts.location = path;
    host_.YieldOnce();
    shield_.rtp_halt = true;
    warnings_.ShowFileWarning(texts);
    path.clear();
    return;
  }
  scan::FileThreatReport& report = host_.FileReports();
  // Without warnings, a file already listed is skipped. Otherwise it gets a "Variant" row with its
  // size in KB and "Detected Virus " before the threat's name, and a beep.
  if (report.SuspectListed(SuspectReportKind::kRtp, path)) return;
  FileThreatRow row;
  row.path = path;
  row.size_text = FileSizeKbText(FileLength(path).value_or(0));
  row.scanning_type = "Variant";
  row.threat_type = "Detected Virus " + threat;
  row.file_name = path;
  report.AddFileThreat(row, std::string(kRtpWarningStatus));
  report.DetectionBeep();
}

}  // namespace karvo
