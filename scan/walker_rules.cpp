/*
 * Implements the walkers' rules as stateless functions over names, lengths and paths. Names and
 * folders are compared upper-cased.
 */
#include "scan/walker_rules.h"

#include "core/path_text.h"
#include "detect/byte_patterns.h"
#include "detect/round_half_even.h"
#include "scan/folder_listing.h"

namespace karvo::scan {

std::string WithTrailingSeparator(std::string_view folder) {
  std::string out(folder);
  // An empty folder becomes just the separator.
  if (out.empty() || (out.back() != '\\' && out.back() != '/')) out += PathSeparator();
  return out;
}

// Only the length is tested, so any three-character text counts as a root.
bool IsDriveRootFolder(std::string_view folder) { return folder.size() == 3; }

bool MatchesSmallFileRule(std::string_view name, std::optional<uint64_t> length,
                          SmallFileRule rule) {
  if (!length) return false;
  // The launcher's own name is excluded before any other rule can take it.
  if (EqualsUpper(name, "KARVO_START.EXE")) return false;
  // An `AUTORUN.INF` of any non-zero size matches, with no upper bound.
  if (EqualsUpper(name, "AUTORUN.INF")) return *length > 0;
  const bool small = *length >= 1 && *length <= kSmallProgramMaxSize;
  if (UpperEndsWith(name, ".EXE") || UpperEndsWith(name, ".PIF")) return small;
  // A zero-byte file never matches as a program or shortcut.
  return rule == SmallFileRule::kDriveRoot && UpperEndsWith(name, ".LNK") && small;
}

FileThreatRow SmallFileSuspectRow(const std::string& path, uint64_t length) {
  FileThreatRow row;
  row.path = path;
  row.size_text = FileSizeKbText(length);
  row.scanning_type = "exploit File";
  row.threat_type = "Suspected file";
  row.file_name = path;
  row.green = true;
  return row;
}

bool NeedsBytePatternTest(std::string_view name) {
  const std::string_view kind = FileKindText(name);
  return kind == "Application" || kind == "Screen Saver";
}

// 750 * 1024 = 768000 bytes, and a file of exactly that size is not tested.
bool NeedsCrcListTest(uint64_t length) { return length < 750u * 1024u; }

bool TooLargeForFileCheck(uint64_t length) {
  // For example, 768512 bytes is 750.5 KB, which rounds to 750 and so is still checked; one byte
  // more rounds to 751 and is passed over.
  return RoundHalfEven(static_cast<double>(length) / 1024.0) > 750;
}

bool MaySuspectSmallProgram(std::string_view path, const std::vector<std::string>& kept_folders) {
  for (std::string_view folder : kept_folders) {
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
      folder.remove_suffix(1);
    // Empty entries are skipped, and the path must extend past the folder and a separator. With
    // "C:\Windows\", "C:\WINDOWS\a.exe" is kept, while "C:\WindowsApps\a.exe" fails the boundary
    // test below.
    if (folder.empty() || path.size() <= folder.size() + 1) continue;
    const char boundary = path[folder.size()];
    if ((boundary == '\\' || boundary == '/') && EqualsUpper(path.substr(0, folder.size()), folder))
      return false;
  }
  return true;
}

ThreatListRecord VariantCheckRecord(std::string_view threat_name, std::string_view path) {
  ThreatListRecord record;
  record.threat_name = threat_name;
  record.image_path = path;
  record.type = kExecutableFileType;
  // The notice is added only for names ending in ".VARIANT", whatever their case.
  if (UpperEndsWith(threat_name, ".VARIANT")) record.information = kVariantNotice;
  return record;
}

}  // namespace karvo::scan
