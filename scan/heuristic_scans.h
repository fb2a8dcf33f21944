// The heuristic scans of files on disk: SearchHeuristics, the on-demand
// search's walk of the chosen folder, and SweepHeuristics, the sweep's walk
// of a drive root; each file gets a word check and then a file check, which
// takes ".LNK" files to the shortcut check and every other file to the
// content check. The checksum-variant walkers use the content check too.
//
// The verdicts are detect/'s (content_tests.h, heuristic_sample.h,
// embedded_pattern.h, delimiter_lists.h), worked out from the bytes of the
// file's one read (detect/heuristic_facts.h, kept with its other verdicts by
// scan/file_verdicts.h: a walk keeps them while it runs, the scan driver for
// the whole scan); what a find leads to goes through the ports: rows of the
// file threat list (FileThreatReport), the suspect reports, process
// suspension and the shield's warning (HeuristicActions), which also take
// the memory booster's allocation step for each sample taken.
//
// Departures from the routines as first written, each for a reason:
//  - the embedded-pattern test counts only a prefix written as a
//    hexadecimal byte run (FindEmbeddedHexPattern): the plain test names
//    nearly every binary file and every file whose first character comes
//    back in its first 2000 bytes;
//  - processes are suspended only when the find is reported (a program
//    whose chunk starts with "MZ" is never reported by these checks, and
//    its processes were frozen for nothing);
//  - with "Sub Folder" unticked the search does not descend at all (it
//    used to walk into the first entry of a drive root);
//  - a word check lists a file once per kind of row, however often the
//    file is met (an alert fires once per finding);
//  - the sweep looks at the drive root's own files only (its deeper calls
//    only counted entries).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "detect/heuristic_label.h"
#include "detect/heuristic_sample.h"
#include "scan/file_threat_report.h"
#include "scan/file_verdicts.h"
#include "scan/heuristic_actions.h"
#include "scan/scan_flags.h"
#include "scan/scan_window.h"

namespace karvo::scan {

// The options and places the heuristic scans follow, read afresh for every
// walk and every check called on its own.
struct HeuristicSettings {
  std::string program_folder;  // own files; no trailing "\"
  std::string windows_drive;   // "C:": boot files of the search's walk
  ProtectionLevel level = ProtectionLevel::kTotal;  // protype
  bool warn = true;                                 // warmess is not "0"
  // The start-up check each label runs first.
  StartupEntriesCheck startup_check;
  // Places the third pass's chunk at the Expert level; when empty, a
  // generator seeded from the clock.
  UniformSource random;
};

class HeuristicScans {
 public:
  using SettingsSource = std::function<HeuristicSettings()>;

  HeuristicScans(ScanWindow& window, const ScanFlags& flags, FileThreatReport& report,
                 HeuristicActions& actions, FileVerdictCache& verdicts, SettingsSource settings);

  // What the file's read works the heuristic facts out for: the protection
  // level, the word of the search (txtKata) and the source of the third
  // pass's chunk.
  HeuristicFactsRequest FactsRequest() const;

  // The on-demand search over a folder (and its sub-folders when "Sub
  // Folder" is ticked): only while the search runs; every entry counted in
  // LblJmlString and moving the progress bar; each file that is neither
  // one of the program's own nor a boot file of the Windows drive's root
  // gets WordCheck with the search word and then CheckFileHeuristics.
  void SearchHeuristics(const std::string& folder);
  // The sweep's walk: only the files of a drive root ("E:\") of at most
  // 200000 bytes are checked (WordCheckWarn when warmess is not "0", else
  // WordCheckSweep; then CheckFileHeuristicsSweep). It does not look at
  // ScanStopped.
  void SweepHeuristics(const std::string& folder);

  // The word checks: a file whose sample holds `word` (and does not start
  // with the byte 0 or 184) is a suspect, labelled by HeuristicLabel.
  // WordCheck lists it ("Str File"), WordCheckSweep lists it as a real-time
  // find ("RTP Warning"), WordCheckWarn releases the file and shows the
  // shield's warning (only for a sample that does not start with "MZ").
  void WordCheck(const std::string& path, const std::string& word);
  void WordCheckSweep(const std::string& path, const std::string& word);
  void WordCheckWarn(const std::string& path, const std::string& word);

  // The file check: nothing for a file over 750 KB; ".LNK" files go to the
  // shortcut check, others to the content check of the protection level
  // (Basic at protype "0"); then a yield, and the program folder's "SYSTEM"
  // file goes to the quarantine. The search's form does nothing once the
  // scan is stopped or while the shield's warning is open.
  void CheckFileHeuristics(const std::string& path);
  void CheckFileHeuristicsSweep(const std::string& path);

  // The shortcut check of a ".LNK" file whose sample starts with "L": kind
  // A is reported as a real-time find, kind B as an on-demand one
  // (ShortcutCheck) or a real-time one (ShortcutCheckSweep).
  void ShortcutCheck(const std::string& path);
  void ShortcutCheckSweep(const std::string& path);

  // The content checks, pass by pass: the shortcut exploits, then the
  // embedded-pattern test (byte runs only) with the Full (or Basic)
  // delimiter list, which ends the check at the first name it finds; a chunk that starts with
  // "MZ" or "PK" is not reported. The plain forms report with
  // ReportSuspect, the Sweep forms with ReportSuspectRtpAlways.
  void ContentCheck(const std::string& path);
  void ContentCheckBasic(const std::string& path);
  void ContentCheckSweep(const std::string& path);
  void ContentCheckBasicSweep(const std::string& path);
  // ContentCheck, or ContentCheckBasic at the Basic level (the
  // checksum-variant walkers' heuristic file test); `stamp` is the file's as
  // its listing gives it.
  void ContentCheckForLevel(const std::string& path);
  void ContentCheckForLevel(const std::string& path, const FileStamp& stamp);

 private:
  struct ContentForm {
    bool basic = false;
    bool sweep = false;
  };
  // The file met by a walk (its listing's stamp) or on its own (asked for).
  struct FileRef {
    const std::string& path;
    const FileStamp* stamp = nullptr;
  };
  // The facts of the file's read at the settings' level, with `word` as
  // the word checks' word (null: the word does not matter); null when the
  // file cannot be read (or the read was stopped).
  std::shared_ptr<const FileVerdicts> Facts(const FileRef& file, const std::string* word,
                                            const HeuristicSettings& settings,
                                            const ReadControl& control);
  ReadControl Control(bool stoppable) const;
  void WordList(const FileRef& file, const std::string& word, bool search,
                const HeuristicSettings& settings, const ReadControl& control);
  void WordWarn(const FileRef& file, const std::string& word, const HeuristicSettings& settings,
                const ReadControl& control);
  void CheckFile(const FileRef& file, bool sweep, const HeuristicSettings& settings,
                 const ReadControl& control);
  void Shortcut(const FileRef& file, bool sweep, const HeuristicSettings& settings,
                const ReadControl& control);
  void Content(const FileRef& file, ContentForm form, const HeuristicSettings& settings,
               const ReadControl& control);
  void ShowShieldPath(const std::string& path);
  void Report(SuspectReportKind kind, const std::string& path, std::string& text,
              const std::string& label);

  ScanWindow& window_;
  const ScanFlags& flags_;
  FileThreatReport& report_;
  HeuristicActions& actions_;
  FileVerdictCache& verdicts_;
  SettingsSource settings_;
};

}  // namespace karvo::scan
