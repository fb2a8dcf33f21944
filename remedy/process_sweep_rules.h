// Decisions of the rule-based process sweep (SweepProcesses) and of the
// temporary-folder sweep (SweepTempFolder) that need no Windows call.
//
// The process rules end programs by their name, owner, place and size; a
// name of Windows' own processes shields nothing (the deny list of
// remedy/critical_processes.h spares Windows' processes by place). They
// name no threat, so a user's own small tool in Downloads fits them: what a
// rule would erase is moved to the quarantine instead (restorable), and only
// when its full path is known. Ending goes through the process toolkit
// (remedy/process_control.h, behind the critical-process deny list), never
// through a command line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace karvo {

// One process as the sweep sees it. Texts are as read; the rules compare
// them upper-cased.
struct SweepProcessFacts {
  uint32_t pid = 0;
  std::string name;         // N: executable name from the snapshot
  std::string path;         // P: full path, "SYSTEM" when it could not be read
  std::string parent_path;  // PP: the parent's path ("SYSTEM" when unknown)
  std::string owner;        // O: account name, "" when unknown
  uint64_t length = 0;      // L: size of the file at P, 0 when unknown
};

struct SweepContext {
  std::string tsmg;          // "0": the task-manager rules apply
  std::string opend;         // "1" alone, "0" with its tree, else no ending command
  bool shield_loaded = false;
  bool is_x86_folder = false;
  std::string current_user;  // U
  std::string windows_folder;  // "C:\WINDOWS": its executables are never moved
};

// What the sweep does to one process; several rules add up, each action
// done once.
struct SweepProcessActions {
  bool end_hard = false;         // EndProcessHard (only while not x86)
  bool end_per_option = false;   // EndProcessPerOption(pid, opend)
  bool end_alg_image = false;    // every "alg.exe" ended (opend "1", rule 9)
  bool silent_file_check = false;  // RtpFileCheckSilent on the bare name
  bool quarantine = false;       // the executable to the quarantine
  std::vector<int> rules;        // the rules met, in order (1 to 18)

  bool Any() const { return end_hard || end_per_option || end_alg_image || silent_file_check || quarantine; }
};

// The rules of the sweep over one process, in their order.
SweepProcessActions DecideProcessSweep(const SweepProcessFacts& p, const SweepContext& c);

// A process path the sweep may move to the quarantine: a full drive path
// ("X:\..."; never "SYSTEM" or a bare name), not one of the program's own
// executables and not under the Windows folder.
bool MayQuarantineProcessFile(std::string_view path, std::string_view windows_folder);

// An own executable: the path ends in "KARVO_START.EXE", "KARVO_AV.EXE" or
// "KARVO_AV.LNK" (any case).
bool IsOwnSweepExecutable(std::string_view path);

// "(X86)\" in a process path marks a 64-bit Windows.
bool MarksX86Folder(std::string_view path);

// ---- Temporary-folder sweep ------------------------------------------------

// What the temporary-file cleaning deletes: kAll every file (and the
// folder's sub-trees), kExe only names ending in "EXE", kNothing nothing.
enum class TempFileType { kNothing, kExe, kAll };

// The type from the shield's two boxes and optemp, the later matching rule
// winning: all ("All Temp File" ticked or optemp "1"), then exe ("Exe Temp
// File" ticked or optemp "0"), then nothing (neither box ticked or optemp
// "").
TempFileType DecideTempFileType(bool all_ticked, bool exe_ticked, std::string_view optemp);

// The cleaning runs when detemp or detempi is "0".
bool TempCleaningOn(std::string_view detemp, std::string_view detempi);

// The user folders the cleaning sweeps, each as the tail after
// "<Windows drive>\Documents and Settings\<user>", in order: "\Local
// Settings\Temp\" (detemp "0"), "\Local Settings\Temporary Internet Files\"
// (detempi "0"), "\Recent\" and "\Cookies\" (always, while the cleaning
// runs).
std::vector<std::string> TempFolderTails(std::string_view detemp, std::string_view detempi);

// The folder of a user folder tail: "<windows drive>\Documents and
// Settings\<user><tail>"; "" when the user name is not a single plain
// folder name (empty, ".", "..", or holding "\", "/", ":"), so a changed
// environment variable cannot point the sweep elsewhere.
std::string UserTempFolder(std::string_view windows_drive, std::string_view user,
                           std::string_view tail);

// True when `folder` (as resolved, links followed) lies inside `profile`
// (also resolved): compared case-insensitively, with a component boundary,
// and neither holds a "." or ".." component.
bool InsideFolder(std::string_view folder, std::string_view profile);

// A listed entry of a temporary folder that the type deletes: files only;
// for kExe those whose name ends in "EXE" (any case).
bool TempEntryDeleted(std::string_view name, bool is_folder, TempFileType type);

// After a deleted file, the processes of its image name are ended (an empty
// name names none). A "winlogon.exe" found in a temporary folder is no
// system file: the processes of its name are ended too, and the deny list
// spares Windows' own by where its image lies.
bool EndsImageAfterDelete(std::string_view name);

}  // namespace karvo
