/*
 * Pure text helpers for the drive hygiene routines: they map GetDriveType values to names, find a
 * path's drive root or letter, decide which finds start a drive cleaning, and compose the decoy,
 * recycler and shield-window texts. Callers supply every folder and drive string, so no Windows
 * call happens here.
 */
#include "remedy/hygiene_rules.h"

#include "core/path_text.h"

namespace karvo {
namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// Value 1 (no root directory) and any other unlisted value fall to the default and get "".
std::string_view DriveTypeNameFor(unsigned win32_type) {
  switch (win32_type) {
    case 0: return "Unknown";
    case 2: return "Removable";
    case 3: return "Fixed";
    case 4: return "Network";
    case 5: return "CD-ROM";
    case 6: return "RAM Disk";
    default: return "";
  }
}

std::string DriveRootOf(std::string_view absolute_path) {
  std::string letter = DriveLetterOf(absolute_path);
  if (!letter.empty()) return letter + "\\";
  // Example: "\\srv\share\dir" gives server_end 5 and share_end 11, so "\\srv\share\" is returned;
  // "\\srv\share" with no further backslash gives the same.
  if (absolute_path.substr(0, 2) != "\\\\") return "";
  // \\server\share\...: the root is the server and share names.
  size_t server_end = absolute_path.find('\\', 2);
  // An empty server name ("\\\x") or a path with no backslash after the server ("\\srv") is
  // refused.
  if (server_end == std::string_view::npos || server_end == 2) return "";
  size_t share_end = absolute_path.find('\\', server_end + 1);
  std::string_view share = absolute_path.substr(0, share_end);
  // A share name that is empty, as in "\\srv\", leaves share exactly one character past server_end
  // and is refused.
  if (share.size() == server_end + 1) return "";
  return std::string(share) + "\\";
}

std::string DriveLetterOf(std::string_view path) {
  // Only the first two characters are checked, so "C:" alone and "C:x" both give "C:".
  if (path.size() < 2 || path[1] != ':' || !IsDriveLetter(path[0])) return "";
  return std::string(path.substr(0, 2));
}

bool NeedsDriveCleaning(std::string_view path) {
  return UpperEndsWith(path, ".LNK") || UpperEndsWith(path, "AUTORUN.INF");
}

// A zero-byte file is not counted as malware's.
bool IsCleanedAutorunSize(uint64_t size) { return size >= 1 && size <= kMaxCleanedAutorunSize; }

std::string DecoySourcePath(std::string_view program_folder) {
  return std::string(program_folder) + std::string(kDecoySourceName);
}

std::string DriveDecoyPath(std::string_view drive) { return std::string(drive) + "\\autorun.inf"; }

std::string FolderDecoyPath(std::string_view windows_drive, bool x86_folder) {
  // Only the first two characters are used: "C:\Windows" gives "C:\Program Files\Microsoft".
  return std::string(windows_drive.substr(0, 2)) +
         (x86_folder ? "\\Program Files (x86)\\Microsoft" : "\\Program Files\\Microsoft");
}

std::string RecyclerPath(std::string_view drive) { return std::string(drive) + "\\Recycler"; }

std::string ThreatDeletedText(std::string_view threat_name) {
  return "KARVO <" + std::string(threat_name) + ">  KARVO";
}

std::string ThreatSurvivedText(std::string_view threat_name) {
  return "Program\r\n" + std::string(threat_name);
}

std::string LockedFolderInnerName(std::string_view name, std::string_view mark) {
  std::string inner(mark);
  inner += name;
  inner += mark;
  return inner;
}

std::string WithTrailingBackslash(std::string_view folder) {
  std::string out(folder);
  // An empty folder becomes "\".
  if (out.empty() || out.back() != '\\') out.push_back('\\');
  return out;
}

}  // namespace karvo
