/*
 * Tests names and paths for the heuristics and the shield. IsRandomName counts plain characters in
 * a short name. InWatchedLocation first rejects the program's start-up files, then, when only
 * system locations count, tries fixed folder fragments and last the profile folder.
 */
#include "detect/name_rules.h"

#include <array>

#include "core/path_text.h"

namespace karvo {
namespace {

constexpr std::array<std::string_view, 3> kNeverWatched = {
    "\\KARVO_START.EXE", "\\KARVO_AV.EXE", "\\KARVO_AV.LNK"};

constexpr std::array<std::string_view, 6> kSystemLocations = {
    "WINDOWS\\",
    "\\PROGRAM FILES\\",
    "\\DOCUMENTS AND SETTINGS\\",
    "\\PROGRAM FILES (X86)",
    "\\LOCAL SETTINGS\\TEMP\\",
    "\\LOCAL SETTINGS\\TEMPORARY INTERNET FILES\\"};

}  // namespace

bool IsRandomName(std::string_view text) {
  // A name of 9 or more characters or with a dot fails at once; an empty name has no plain
  // characters and fails too.
  if (text.size() >= 9 || text.find('.') != std::string_view::npos) return false;
  int plain = 0;
  for (char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) ++plain;
  }
  return plain >= 6;
}

bool InWatchedLocation(std::string_view path, bool system_process_only,
                       std::string_view profile_root) {
  for (std::string_view part : kNeverWatched) {
    if (UpperContains(path, part)) return false;
  }
  if (!system_process_only) return true;
  for (std::string_view part : kSystemLocations) {
    if (UpperContains(path, part)) return true;
  }
  while (!profile_root.empty() && (profile_root.back() == '\\' || profile_root.back() == '/')) {
    profile_root.remove_suffix(1);
  }
  // Trailing separators are stripped first, so "C:\Users\" and "C:\Users" compare alike. A
  // separator must follow the prefix, so root "C:\Users" passes "C:\Users\a.exe" but not
  // "C:\Users2\a.exe".
  if (profile_root.empty() || path.size() <= profile_root.size()) return false;
  const char after = path[profile_root.size()];
  return (after == '\\' || after == '/') &&
         ToUpperAscii(path.substr(0, profile_root.size())) == ToUpperAscii(profile_root);
}

}  // namespace karvo
