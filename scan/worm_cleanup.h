// After a shortcut worm, on a removable drive's root (portable; the acts go
// through a port the program binds to the quarantine store, the file
// system, the activity log and the "Threat List"):
//
//  1. The worm's pieces are found: each shortcut of the root the worm's
//     rule names (detect/worm_shortcut.h), what it starts on the drive, a
//     foreign autorun.inf that starts a file the drive holds and what it
//     starts there. Shortcuts that cannot be read and other autorun.inf
//     files are left to the drive-root rule and the shield's autorun
//     removal.
//  2. Each piece goes to the quarantine ("Worm Shortcut", "Started by Worm
//     Shortcut", "Worm autorun.inf", "Named by worm autorun.inf"), with a
//     row naming it; where no autorun.inf is left the blocker is written.
//  3. Once a piece was taken, what the worm hid is given back
//     (remedy/hidden_items.h): the root's hidden+system items and what the
//     taken shortcuts (and autorun.inf) opened get hidden and system
//     cleared, each with a line in the activity log and a row ("Hidden by
//     worm", "Restored"). Nothing is moved, renamed or deleted by this step.
//
// On any other drive, or a root with no worm piece, nothing is done. The
// program's own files and the blocker are never pieces.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "detect/worm_shortcut.h"
#include "scan/registry_report.h"

namespace karvo::scan {

class WormCleanupPort {
 public:
  virtual ~WormCleanupPort() = default;
  // The common quarantine step (remedy/quarantine_store.h); true only when
  // the file is stored and gone from its place. `threat` goes into the
  // activity log.
  virtual bool Quarantine(const std::string& path, const std::string& threat) = 0;
  // The autorun blocker: the program folder's "KARVO_AV.exe.exe" copied to
  // the root as "autorun.inf", read-only. IsAutorunBlocker tells a blocker
  // already in place (its bytes are the program's copy) from a foreign file.
  virtual bool IsAutorunBlocker(const std::string& path) = 0;
  virtual void WriteAutorunBlocker(const std::string& root) = 0;
  // An item's attributes, with the values Windows gives them; nothing when
  // it is not there.
  virtual std::optional<uint32_t> ItemAttributes(const std::string& path) = 0;
  // True when the item has these attributes now.
  virtual bool SetItemAttributes(const std::string& path, uint32_t attributes) = 0;
  // One line in the activity log.
  virtual void LogActivity(const std::string& text) = 0;
  // A row of the "Threat List" with its "Information" cell.
  virtual void ReportWormRow(const ThreatRecord& record, const std::string& information) = 0;
};

// The "Information" of a piece's row.
inline constexpr char kPieceQuarantinedText[] = "Quarantined";
inline constexpr char kPieceNotQuarantinedText[] = "Quarantine failed";
// Autorun text is read up to this many bytes.
inline constexpr uint64_t kMaxAutorunText = 64 * 1024;

struct WormCleanupResult {
  std::vector<std::string> taken;           // pieces now in the quarantine
  std::vector<std::string> left;            // pieces that could not be taken
  std::vector<std::string> given_back;      // items shown again
  std::vector<std::string> not_given_back;  // items whose attributes stayed
};

// `root` is the drive's root with its separator ("E:\"); `program_folder`
// the program's folder (its files are never touched); `yield` runs before
// each piece is taken.
WormCleanupResult CleanWormFromRoot(WormCleanupPort& port, const std::string& root, DriveKind drive,
                                    const std::string& program_folder,
                                    const std::function<void()>& yield = {});

// The same for one shortcut of the root, or its autorun.inf, met after the
// step ran (written while a walk was under way): when it is a worm's piece,
// it and what it starts are taken and what the worm hid is given back. The
// result's `taken` and `left` are empty when it is no worm's piece.
WormCleanupResult CleanWormPiece(WormCleanupPort& port, const std::string& root,
                                 const std::string& path, DriveKind drive,
                                 const std::string& program_folder,
                                 const std::function<void()>& yield = {});

}  // namespace karvo::scan
