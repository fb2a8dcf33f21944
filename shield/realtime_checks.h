// The real-time heuristic checks: the tests of the heuristics applied to a
// file the shield meets, with the reaction at once. A suspect is shown in
// the file warning (or, with "warmess" "0", listed with "RTP Warning"), its
// processes are suspended, and the usual companions of removable-drive
// malware around it are taken away: "autorun.inf" in drive roots, the
// drives' "Recycler" folders, shortcuts beside an autorun.inf in a drive
// root and "Watermark.exe" with its folder (companion_removal.h: into the
// quarantine, never erased).
//
// The embedded-pattern test is the content checks' form of it
// (FindEmbeddedHexPattern: a name counts only after a hexadecimal byte run
// the file holds), so the real-time and on-demand checks agree on it.
//
// A file's processes are suspended only when its finding is reported: a
// program or archive (its chunk starts with "MZ" or "PK") found by the
// embedded-pattern test is not reported, and the process watcher runs this
// check on every running program, so suspending regardless would freeze
// the system's own. The deny list of critical processes holds besides.
//
// Checks that end the check of their file empty `path` (a warning was
// shown); callers stop there.
//
// Every check looks at the bytes of the file's one read (detect/
// content_scanner.h): the per-file check reads the file once and hands the
// same bytes to each check; the sample, its chunks, the embedded-pattern
// search and the labels are cut from them.
#pragma once

#include <set>
#include <string>

#include "detect/file_content.h"
#include "detect/heuristic_sample.h"
#include "scan/shield_warnings.h"
#include "shield/models/folder_walk_rules.h"
#include "shield/models/shield_model.h"
#include "shield/shield_host.h"

namespace karvo {

class ContentScanner;
struct FileRead;

class RealTimeChecks {
 public:
  RealTimeChecks(ShieldHost& host, ShieldModel& shield, scan::ShieldWarnings& warnings);

  // A new file is being checked: a warning already shown for it during
  // this check is not shown again by a later test.
  void BeginFile();

  // The shortcut check: a sample starting with "L" that holds shortcut
  // exploit A or B cleans the drive roots and is a suspect.
  void RtpShortcutCheck(std::string& path, const FileContent& file) {
    ShortcutCheck(path, file, /*l_test=*/true);
  }
  // The process walk's form: the same tests whatever the sample starts with.
  void RtpShortcutCheckProcess(std::string& path, const FileContent& file) {
    ShortcutCheck(path, file, /*l_test=*/false);
  }
  // The shortcut tests with the special-file removal and the embedded
  // pattern with the delimiter ":" alone.
  void RtpPatternCheck(std::string& path, const FileContent& file) {
    FileCheck(path, file, kRtpPatternCheck);
  }
  // The fullest check: name rule, shortcut tests, embedded pattern (full
  // list), the Watermark decoy.
  void RtpFileCheck(std::string& path, const FileContent& file) {
    FileCheck(path, file, kRtpFileCheck);
  }
  // The same, the file read once for it.
  void RtpFileCheck(std::string& path);
  // The folder walks' other forms (folder_walk_rules.h): the Explorer
  // walk's at Basic protection, the process walk's.
  void RtpFileCheckBasic(std::string& path, const FileContent& file) {
    FileCheck(path, file, kRtpFileCheckBasic);
  }
  void RtpFileCheckProcess(std::string& path, const FileContent& file) {
    FileCheck(path, file, kRtpFileCheckProcess);
  }
  void RtpFileCheckBasicProcess(std::string& path, const FileContent& file) {
    FileCheck(path, file, kRtpFileCheckBasicProcess);
  }
  // The housekeeping's check of system files: never shows the path. Reads
  // the file once for itself.
  void RtpFileCheckSilent(std::string path, bool system_area);
  // The word check of a file of at most 5120 bytes: a file naming the
  // file-copying call is listed ("Str File", "RTP Warning").
  void RtpWordCheckFile(std::string path, const FileContent& file);

  // The word walk's check of one file, whatever its length: with warnings
  // on, WordCheckWarn (a program, whose sample starts with "MZ", is not
  // shown and keeps its processes; RtpHalt is set all the same); with
  // "warmess" "0", WordCheckRtp (the "Str File" row; a program's processes
  // are left alone there too).
  void RtpWordCheckOfWalk(const std::string& path, const FileContent& file);

  void FileCheck(std::string& path, const FileContent& file, const RtpVariant& variant);

  // The folder of the users' profiles on the running Windows, a watched
  // location in "System Process" mode (shield/watched_places.h).
  const std::string& profile_root() const { return profile_root_; }
  // How the checks read a file on their own: its head, and the whole file
  // when the heuristics' tests need it (an exploit, a word, a byte run).
  FileRead ReadForChecks(ContentScanner& scanner, const std::string& path);

  // Every drive of the drive list whose autorun.inf is present loses it
  // and its Recycler folder (processes titled "autorun.inf" suspended
  // first).
  void CleanDriveRoots();
  // "\Program Files\Microsoft\Watermark.exe" on the Windows drive, with
  // its folder.
  void RemoveWatermarkDecoy();

  // A find of the signature engines (the sampled checksums, the positional
  // key), reported as the heuristics report: the warning "Virus found!"
  // with the threat name, or a "Detected Virus" row with "RTP Warning".
  void ReportSignatureFind(std::string& path, const std::string& threat);

 private:
  ShieldSettings Settings() { return host_.Settings(); }
  bool InWatched(const std::string& path);
  void ShowPosition(const std::string& path);
  bool IsSpecial(const std::string& path);
  void SpecialFileRemoval(const std::string& path);
  void CleanRecyclerOf(const std::string& path);
  // The reaction to a hit of a shortcut test; true when a warning was shown.
  bool SuspectReaction(const std::string& path, const FileContent& file, std::string& sample,
                       const std::string& chunk, bool mz_pk_gate);
  // The warning report of the current chunk; false when this file had its
  // warning in this check already.
  bool Warn(const std::string& path, const FileContent& file, const std::string& chunk,
            const std::string* headline = nullptr);
  bool FirstWarningOfFile(const std::string& path);
  void NameRule(const std::string& path, const FileContent& file, std::string& sample,
                const std::string& chunk);
  // ReportSuspectRtp with the label the bytes give the text.
  void ListSuspect(const std::string& path, const FileContent& file, std::string& text);
  void WordCheckRtp(const std::string& path, const FileContent& file);
  void WordCheckWarn(const std::string& path, const FileContent& file);
  void ShortcutCheck(std::string& path, const FileContent& file, bool l_test);

  ShieldHost& host_;
  ShieldModel& shield_;
  scan::ShieldWarnings& warnings_;
  std::set<std::string> warned_;  // upper-cased paths warned about in this check
  std::string profile_root_;
};

}  // namespace karvo
