/*
 * Cleans a shortcut worm off a removable drive's root in three phases run by `Cleanup`. It first
 * judges shortcuts and autorun.inf to collect pieces, deduplicated case-insensitively. It then
 * quarantines each piece with a row. Only once something was taken does it write the blocker where
 * no autorun.inf remains and restore the attributes of hidden items. `opened_by_` maps each judged
 * piece to what it opens, and `opened_` collects the entries of pieces actually taken, which feeds
 * the restore phase.
 */
#include "scan/worm_cleanup.h"

#include <algorithm>
#include <utility>

#include "core/byte_reader.h"
#include "core/file_system.h"
#include "core/path_text.h"
#include "detect/own_files.h"
#include "detect/shell_link.h"
#include "remedy/hidden_items.h"
#include "scan/folder_listing.h"
#include "scan/walker_rules.h"

namespace karvo::scan {
namespace {

// A file to quarantine and the threat name its log entry and row carry.
struct Piece {
  std::string path;
  std::string threat;
};

struct RootEntry {
  std::string name;
  bool folder = false;
  uint64_t size = 0;
};

// Case-insensitive membership.
bool Listed(const std::vector<std::string>& paths, std::string_view path) {
  return std::any_of(paths.begin(), paths.end(),
                     [&](const std::string& p) { return EqualsUpper(p, path); });
}

void AddOnce(std::vector<std::string>& paths, const std::string& path) {
  if (!Listed(paths, path)) paths.push_back(path);
}

// The root's files and folders, in listing order (at most the drive-root
// walker's cap).
std::vector<RootEntry> ListRoot(const std::string& root) {
  std::vector<RootEntry> entries;
  FolderListing listing;
  if (!listing.Open(root)) return entries;
  ListedEntry entry;
  // The cap is checked before `Next`, so listing stops at `kDriveRootFileCap` entries.
  while (entries.size() < static_cast<size_t>(kDriveRootFileCap) && listing.Next(entry)) {
    // Entries that are neither file nor folder are skipped.
    if (entry.kind != EntryKind::kFile && entry.kind != EntryKind::kFolder) continue;
    entries.push_back({entry.name, entry.kind == EntryKind::kFolder, entry.size});
  }
  return entries;
}

// The kind of file a piece's row names.
std::string PieceType(std::string_view path) {
  // Checked in order, so a name falling through every test is reported as an executable.
  if (UpperEndsWith(path, ".LNK")) return "Shortcut";
  if (UpperEndsWith(path, ".INF")) return "Autorun File";
  for (std::string_view script : {".VBS", ".VBE", ".JS", ".JSE", ".WSF", ".WSH", ".BAT", ".CMD",
                                  ".HTA"}) {
    if (UpperEndsWith(path, script)) return "Script File";
  }
  return kExecutableFileType;
}

// Returns at most `kMaxAutorunText` bytes, or an empty text when the file cannot be opened or
// read.
std::string AutorunText(const std::string& path) {
  FileByteReader input(path);
  if (!input.IsOpen()) return std::string();
  std::string text(static_cast<size_t>(std::min<uint64_t>(input.Size(), kMaxAutorunText)), '\0');
  if (!input.ReadAt(0, text.data(), text.size())) return std::string();
  return text;
}

// Meant for one `Run`. `root_` and `program_folder_` are references, so the strings passed in must
// outlive the object.
class Cleanup {
 public:
  Cleanup(WormCleanupPort& port, const std::string& root, const std::string& program_folder)
      : port_(port), root_(root), program_folder_(program_folder) {}

  // Every shortcut of the root and its autorun.inf judged, or the one
  // shortcut or autorun.inf `only`.
  WormCleanupResult Run(const std::function<void()>& yield, const std::string& only = {}) {
    if (only.empty()) {
      for (const RootEntry& entry : ListRoot(root_)) {
        // Folders and shortcuts over `kMaxShellLinkSize` are not judged.
        if (!entry.folder && UpperEndsWith(entry.name, ".LNK") && entry.size <= kMaxShellLinkSize)
          JudgeLink(root_ + entry.name);
      }
      JudgeAutorun();
    } else if (UpperEndsWith(only, ".LNK")) {
      // An unreadable length defaults to one over the limit, so that shortcut is skipped.
      if (FileLength(only).value_or(kMaxShellLinkSize + 1) <= kMaxShellLinkSize) JudgeLink(only);
    } else if (EqualsUpper(only, root_ + "autorun.inf")) {
      JudgeAutorun();
    }
    if (pieces_.empty()) return result_;
    for (const Piece& piece : pieces_) {
      if (yield) yield();
      // Taken meanwhile (the shield and the sweep may both look at a new
      // stick; each yields to the other): that one reports it.
      if (!FileExists(piece.path)) continue;
      // `taken` is true only when the file is stored and gone from its place.
      const bool taken = port_.Quarantine(piece.path, piece.threat);
      (taken ? result_.taken : result_.left).push_back(piece.path);
      port_.ReportWormRow({piece.threat, piece.path, PieceType(piece.path)},
                          taken ? kPieceQuarantinedText : kPieceNotQuarantinedText);
      // Only the entries of taken pieces are queued for restoring.
      if (taken) {
        for (const std::string& item : OpenedBy(piece.path)) AddOnce(opened_, item);
      }
    }
    // With nothing taken, no blocker is written and nothing is given back.
    if (result_.taken.empty()) return result_;
    // The blocker never goes over a file that could not be quarantined.
    if (!FileExists(root_ + "autorun.inf")) port_.WriteAutorunBlocker(root_);
    GiveBack();
    return result_;
  }

