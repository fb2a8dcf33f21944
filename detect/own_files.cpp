/*
 * Decides which paths the program must leave alone: its own files, each the program folder plus a
 * fixed name, and the three boot files, matched as the ExclusionRule chooses. IsForeign combines
 * both tests. ProcessToEnd applies it with the reference rule before searching the process table.
 * IsSparedByFolderGuard matches names by their ending.
 */
#include "detect/own_files.h"

#include "core/path_text.h"

namespace karvo {
namespace {

constexpr std::array<std::string_view, 13> kFolderGuardNames = {
    "KARVO.DLL",    "KARVO_AV.EX_",       "KARVO_AV.EXE", "KARVO_START.EX_",
    "KARVO_START.EXE", "KARVO_AV.EXE.EXE", "README.RTF",  "SIGNATURE.KVOGUARD",
    "UNINS000.DAT", "UNINS000.EXE",       "LOG",          "KARVO",
    "QUARANTINE"};

// The heuristic folder walk matches the first two own files by these exact
// texts, case included.
constexpr std::array<std::string_view, 2> kWalkNamesAsWritten = {"\\KARVO_AV.exe",
                                                                 "\\KARVO_RTP.exe"};

std::string_view WithoutTrailingBackslash(std::string_view folder) {
  // Only one "\" is removed, so "C:\" becomes "C:", and the own names, which start with "\",
  // rebuild "C:\KARVO.DLL".
  if (!folder.empty() && folder.back() == '\\') folder.remove_suffix(1);
  return folder;
}

// The length test makes the split exact: folder "C:\KARVO" (8 characters) and name "\KARVO.DLL"
// (10) can match only an 18-character path, whose first 8 characters are compared with the folder
// and the rest with the name.
bool IsOwnPath(std::string_view path, std::string_view folder, std::string_view name,
               bool case_as_written) {
  if (path.size() != folder.size() + name.size()) return false;
  std::string_view path_folder = path.substr(0, folder.size());
  std::string_view path_name = path.substr(folder.size());
  if (case_as_written) return path_folder == folder && path_name == name;
  return EqualsUpper(path_folder, folder) && EqualsUpper(path_name, name);
}

}  // namespace

bool IsOwnFile(std::string_view path, std::string_view program_folder, ExclusionRule rule) {
  std::string_view folder = WithoutTrailingBackslash(program_folder);
  for (size_t i = 0; i < kOwnFileNames.size(); ++i) {
    // Under the walk rule only the first two names are swapped for their as-written forms and
    // compared with case. So "C:\KARVO\KARVO_RTP.EXE" in capitals is not an own file there, though
    // it is under the other rules.
    bool as_written = rule == ExclusionRule::kHeuristicWalk && i < kWalkNamesAsWritten.size();
    std::string_view name = as_written ? kWalkNamesAsWritten[i] : kOwnFileNames[i];
    if (IsOwnPath(path, folder, name, as_written)) return true;
  }
  return false;
}

bool IsBootFile(std::string_view path, ExclusionRule rule, std::string_view windows_drive) {
  for (std::string_view boot : kBootFileNames) {
    switch (rule) {
      case ExclusionRule::kReference:
        if (UpperEndsWith(path, boot)) return true;
        break;
      case ExclusionRule::kShield:
        if (EqualsUpper(FileNameOf(path), boot)) return true;
        break;
      case ExclusionRule::kHeuristicWalk: {
        // Builds a path such as "C:\NTLDR" from "C:\WINDOWS"; a drive text shorter than two
        // characters contributes only what it has.
        std::string full(windows_drive.substr(0, 2));
        full += '\\';
        full += boot;
        if (EqualsUpper(path, full)) return true;
        break;
      }
    }
  }
  return false;
}

bool IsForeign(std::string_view path, std::string_view program_folder, ExclusionRule rule,
               std::string_view windows_drive) {
  return !path.empty() && !IsOwnFile(path, program_folder, rule) &&
         !IsBootFile(path, rule, windows_drive);
}

std::optional<uint32_t> ProcessToEnd(std::span<const ProcessEntry> table, std::string_view path,
                                     std::string_view program_folder) {
  if (!IsForeign(path, program_folder)) return std::nullopt;
  for (const ProcessEntry& entry : table) {
    if (entry.path == path) return entry.pid;
  }
  return std::nullopt;
}

bool IsSparedByFolderGuard(std::string_view name) {
  for (std::string_view spared : kFolderGuardNames) {
    if (UpperEndsWith(name, spared)) return true;
  }
  return false;
}

}  // namespace karvo
