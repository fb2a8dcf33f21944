// The program's own files and the Windows boot files, which no routine may
// judge, end or remove, and the names the program folder guard spares.
//
// Every holder of the exclusion test calls IsForeign; the few holders that
// behave differently pass their ExclusionRule instead of keeping a copy.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace karvo {

// The own files, each a name appended to the program folder.
inline constexpr std::array<std::string_view, 11> kOwnFileNames = {
    "\\KARVO_AV.exe",   "\\KARVO_RTP.EXE",       "\\KARVO.DLL",
    "\\KARVO_AV.EX_",   "\\KARVO_RTP.EX_",       "\\README.RTF",
    "\\SIGNATURE.KVOGUARD", "\\UNINS000.DAT",    "\\UNINS000.EXE",
    "\\KARVO_AV.EXE.EXE", "\\KARVO_START.EXE"};

inline constexpr std::array<std::string_view, 3> kBootFileNames = {
    "NTLDR", "NTDETECT.COM", "BOOT.INI"};

enum class ExclusionRule {
  // Main window, quarantine, scanning module, heuristic word checks: own
  // files compared upper-cased; a boot file is any path ending in a boot
  // file name.
  kReference,
  // The shield's per-file check: own files as above; a boot file is a path
  // whose file name (after the last "\") is a boot file name.
  kShield,
  // The on-demand heuristic folder walk: the main program and "\KARVO_RTP.exe"
  // are matched with their case as written (the path as given); the other
  // own files as above; boot files only directly in the root of the Windows
  // drive.
  kHeuristicWalk,
};

// `program_folder` is the program's folder; a trailing "\" (as a drive
// root gives) is dropped. `windows_drive` is used by kHeuristicWalk only:
// its first two characters ("C:" of "C:" or "C:\WINDOWS").
bool IsOwnFile(std::string_view path, std::string_view program_folder,
               ExclusionRule rule = ExclusionRule::kReference);
bool IsBootFile(std::string_view path, ExclusionRule rule = ExclusionRule::kReference,
                std::string_view windows_drive = {});

// True when the path is not empty, not an own file and not a boot file.
bool IsForeign(std::string_view path, std::string_view program_folder,
               ExclusionRule rule = ExclusionRule::kReference,
               std::string_view windows_drive = {});

// One row of the process table: a process identifier and the path of its
// executable (empty when unknown).
struct ProcessEntry {
  uint32_t pid = 0;
  std::string path;
};

// The process that ending "the process of a file" ends: the first entry in
// snapshot order whose path equals `path` exactly (same case), and nothing
// when the path is not foreign (reference rule) or no process runs it.
std::optional<uint32_t> ProcessToEnd(std::span<const ProcessEntry> table, std::string_view path,
                                     std::string_view program_folder);

// The program folder guard: true when the upper-cased name ends in one of
// the spared names ("KARVO.DLL", ..., "LOG", "KARVO", "QUARANTINE").
bool IsSparedByFolderGuard(std::string_view name);

}  // namespace karvo
