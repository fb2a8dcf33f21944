// Decisions and names of the drive hygiene routines that need no Windows
// call: the drive list, drive-type names, which paths trigger a drive
// cleaning, the decoy file places and the texts shown for a cleaned threat.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace karvo {

// The drives the cleaning routines walk, in this order.
inline constexpr std::array<std::string_view, 12> kCleanedDrives = {
    "C:", "D:", "E:", "F:", "G:", "H:", "I:", "J:", "K:", "L:", "M:", "N:"};

// The program's own executable copy that every decoy file is made from.
inline constexpr std::string_view kDecoySourceName = "\\KARVO_AV.exe.exe";

// autorun.inf files of 1 to this many bytes are malware's; the decoy is far
// longer and is left alone by the drive loops.
inline constexpr uint64_t kMaxCleanedAutorunSize = 32767;

// Drive-type names. `win32_type` is the value GetDriveType returns
// (0 unknown, 1 no root directory, 2 removable, 3 fixed, 4 remote, 5 CD-ROM,
// 6 RAM disk). A drive without a root directory, or any other value, has no
// name ("").
std::string_view DriveTypeNameFor(unsigned win32_type);

// The root folder to ask the drive type of, for an absolute path: "X:\" for
// a drive-letter path, "\\server\share\" for a UNC path, "" otherwise.
std::string DriveRootOf(std::string_view absolute_path);

// The path's own drive ("X:") when it begins with a drive letter and a
// colon; "" otherwise (UNC, relative, too short).
std::string DriveLetterOf(std::string_view path);

// True when the path, upper-cased, ends in ".LNK" or "AUTORUN.INF": a find
// that makes the clean routines clean the drives.
bool NeedsDriveCleaning(std::string_view path);

// True for an autorun.inf size the drive loops clean (1 to 32767 bytes).
bool IsCleanedAutorunSize(uint64_t size);

// Places of the decoy files. `program_folder` and `drive` carry no trailing
// backslash; `windows_drive` is the first two characters of the Windows
// folder ("C:").
std::string DecoySourcePath(std::string_view program_folder);
std::string DriveDecoyPath(std::string_view drive);  // X:\autorun.inf
std::string FolderDecoyPath(std::string_view windows_drive, bool x86_folder);
std::string RecyclerPath(std::string_view drive);  // X:\Recycler

// Last-threat texts of the shield window.
std::string ThreatDeletedText(std::string_view threat_name);   // "KARVO <name>  KARVO"
std::string ThreatSurvivedText(std::string_view threat_name);  // "Program", CR LF, name

// The threat the activity log gives a file the program folder guard took
// into the quarantine.
inline constexpr char kProgramFolderGuardThreat[] = "Foreign file in the program folder";

// The name of the folder created inside a locked folder: the character with
// code 129 in the system's ANSI code page, the name, and that character
// again. `mark` is that character as UTF-8 text (the Windows side decodes
// the code; U+0081 where the code page has no character of its own for it).
inline constexpr unsigned char kLockedFolderMarkCode = 129;
inline constexpr std::string_view kLockedFolderMarkFallback = "\xC2\x81";  // U+0081
std::string LockedFolderInnerName(std::string_view name, std::string_view mark);

// `folder` with exactly one trailing backslash.
std::string WithTrailingBackslash(std::string_view folder);

}  // namespace karvo
