// The decisions of the start-up sequence, kept apart from the system calls
// that feed them: the program folder's "(x86)" test, the launcher repair,
// the start-up registration check, the command-line scan target and the
// second-instance decision.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/models/program_state.h"

namespace karvo {

// Own files of the program folder that start-up makes read-only, and the
// launcher with its backup.
inline constexpr char kLauncherName[] = "\\KARVO_START.exe";
inline constexpr char kLauncherBackupName[] = "\\KARVO_START.ex_";
inline constexpr char kMainProgramName[] = "\\KARVO_AV.exe";
inline constexpr char kSignatureDatabaseName[] = "\\Signature.KVOGuard";

// The start-up registration: value "KARVO_AV" under HKEY_LOCAL_MACHINE.
inline constexpr char kRunKeyPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char kRunValueName[] = "KARVO_AV";

// AutoRun off for the drive letters A: to Z:.
inline constexpr uint32_t kNoDriveAutoRunAllDrives = 0x3FFFFFF;
inline constexpr char kNoDriveAutoRunValue[] = "NoDriveAutoRun";
inline constexpr char kUserExplorerPolicyKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
inline constexpr char kMachineExplorerKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer";

// Messages of the start-up sequence (shown with OK only).
inline constexpr char kRegistrationFailedMessage[] =
    "Failed in Autorun Startup, please reinstall your KARVO ANTI VIRUS 4.0 !!!";
inline constexpr char kStartupErrorMessage[] =
    "An Error has occured on your system, check it or re-setup ! ";

// True when the upper-cased folder path contains "(X86)".
bool IsX86FolderPath(std::string_view program_folder);

// The launcher is replaced from its backup when it is missing or its
// length differs from the delivered launcher's.
bool LauncherNeedsRepair(std::optional<uint64_t> launcher_length, uint64_t delivered_length);

// Every doubled backslash made single ("C:\\a\\\\b" -> "C:\a\b"), as the
// registration check compares paths.
std::string CollapseDoubledBackslashes(std::string_view path);

// The registration check: the value read back (nothing when it could not be
// read) must equal the launcher path with doubled backslashes collapsed.
bool RegistrationMatches(const std::optional<std::string>& read_back,
                         std::string_view launcher_path);

// The arguments of a full command line: the text after the program's name
// (quoted or not) with the blanks before it skipped.
std::string_view CommandLineArguments(std::string_view command_line);

// What a path names on disk, as the start-up test sees it.
enum class PathKind { kMissing, kFolder, kFile, kUnknown /* exists, type unreadable */ };
using PathProbe = std::function<PathKind(const std::string& path)>;

// The command line's scan target: every double quote removed, blanks
// around it trimmed; an existing folder (or a path whose type cannot be
// read) becomes the folder list, an existing file the file list. `resolve`
// turns the text into the path stored (the full path), when given.
ScanTarget CommandLineScanTarget(std::string_view arguments, const PathProbe& probe,
                                 const std::function<std::string(const std::string&)>& resolve = {});

// Another instance already running ends this one at once, silently; the
// first instance is not brought forward.
enum class InstanceDecision { kContinue, kEndSilently };
InstanceDecision DecideInstance(bool another_instance_running);

}  // namespace karvo
