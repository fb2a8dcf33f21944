/*
 * Holds the start-up watch's decisions that are pure text and set logic. EntryFile asks about each
 * prefix of the unquoted data in turn, so the shortest one naming a file wins. The log-line
 * helpers escape control bytes. WarnedEntries expects BeginWalk, then a Note for each finding,
 * then EndWalk with the same key; warned findings that were not noted in between are forgotten.
 */
#include "scan/startup_entry_rules.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/path_text.h"

namespace karvo::scan {

bool IsNeverJudgedValueName(std::string_view name) {
  // The empty name is a key's default value, which the watch skips.
  if (name.empty()) return true;
  return std::any_of(kNeverJudgedValueNames.begin(), kNeverJudgedValueNames.end(),
                     [name](std::string_view own) { return EqualsUpper(name, own); });
}

std::optional<std::string> EntryFile(std::string_view data, const FindEntryFile& find_file) {
  std::string unquoted;
  unquoted.reserve(data.size());
  for (char c : data) {
    if (c != '"') unquoted += c;
  }
  for (size_t length = 1; length <= unquoted.size(); ++length) {
    if (std::optional<std::string> file = find_file(unquoted.substr(0, length))) return file;
  }
  return std::nullopt;
}

std::string RootCodeText(uint32_t root) {
  // The signed cast gives the tag form: 0x80000002 becomes -2147483646.
  return std::to_string(static_cast<int32_t>(root));
}

std::string DeleteTag(uint32_t root, std::string_view key_path, std::string_view value_name) {
  std::string tag = "Delete|" + RootCodeText(root);
  tag += '|';
  tag += key_path;
  tag += '|';
  tag += value_name;
  return tag;
}

std::string_view LastPartOfLocation(std::string_view location) {
  const size_t slash = location.find_last_of('\\');
  return slash == std::string_view::npos ? location : location.substr(slash + 1);
}

std::string RegistryTypeName(uint32_t type) {
  switch (type) {
    case 1: return "REG_SZ";
    case 2: return "REG_EXPAND_SZ";
    case 3: return "REG_BINARY";
    case 4: return "REG_DWORD";
    case 7: return "REG_MULTI_SZ";
    // Unlisted types, such as REG_NONE (0), give "type 0".
    default: return "type " + std::to_string(type);
  }
}

namespace {

void AppendVisible(std::string& out, std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The unsigned byte keeps 0x80 and above unchanged; control bytes would split the log line, so
    // a tab (0x09) becomes "<0x09>".
    if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "<0x%02X>", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
}

// "HEAD: key ROOT\KEY, name "NAME", type TYPE, data "DATA"".
std::string ValueLogText(std::string head, std::string_view root_name, std::string_view key_path,
                         std::string_view value_name, uint32_t type, std::string_view data) {
  std::string text = std::move(head);
  text += ": key ";
  AppendVisible(text, root_name);
  text += '\\';
  AppendVisible(text, key_path);
  text += ", name \"";
  AppendVisible(text, value_name);
  text += "\", type " + RegistryTypeName(type) + ", data \"";
  AppendVisible(text, data);
  text += '"';
  return text;
}

}  // namespace

std::string RegistryValueLogText(std::string_view action, std::string_view root_name,
                                 std::string_view key_path, std::string_view value_name,
                                 uint32_t type, std::string_view data) {
  return ValueLogText(std::string(action) + " registry value", root_name, key_path, value_name,
                      type, data);
}

std::string ValueDeletionLogText(std::string_view root_name, std::string_view key_path,
                                 std::string_view value_name, uint32_t type,
                                 std::string_view data) {
  return ValueLogText("Deleting start-up value", root_name, key_path, value_name, type, data);
}

// Only the seen set is reset, and warned survives until EndWalk. A nested walk of the same key
// resets seen too, so the outer EndWalk keeps only what was noted after the inner walk began.
void WarnedEntries::BeginWalk(const std::string& key) { keys_[key].seen.clear(); }

bool WarnedEntries::Note(const std::string& key, const std::string& finding) {
  KeyFindings& findings = keys_[key];
  findings.seen.insert(finding);
  // insert reports true only for a finding not already warned, so a repeat returns false.
  return findings.warned.insert(finding).second;
}

void WarnedEntries::EndWalk(const std::string& key) {
  auto it = keys_.find(key);
  if (it == keys_.end()) return;
  KeyFindings& findings = it->second;
  // Drops warnings for values this walk no longer met, so they warn again if they return.
  std::erase_if(findings.warned,
                [&findings](const std::string& f) { return findings.seen.count(f) == 0; });
  if (findings.warned.empty()) keys_.erase(it);
}

}  // namespace karvo::scan