 private:
  // Missing files, the program's own files and the blocker never become pieces. The first threat
  // given for a path wins, and since shortcuts are judged before autorun.inf, a file both start
  // keeps the shortcut's threat.
  void AddPiece(const std::string& path, const char* threat) {
    if (!FileExists(path) || !IsForeign(path, program_folder_) || port_.IsAutorunBlocker(path))
      return;
    for (const Piece& piece : pieces_) {
      if (EqualsUpper(piece.path, path)) return;
    }
    pieces_.push_back({path, threat});
  }

  void JudgeLink(const std::string& path) {
    FileByteReader input(path);
    if (!input.IsOpen()) return;
    const ShellLinkRead read = ReadShellLink(input);
    if (!read.readable) return;
    WormShortcutVerdict verdict = JudgeShortcut(read.link, root_, root_, DriveKind::kRemovable);
    if (!verdict.worm) return;
    AddPiece(path, kWormShortcutThreat);
    for (const std::string& started : verdict.items.started) AddPiece(started, kWormStartedThreat);
    // Recorded even if `AddPiece` rejected the shortcut, but only pieces actually taken are looked
    // up later.
    opened_by_.push_back({path, std::move(verdict.items.opened)});
  }

  void JudgeAutorun() {
    const std::string autorun = root_ + "autorun.inf";
    // A blocker already in place is not judged.
    if (!FileExists(autorun) || port_.IsAutorunBlocker(autorun)) return;
    CommandItems names = AutorunNames(AutorunText(autorun), root_);
    // An autorun.inf that starts nothing the drive holds is no worm piece:
    // the drive-root rule and the shield's autorun removal take it as any
    // dropper's.
    if (std::none_of(names.started.begin(), names.started.end(),
                     [](const std::string& path) { return FileExists(path); }))
      return;
    AddPiece(autorun, kWormAutorunThreat);
    for (const std::string& started : names.started) AddPiece(started, kAutorunNamedThreat);
    opened_by_.push_back({autorun, std::move(names.opened)});
  }

  // Returns the first record matching case-insensitively, or nothing for a piece that opened
  // nothing.
  std::vector<std::string> OpenedBy(const std::string& piece) const {
    for (const auto& [path, opened] : opened_by_) {
      if (EqualsUpper(path, piece)) return opened;
    }
    return {};
  }

  void GiveBack() {
    GiveBackInput input;
    input.drive = DriveKind::kRemovable;
    input.worm_pieces_taken = true;
    input.program_folder = program_folder_;
    for (const Piece& piece : pieces_) input.pieces.push_back(piece.path);
    // The root as it is now, then what the taken pieces opened elsewhere.
    for (const RootEntry& entry : ListRoot(root_)) {
      const std::string path = root_ + entry.name;
      const std::optional<uint32_t> attributes = port_.ItemAttributes(path);
      // Root items are passed with `true` and flagged when a taken piece opened them; items that
      // report no attributes are left out.
      if (attributes) input.items.push_back({path, *attributes, true, Listed(opened_, path)});
    }
    for (const std::string& path : opened_) {
      const std::optional<uint32_t> attributes = port_.ItemAttributes(path);
      // Entries opened elsewhere are passed with `false` and always flagged as opened.
      if (attributes) input.items.push_back({path, *attributes, false, true});
    }
    // Each item is attempted, logged and reported, whether or not the change succeeds.
    for (const karvo::GiveBack& item : ItemsToGiveBack(input)) {
      const bool done = port_.SetItemAttributes(item.path, item.attributes_after);
      (done ? result_.given_back : result_.not_given_back).push_back(item.path);
      port_.LogActivity(GiveBackLogLine(item, done));
      port_.ReportWormRow({kHiddenByWormThreat, item.path, item.folder ? "Folder" : "File", true},
                          done ? kRestoredText : kRestoreFailedText);
    }
  }

  WormCleanupPort& port_;
  const std::string& root_;
  const std::string& program_folder_;
  std::vector<Piece> pieces_;
  std::vector<std::pair<std::string, std::vector<std::string>>> opened_by_;
  std::vector<std::string> opened_;  // by the pieces taken
  WormCleanupResult result_;
};

}  // namespace

WormCleanupResult CleanWormFromRoot(WormCleanupPort& port, const std::string& root, DriveKind drive,
                                    const std::string& program_folder,
                                    const std::function<void()>& yield) {
  // Any other drive kind or an empty root returns an empty result without touching anything.
  if (drive != DriveKind::kRemovable || root.empty()) return {};
  return Cleanup(port, root, program_folder).Run(yield);
}

WormCleanupResult CleanWormPiece(WormCleanupPort& port, const std::string& root,
                                 const std::string& path, DriveKind drive,
                                 const std::string& program_folder,
                                 const std::function<void()>& yield) {
  // An empty `path` would switch `Run` to the full-root mode, so it is refused here.
  if (drive != DriveKind::kRemovable || root.empty() || path.empty()) return {};
  return Cleanup(port, root, program_folder).Run(yield, path);
}

}  // namespace karvo::scan
