/*
 * Holds the registry scan and repair rules as functions over strings only. They cover the table of
 * values Windows should hold and the flag tests against it, the repair tags and their reading
 * back, the search for the file a value's data names, and the removal of duplicate view roots and
 * threat names. The callers supply the file lookup and the checksum test as functions.
 * FixStringTag and FixDwordTag build tags that ParseRepairTag splits again, and it needs the row's
 * location text to tell a key path from a value name.
 */
#include "scan/registry_repair_rules.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "core/path_text.h"
#include "core/registry_location.h"
#include "scan/startup_entry_rules.h"

namespace karvo::scan {
namespace {

constexpr char kNtCurrentVersion[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr char kCurrentVersion[] = "Software\\Microsoft\\Windows\\CurrentVersion";
// What the open command of a program class holds: the file and its
// arguments.
constexpr char kOpenCommand[] = "\"%1\" %*";
// The screen saver's own: "/S" starts it full screen; "%*" would open its
// settings instead.
constexpr char kScreenSaverOpenCommand[] = "\"%1\" /S";

// Spaces, tabs, CR and LF are taken from both ends. Text made only of these gives an empty view.
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::optional<uint32_t> ParseRoot(std::string_view text) {
  int32_t value = 0;
  // The code is read as a signed 32-bit decimal that must use the whole text, then taken as
  // unsigned: "-2147483646" gives 0x80000002. Text out of int32 range, or a code with no root
  // name, gives nothing.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  const auto root = static_cast<uint32_t>(value);
  if (RootNameOf(root).empty()) return std::nullopt;
  return root;
}

}  // namespace

std::vector<StringCheck> RepairStringChecks(std::string_view system_folder) {
  const std::string winlogon = std::string(kNtCurrentVersion) + "\\Winlogon";
  const std::string userinit = std::string(system_folder) + "\\userinit.exe";
  std::vector<StringCheck> checks;
  // XP and 7 both hold the program followed by a comma (the list separator
  // of Userinit); the repair writes it so.
  checks.push_back({kRootLocalMachine, winlogon, "Userinit", userinit + ",", {userinit}});
  checks.push_back({kRootLocalMachine, winlogon, "Shell", "Explorer.exe", {}});
  checks.push_back({kRootCurrentUser, winlogon, "Shell", "Explorer.exe", {}});
  checks.push_back({kRootClassesRoot, "exefile", "", "Application", {}});
  checks.push_back({kRootClassesRoot, "scrfile", "", "Screen Saver", {}});
  // Each program class's open command expects kOpenCommand, except scrfile's. With the five rows
  // above, this makes 12 checks before the control sets.
  for (const char* cls : {"exefile", "batfile", "cmdfile", "comfile", "piffile", "lnkfile",
                          "scrfile"}) {
    const std::string cls_text = cls;
    checks.push_back({kRootClassesRoot, cls_text + "\\shell\\Open\\Command", "",
                      cls_text == "scrfile" ? kScreenSaverOpenCommand : kOpenCommand, {}});
  }
  // AlternateShell is checked in the current control set and in the three numbered ones: four
  // checks, each expecting cmd.exe.
  for (const char* control_set :
       {"CurrentControlSet", "ControlSet001", "ControlSet002", "ControlSet003"}) {
    checks.push_back({kRootLocalMachine,
                      std::string("SYSTEM\\") + control_set + "\\Control\\SafeBoot",
                      "AlternateShell", "cmd.exe", {}});
  }
  return checks;
}

std::vector<DwordCheck> RepairDwordChecks() {
  // `folder` ends in a backslash, so each option name becomes a sub-key that holds UncheckedValue.
  const std::string folder = std::string(kCurrentVersion) + "\\Explorer\\Advanced\\Folder\\";
  return {{kRootLocalMachine, folder + "HideFileExt", "UncheckedValue", 0},
          {kRootLocalMachine, folder + "SuperHidden", "UncheckedValue", 1}};
}

std::vector<std::string> RepairScanClasses() {
  return {"regfile", "txtfile", "inffile", "inifile", "htmlfile", "Word.Document.8", "exefile",
          "batfile", "cmdfile", "comfile", "piffile", "lnkfile", "scrfile"};
}

bool StringValueFlagged(std::string_view value, const StringCheck& check) {
  const std::string_view text = Trim(value);
  // A blank value and an empty expected text are never flagged. " explorer.exe " trims to a match
  // for Explorer.exe. For Userinit, the path without its comma is accepted too.
  if (text.empty() || check.expected.empty()) return false;
  if (EqualsUpper(text, check.expected)) return false;
  return std::none_of(check.accepted.begin(), check.accepted.end(),
                      [text](const std::string& ok) { return EqualsUpper(text, ok); });
}

bool DwordValueFlagged(std::optional<uint32_t> value, const DwordCheck& check) {
  return value && *value != check.expected;
}

std::string FixStringTag(uint32_t root, std::string_view key_path, std::string_view value_name,
                         std::string_view expected) {
  // The fields are joined by "|" in the order ParseRepairTag reads them: kind, root code, key
  // path, value name, expected.
  std::string tag = "FixString|" + RootCodeText(root) + "|";
  tag.append(key_path).append("|").append(value_name).append("|").append(expected);
  return tag;
}

std::string FixDwordTag(uint32_t root, std::string_view key_path, std::string_view value_name,
                        uint32_t expected) {
  std::string tag = "FixDWORD|" + RootCodeText(root) + "|";
  tag.append(key_path).append("|").append(value_name).append("|");
  // The number is written in decimal, which ParseRepairTag reads back into expected_number.
  return tag + std::to_string(expected);
}

std::optional<RepairTag> ParseRepairTag(std::string_view tag, std::string_view location) {
  RepairTag out;
  const size_t kind_end = tag.find('|');
  if (kind_end == std::string_view::npos) return std::nullopt;
  const std::string_view kind = tag.substr(0, kind_end);
  // Only these three kind names are known. Any other text before the first "|" rejects the tag.
  if (kind == "Delete") {
    out.kind = RepairTag::Kind::kDelete;
  } else if (kind == "FixString") {
    out.kind = RepairTag::Kind::kFixString;
  } else if (kind == "FixDWORD") {
    out.kind = RepairTag::Kind::kFixDword;
  } else {
    return std::nullopt;
  }
  const size_t root_end = tag.find('|', kind_end + 1);
  if (root_end == std::string_view::npos) return std::nullopt;
  const std::optional<uint32_t> root = ParseRoot(tag.substr(kind_end + 1, root_end - kind_end - 1));
  if (!root) return std::nullopt;
  out.root = *root;
  // Key path and value name: everything after the root, less the expected
  // text of the Fix kinds.
  std::string_view place = tag.substr(root_end + 1);
  if (out.kind != RepairTag::Kind::kDelete) {
    // The expected text starts after the last "|". Key paths and value names may hold "|", but
    // expected texts hold none.
    const size_t expected_start = place.rfind('|');
    if (expected_start == std::string_view::npos) return std::nullopt;
    out.expected = std::string(place.substr(expected_start + 1));
    place = place.substr(0, expected_start);
    if (out.kind == RepairTag::Kind::kFixDword) {
      // from_chars takes only an unsigned decimal that fits 32 bits, and it must use the whole
      // text: "1" passes, while "", "-1", "1x" and "4294967296" fail.
      const auto [end, error] = std::from_chars(
          out.expected.data(), out.expected.data() + out.expected.size(), out.expected_number);
      if (out.expected.empty() || error != std::errc() ||
          end != out.expected.data() + out.expected.size()) {
        return std::nullopt;
      }
    }
  }
  // Each "|" of the place may end the key path; the one that gives the
  // row's location is the tag's.
  for (size_t split = place.find('|'); split != std::string_view::npos;
       split = place.find('|', split + 1)) {
    // Splits are tried from the left. In "A|B|C" with the row's location built from key "A|B" and
    // name "C", the first split (key "A", name "B|C") fails and the second matches. An empty key
    // is skipped.
    const std::string_view key = place.substr(0, split);
    const std::string_view name = place.substr(split + 1);
    if (!key.empty() && LocationText(out.root, key, name) == location) {
      out.key_path = std::string(key);
      out.value_name = std::string(name);
      return out;
    }
  }
  // If no split gives the row's location, the result is nothing, so a tag is never applied to a
  // row it does not name.
  return std::nullopt;
}

// Both of these delegate to core/registry_location, so tags and lists share one root table and one
// location format.
std::string_view RootNameOf(uint32_t root) { return RegistryRootName(root); }

std::string LocationText(uint32_t root, std::string_view key_path, std::string_view value_name) {
  return RegistryLocationText(root, key_path, value_name);
}

ValueFile FileOfValueData(std::string_view data, const FindValueFile& find_file,
                          const NameThreat& name_threat) {
  // The text without quotes, and where a file name can end in it: at a
  // removed quote, before a separator of arguments, and at its end.
  std::string unquoted;
  unquoted.reserve(data.size());
  std::vector<bool> quote_at;  // a quote was removed before unquoted[i]
  for (char c : data) {
    if (c == '"') {
      // quote_at grows only as far as a removed quote. The resize after the loop fills the rest
      // with false, so can_end may read any index up to the text's length.
      quote_at.resize(unquoted.size() + 1, false);
      quote_at[unquoted.size()] = true;
    } else {
      unquoted += c;
    }
  }
  quote_at.resize(unquoted.size() + 1, false);
  const auto can_end = [&](size_t length) {
    if (length == unquoted.size() || quote_at[length]) return true;
    const char next = unquoted[length];
    return next == ' ' || next == '\t' || next == ',' || next == '/' || next == ';';
  };
  ValueFile result;
  size_t tried = unquoted.size() + 1;
  // Ends run from the longest allowed prefix down. With more than 260 bytes of data, the first end
  // is 260, and can_end reads the byte after it.
  for (size_t end = std::min(unquoted.size(), kMaxValueFilePrefix); end > 0; --end) {
    // For data "\"C:\a b.exe\" -x", the text without quotes is 13 bytes long, and the ends tried
    // are 13, 10 (at the removed quote) and 4 (before the space): "C:\a b.exe -x", "C:\a b.exe",
    // "C:\a".
    if (!can_end(end)) continue;
    // Windows drops a path's trailing spaces and dots: such a prefix names
    // the file of the prefix without them.
    size_t length = end;
    while (length > 0 && (unquoted[length - 1] == ' ' || unquoted[length - 1] == '.')) --length;
    // `tried` holds the last length asked about. An end that trims to that length or more is
    // skipped, so each prefix is looked up once: in "ab . x", ends 4 and 2 both trim to "ab".
    if (length == 0 || length >= tried) continue;
    tried = length;
    const std::optional<std::string> file = find_file(unquoted.substr(0, length));
    if (!file) continue;
    result.path = *file;
    result.threat = name_threat(*file);
    // A file the checksum test names ends the search. A clean file stays only until a shorter
    // existing prefix replaces it.
    if (!result.threat.empty()) break;
  }
  return result;
}

std::vector<uint32_t> DistinctViewRoots(const std::vector<ViewedKey>& keys) {
  std::vector<uint32_t> roots;
  std::vector<std::string> seen;
  for (const ViewedKey& key : keys) {
    // An absent key is dropped. An empty identity is never compared, so each root with one is
    // kept.
    if (!key.identity) continue;
    if (!key.identity->empty()) {
      // Identities are compared without regard to case, and the first root naming a key keeps it.
      if (std::find_if(seen.begin(), seen.end(), [&](const std::string& s) {
            return EqualsUpper(s, *key.identity);
          }) != seen.end())
        continue;
      seen.push_back(*key.identity);
    }
    roots.push_back(key.root);
  }
  return roots;
}

std::vector<std::string> ImpostorValueNames(std::string_view program) {
  return {std::string(program), std::string(program) + ".exe"};
}

std::string ImpostorImage(std::string_view program) { return std::string(program) + ".exe"; }

std::string JoinThreatNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) {
    if (joined.empty()) {
      // The first name is taken as it is, without a test.
      joined = name;
      continue;
    }
    // Padding both sides with " , " matches whole names only. With "Win32" listed, "Win" is still
    // added, but a repeated "Win" is not: {"Win", "Win32", "Win"} gives "Win , Win32".
    if ((" , " + joined + " , ").find(" , " + name + " , ") != std::string::npos) continue;
    joined += " , " + name;
  }
  return joined;
}

}  // namespace karvo::scan
