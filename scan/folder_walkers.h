// The folder walkers of the on-demand scan, on the one enumerator of
// scan/folder_enumerator.h (the file system's listing order, a yield and a
// stop test per entry):
//   MENGANALISA        the signature pass: each file to the byte-pattern and
//                      checksum-list tests (MENCARI_VIRUS)
//   MENGANALISA_HITUNG the counting pass: files and sub-folders
//   MENGANALISA_AUTO   the drive-root walker of the sweep's external drives
//   ChecksumVariantWalk / CheckFileVariant
//                      the area scan's sampled-checksum pass (ModScan)
//   SystemFolderWalk   the system area's walker (ModScan)
// Every walker shows the file it examines, counts it and moves the progress
// bar; a file's tests take the verdicts of its one read in the scan
// (scan/file_verdicts.h: each walk keeps them while it runs, the scan
// driver for the whole scan); the repeat guards (the signature walker's stop mark, the counting
// walker's repeated path, the drive-root walker's repeated first name and
// its 100000-file cap) end listings that never end.
//
// Small programs: the signature walker and the drive-root walker take an
// "AUTORUN.INF" longer than 0 bytes and every ".EXE" or ".PIF" (and, on a
// drive root, ".LNK") of 1 to 150000 bytes for a dropped worm copy
// (MatchesSmallFileRule). No test names such a file, so none is erased:
//  - the signature walker lists it as a suspect ("exploit File",
//    "Suspected file", green) after the tests have run, unless it is listed
//    already; the user's actions apply to the row. In the root of a
//    removable drive it treats it as the drive-root walker does (below),
//    after the tests, when none of them named it;
//  - the drive-root walker, on the root of a removable drive, moves
//    it to the quarantine (reversible), together with a foreign
//    "autorun.inf" of the root, and then writes the autorun blocker where
//    no "autorun.inf" is left; what cannot be quarantined is listed as a
//    suspect instead. A blocker already in place is left alone.
// Before either walks the root of a removable drive, the worm step runs
// there (scan/worm_cleanup.h): a shortcut worm's shortcuts, what they
// start on the drive and a worm's autorun.inf with what it starts go to the
// quarantine, and what the worm hid is shown again.
// The program's own files and the boot files are never listed or moved;
// a file's length is the one its listing gives.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/file_threat_report.h"
#include "scan/file_verdicts.h"
#include "scan/heuristic_scans.h"
#include "scan/scan_flags.h"
#include "scan/scan_window.h"
#include "scan/walker_checks.h"

namespace karvo::scan {

// The work word of the walkers that examine files; any other word only
// walks (and counts).
inline constexpr char kWorkScan[] = "Pindai";
inline constexpr char kWorkCount[] = "Hitung";
// The threat name the quarantine's log gives a small program taken from a
// drive root.
inline constexpr char kSmallFileThreat[] = "Suspected file";

class FolderWalkers {
 public:
  using ProgramFolderSource = std::function<std::string()>;

  FolderWalkers(ScanWindow& window, ScanFlags& flags, FileThreatReport& report,
                WalkerChecks& checks, HeuristicScans& heuristics, FileVerdictCache& verdicts,
                ProgramFolderSource program_folder);

  // The signature pass over a folder, into its sub-folders when "Sub
  // Folder" is ticked (after each folder's own files). With "Pindai" each
  // file is counted in LblJmlString, ".EXE"/".SCR" files go to
  // CEK_DENGAN_STRING, files below 750 KB to CEK_DENGAN_CRC; a folder's
  // listing ends once LblJmlString exceeds twice Label59 plus one. Small
  // programs are listed as suspects, or quarantined in the root of a removable
  // drive. Does nothing once the scan is stopped. Returns 0.
  int64_t MENGANALISA(const std::string& Kerja, const std::string& LokasiDir);
  // The number of files under the folder (sub-folders included when "Sub
  // Folder" is ticked); each sub-folder adds 1 to Label59 itself. 0 once
  // the scan is stopped.
  int64_t MENGANALISA_HITUNG(const std::string& Kerja, const std::string& LokasiDir);
  // The files of a folder's own listing (never its sub-folders), at most
  // 100000; with "Pindai" each is examined, and on the root of a removable
  // drive the process sweep runs first and the small-program rule
  // applies. The sweep calls it while no scan runs, so it does not look at
  // ScanStopped.
  int64_t MENGANALISA_AUTO(const std::string& Kerja, const std::string& LokasiDir);

  // The sampled-checksum pass over a folder (sub-folders after the
  // folder's listing, when `descend`): every file of 5121 bytes or more to
  // CheckFileVariant. Ends once the scan is stopped or the area scan is
  // over.
  void ChecksumVariantWalk(const std::string& folder, bool descend);
  // One file: its sampled-checksum name, when it has one, becomes a
  // LVDetect row (once per path; the detection beep sounds for a new row);
  // LblJmlVariant counts the file.
  void CheckFileVariant(const std::string& path);
  void CheckFileVariant(const std::string& path, const FileStamp& stamp);
  // The system area's walker: the folder's items are added to Label59, then
  // each file of 5121 bytes or more gets CheckFileVariant and the heuristic
  // content check; a sub-folder is walked where the listing meets it, when
  // `descend`.
  void SystemFolderWalk(const std::string& folder, bool descend);

 private:
  // After the tests: the suspect row of a small program nobody named.
  void ListSmallFile(const std::string& path, uint64_t length);
  // The signature pass in a removable drive's root: a small program no
  // test named goes to the quarantine (listed when it cannot).
  void TakeFromDriveRoot(const std::string& root, const std::string& path,
                         std::string_view name, uint64_t length);
  // The worm step on a removable drive's root (scan/worm_cleanup.h): the
  // shortcut worm's pieces into the quarantine, then what it hid given
  // back.
  void TakeWormPieces(const std::string& root);
  // A file of that root the walk meets: true when it is a worm's piece the
  // step took or could not take, or a shortcut or autorun.inf written after
  // the step ran that is one (the step then takes it); the drive-root rule
  // leaves such a file to the step.
  bool TakeLateWormPiece(const std::string& root, const std::string& path, std::string_view name);
  // LblJmlQua counts each piece taken; a piece left is listed as a suspect.
  void NoteWormPieces(const WormCleanupResult& result);
  bool IsWormPiece(const std::string& path) const;
  // The drive-root form of the rule; false when the file is still there.
  bool QuarantineSmallFile(const std::string& root, const std::string& path,
                           std::string_view name);
  bool QuarantineOne(const std::string& path);
  // The signature tests of a file, on the verdicts of its read.
  void SignatureTests(const FolderEntry& entry, const std::string& folder, const std::string& name,
                      const ReadControl& control);
  void CheckFileVariant(const std::string& path, const std::optional<FileStamp>& stamp);
  ReadControl ScanControl();

  ScanWindow& window_;
  ScanFlags& flags_;
  FileThreatReport& report_;
  WalkerChecks& checks_;
  HeuristicScans& heuristics_;
  FileVerdictCache& verdicts_;
  ProgramFolderSource program_folder_;
  // The worm's pieces the step took or left in the root being walked.
  std::vector<std::string> worm_pieces_;
};

}  // namespace karvo::scan
