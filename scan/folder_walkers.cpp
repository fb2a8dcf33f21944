/*
 * Runs the scan's folder passes, each a visitor lambda given to Walk, over the window counters,
 * scan flags, report, checks and verdict cache fixed at construction. Each pass holds a
 * FileVerdictCache session while it walks and gives Walk the cache's folder identities. The
 * signature pass stops a folder's listing by comparing the files it has examined with the window's
 * counted items, which the counting pass's sub-folders and its callers' totals build up. On a
 * removable drive's root the signature and drive-root passes run the worm step first, keep its
 * pieces in worm_pieces_, and then apply the small-program rule by quarantine or a suspect row.
 * The checksum and system passes send files through CheckFileVariant.
 */
#include "scan/folder_walkers.h"

#include <utility>

#include "core/file_system.h"
#include "core/path_text.h"
#include "detect/own_files.h"
#include "scan/folder_enumerator.h"
#include "scan/walker_rules.h"
#include "scan/worm_cleanup.h"

namespace karvo::scan {
namespace {

// The folder part of an entry's path, with its separator ("D:\x\").
std::string FolderOf(const FolderEntry& entry) { return entry.path.substr(0, entry.name_offset); }

}  // namespace

FolderWalkers::FolderWalkers(ScanWindow& window, ScanFlags& flags, FileThreatReport& report,
                             WalkerChecks& checks, HeuristicScans& heuristics,
                             FileVerdictCache& verdicts, ProgramFolderSource program_folder)
    : window_(window),
      flags_(flags),
      report_(report),
      checks_(checks),
      heuristics_(heuristics),
      verdicts_(verdicts),
      program_folder_(std::move(program_folder)) {}

ReadControl FolderWalkers::ScanControl() {
  // The yield lets the window handle its events between reads, and the stop test ends a read once
  // scan_stopped is set.
  return ReadControl{[this] { window_.YieldOnce(); }, [this] { return flags_.scan_stopped; }};
}

void FolderWalkers::SignatureTests(const FolderEntry& entry, const std::string& folder,
                                   const std::string& name, const ReadControl& control) {
  const bool patterns = NeedsBytePatternTest(name);
  const bool crc_list = NeedsCrcListTest(entry.size);
  // The file is read only when at least one test applies, and both tests then share that one set
  // of verdicts.
  if (!patterns && !crc_list) return;
  const std::shared_ptr<const FileVerdicts> verdicts =
      verdicts_.Get(entry.path, StampOf(entry), control);
  if (!verdicts) return;  // unreadable, or the read was stopped
  if (patterns) checks_.CheckBytePatterns(folder, name, *verdicts);
  if (crc_list) checks_.CheckCrcList(folder, name, *verdicts);
}

// ---- signature pass ----

int64_t FolderWalkers::MENGANALISA(const std::string& Kerja, const std::string& LokasiDir) {
  // Checked before the worm step, so a stopped scan changes nothing on a drive.
  if (flags_.scan_stopped) return 0;
  const bool scan = Kerja == kWorkScan;
  // Files in the root of a removable drive get the drive-root rule.
  const std::string start = WithTrailingSeparator(LokasiDir);
  const bool external_root = scan && checks_.IsExternalDriveRoot(start);
  // The step runs before the walk, so TakeLateWormPiece can match the files the walk meets against
  // worm_pieces_.
  if (external_root) TakeWormPieces(start);
  const FileVerdictCache::Session session(verdicts_);
  const ReadControl control = ScanControl();
  EntryFunctionVisitor visitor([&](const FolderEntry& entry) {
    if (entry.is_root || entry.is_folder) return Visit::kContinue;
    window_.ShowProgress();
    if (scan) {
      window_.ShowCurrentFile(entry.path);
      const std::string folder = FolderOf(entry);
      const std::string name(entry.name());
      window_.CountExaminedFile();
      SignatureTests(entry, folder, name, control);
      window_.StepProgress();
      // start and FolderOf both end in a separator, so only files listed directly in the root,
      // such as "E:\a.exe", match; "E:\sub\a.exe" takes the signature-walk rule instead.
      if (external_root && folder == start) {
        if (MatchesSmallFileRule(name, entry.size, SmallFileRule::kDriveRoot)) {
          TakeFromDriveRoot(start, entry.path, name, entry.size);
        }
      } else if (MatchesSmallFileRule(name, entry.size, SmallFileRule::kSignatureWalk)) {
        ListSmallFile(entry.path, entry.size);
      }
    }
    // The stop mark: more files than the counting passes found, twice over.
    if (window_.ExaminedFiles() > 2 * window_.CountedItems() + 1) return Visit::kLeaveFolder;
    return Visit::kContinue;
  });
  WalkOptions options;
  options.recurse = window_.SubFolders();
  // Sub-folders are walked after the folder's own files have been listed.
  options.descent = Descent::kAfterListing;
  options.yield = [this] { window_.YieldOnce(); };
  options.identities = verdicts_.folders();
  options.stop = [this] { return flags_.scan_stopped; };
  Walk(LokasiDir, options, visitor);
  return 0;
}

void FolderWalkers::ListSmallFile(const std::string& path, uint64_t length) {
  // Files outside the foreign test, the program's own among them, never get a row.
  if (!IsForeign(path, program_folder_())) return;
  // Windows' and installed programs' small programs, and the program's own
  // blocker wherever it lies, are no suspects.
  if (!checks_.MaySuspectSmallProgram(path) || checks_.IsAutorunBlocker(path)) return;
  // A test or the heuristic pass named it already: that row stands.
  if (report_.SuspectListed(SuspectReportKind::kList, path)) return;
  // The detection beep sounds only when a row is actually added.
  report_.AddFileThreat(SmallFileSuspectRow(path, length), std::string());
  report_.DetectionBeep();
}

void FolderWalkers::TakeFromDriveRoot(const std::string& root, const std::string& path,
                                      std::string_view name, uint64_t length) {
  if (!IsForeign(path, program_folder_())) return;
  // A test named it: its row stands, and the user acts on it.
  if (report_.SuspectListed(SuspectReportKind::kList, path)) return;
  // A worm piece is left to the step, which has already quarantined it or listed it.
  if (TakeLateWormPiece(root, path, name)) return;
  // The rule lists the file only when it cannot be quarantined.
  if (!QuarantineSmallFile(root, path, name)) ListSmallFile(path, length);
}

// ---- counting pass ----

int64_t FolderWalkers::MENGANALISA_HITUNG(const std::string& Kerja, const std::string& LokasiDir) {
  (void)Kerja;  // always "Hitung"
  if (flags_.scan_stopped) return 0;
  const FileVerdictCache::Session session(verdicts_);
  const bool sub_folders = window_.SubFolders();
  int64_t files = 0;
  std::string last_path;
  EntryFunctionVisitor visitor([&](const FolderEntry& entry) {
    if (entry.is_root) {
      window_.ShowCurrentFile(entry.path);
      return Visit::kContinue;
    }
    if (entry.is_folder) {
      // Sub-folders are added to the window's count here, while files only go into the return
      // value, which the caller must add itself.
      if (sub_folders) window_.AddCountedItems(1);
      return Visit::kContinue;
    }
    window_.ShowProgress();
    ++files;
    // The same path twice in a row: the listing repeats itself.
    if (entry.path == last_path) return Visit::kLeaveFolder;
    last_path = entry.path;
    window_.ShowCurrentFile(entry.path);
    return Visit::kContinue;
  });
  WalkOptions options;
  options.recurse = sub_folders;
  options.descent = Descent::kAfterListing;
  options.yield = [this] { window_.YieldOnce(); };
  options.identities = verdicts_.folders();
  options.stop = [this] { return flags_.scan_stopped; };
  Walk(LokasiDir, options, visitor);
  return files;
}

// ---- drive-root walker ----

int64_t FolderWalkers::MENGANALISA_AUTO(const std::string& Kerja, const std::string& LokasiDir) {
  const bool scan = Kerja == kWorkScan;
  const std::string root = WithTrailingSeparator(LokasiDir);
  const bool drive_root = scan && checks_.IsExternalDriveRoot(root);
  if (drive_root) TakeWormPieces(root);
  const FileVerdictCache::Session session(verdicts_);
  // The sweep runs it while no scan runs: its reads are never stopped.
  const ReadControl control{[this] { window_.YieldOnce(); }, {}};
  int64_t files = 0;
  std::string first_name;
  EntryFunctionVisitor visitor([&](const FolderEntry& entry) {
    if (entry.is_root || entry.is_folder) return Visit::kContinue;
    const std::string name(entry.name());
    // The listing came round to its first name again.
    if (first_name.empty()) {
      first_name = name;
    } else if (name == first_name) {
      // kStop ends the whole walk, not just the folder; with recurse false there is only the one
      // listing.
      return Visit::kStop;
    }
    window_.ShowProgress();
    if (scan) {
      window_.ShowCurrentFile(entry.path);
      bool list_as_suspect = false;
      if (drive_root) {
        // The process sweep runs again before each file of a drive root, ahead of the rule.
        checks_.SweepProcesses();
        if (MatchesSmallFileRule(name, entry.size, SmallFileRule::kDriveRoot) &&
            IsForeign(entry.path, program_folder_()) &&
            !TakeLateWormPiece(root, entry.path, name)) {
          // The suspect row waits until after the signature tests, so a row that a test adds wins
          // through SuspectListed.
          list_as_suspect = !QuarantineSmallFile(root, entry.path, name);
        }
      }
      window_.CountExaminedFile();
      SignatureTests(entry, root, name, control);
      window_.StepProgress();
      if (list_as_suspect) ListSmallFile(entry.path, entry.size);
    }
    // The file that crosses the cap is counted, so the result is one more than kDriveRootFileCap.
    if (++files > kDriveRootFileCap) return Visit::kStop;
    return Visit::kContinue;
  });
  WalkOptions options;
  options.recurse = false;
  options.yield = [this] { window_.YieldOnce(); };
  options.identities = verdicts_.folders();
  // root, not LokasiDir, is walked, so every entry's folder part matches the root used by the
  // rule.
  Walk(root, options, visitor);
  return files;
}

void FolderWalkers::TakeWormPieces(const std::string& root) {
  // Cleared for each root, so pieces from an earlier drive match nothing on this one.
  worm_pieces_.clear();
  NoteWormPieces(CleanWormFromRoot(checks_, root, DriveKind::kRemovable, program_folder_(),
                                   [this] { window_.YieldOnce(); }));
}

bool FolderWalkers::TakeLateWormPiece(const std::string& root, const std::string& path,
                                      std::string_view name) {
  // A piece the step took or could not take is not tried again.
  if (IsWormPiece(path)) return true;
  // Only a ".LNK" file, or an "AUTORUN.INF" that is not the blocker, goes to the piece cleanup;
  // any other file returns false.
  if (!UpperEndsWith(name, ".LNK") &&
      (!EqualsUpper(name, "AUTORUN.INF") || checks_.IsAutorunBlocker(path)))
    return false;
  NoteWormPieces(CleanWormPiece(checks_, root, path, DriveKind::kRemovable, program_folder_(),
                                [this] { window_.YieldOnce(); }));
  // True only when the cleanup took or left this very path.
  return IsWormPiece(path);
}

void FolderWalkers::NoteWormPieces(const WormCleanupResult& result) {
  for (const std::string& path : result.taken) {
    window_.CountQuarantined();
    worm_pieces_.push_back(path);
  }
  // What could not be quarantined is listed as a suspect, as the drive-root
  // rule lists its files.
  for (const std::string& path : result.left) {
    // The length is read from disk here, with 0 when it cannot be read.
    ListSmallFile(path, FileLength(path).value_or(0));
    worm_pieces_.push_back(path);
  }
}

bool FolderWalkers::IsWormPiece(const std::string& path) const {
  for (const std::string& piece : worm_pieces_) {
    if (EqualsUpper(piece, path)) return true;
  }
  return false;
}

bool FolderWalkers::QuarantineSmallFile(const std::string& root, const std::string& path,
                                        std::string_view name) {
  // root ends in a separator, so "E:\" gives "E:\autorun.inf".
  const std::string autorun = root + "autorun.inf";
  bool gone;
  if (EqualsUpper(name, "AUTORUN.INF")) {
    // The blocker itself counts as handled, so it is neither moved nor listed.
    if (checks_.IsAutorunBlocker(path)) return true;
    gone = QuarantineOne(path);
  } else {
    // A foreign autorun.inf is quarantined first, so the blocker can take its place below.
    if (FileExists(autorun) && !checks_.IsAutorunBlocker(autorun)) QuarantineOne(autorun);
    gone = QuarantineOne(path);
  }
  // The blocker never goes over a file that could not be quarantined.
  if (!FileExists(autorun)) checks_.WriteAutorunBlocker(root);
  return gone;
}

bool FolderWalkers::QuarantineOne(const std::string& path) {
  if (!checks_.Quarantine(path, kSmallFileThreat)) return false;
  window_.CountQuarantined();
  return true;
}

// ---- checksum-variant pass ----

void FolderWalkers::ChecksumVariantWalk(const std::string& folder, bool descend) {
  // Set once before the walk, so every file of this pass runs under the file kind.
  flags_.scan_kind = kScanKindFile;
  const FileVerdictCache::Session session(verdicts_);
  EntryFunctionVisitor visitor([&](const FolderEntry& entry) {
    if (entry.is_root || entry.is_folder) return Visit::kContinue;
    CheckFileVariant(entry.path, StampOf(entry));
    return Visit::kContinue;
  });
  WalkOptions options;
  options.recurse = descend;
  // Files below kChecksumMinSize are left out by Walk before the visitor sees them.
  options.min_file_size = kChecksumMinSize;
  options.descent = Descent::kAfterListing;
  options.yield = [this] { window_.YieldOnce(); };
  options.identities = verdicts_.folders();
  options.stop = [this] { return flags_.scan_stopped || flags_.area_scan_finished; };
  Walk(folder, options, visitor);
}

void FolderWalkers::CheckFileVariant(const std::string& path) {
  CheckFileVariant(path, std::optional<FileStamp>());
}

void FolderWalkers::CheckFileVariant(const std::string& path, const FileStamp& stamp) {
  CheckFileVariant(path, std::optional<FileStamp>(stamp));
}

void FolderWalkers::CheckFileVariant(const std::string& path,
                                     const std::optional<FileStamp>& stamp) {
  // Yielding before the flag test lets a stop pressed meanwhile take effect at once.
  window_.YieldOnce();
  if (flags_.area_scan_finished || flags_.scan_stopped) return;
  // The sampled checksums whatever the file's size (a single file of the
  // command line may be short).
  const ReadControl control{[this] { window_.YieldOnce(); },
                            [this] { return flags_.scan_stopped || flags_.area_scan_finished; }};
  VerdictNeeds needs;
  needs.engines = kEngineChecksum;
  const std::shared_ptr<const FileVerdicts> verdicts =
      stamp ? verdicts_.Get(path, *stamp, control, needs) : verdicts_.Get(path, control, needs);
  // Checked again because the read may have ended early on a stop, leaving verdicts empty.
  if (flags_.area_scan_finished || flags_.scan_stopped) return;
  const std::string name = verdicts ? checks_.DetectByChecksum(path, *verdicts) : std::string();
  // The beep sounds only when AddThreatRecord reports a new row.
  if (!name.empty() && window_.AddThreatRecord(VariantCheckRecord(name, path))) {
    report_.DetectionBeep();
  }
  // The file is counted even when the read failed or no name was found.
  window_.CountVariantFile();
  window_.ShowCurrentFile(path);
  window_.ShowProgress();
  window_.StepProgress();
}

void FolderWalkers::SystemFolderWalk(const std::string& folder, bool descend) {
  // The counting pass runs first, so the window has a total before any file is checked.
  window_.AddCountedItems(MENGANALISA_HITUNG(kWorkCount, folder));
  const FileVerdictCache::Session session(verdicts_);
  EntryFunctionVisitor visitor([&](const FolderEntry& entry) {
    if (entry.is_root || entry.is_folder) return Visit::kContinue;
    flags_.scan_kind = kScanKindFile;
    CheckFileVariant(entry.path, StampOf(entry));
    // Both checks get the listing's stamp, so the cache can reuse one read for both.
    heuristics_.ContentCheckForLevel(entry.path, StampOf(entry));
    return Visit::kContinue;
  });
  WalkOptions options;
  options.recurse = descend;
  options.min_file_size = kChecksumMinSize;
  // Unlike the other passes, a sub-folder is walked where the listing meets it, before the rest of
  // the folder's files.
  options.descent = Descent::kAtOnce;
  options.yield = [this] { window_.YieldOnce(); };
  options.identities = verdicts_.folders();
  options.stop = [this] { return flags_.scan_stopped || flags_.area_scan_finished; };
  Walk(folder, options, visitor);
}

}  // namespace karvo::scan
