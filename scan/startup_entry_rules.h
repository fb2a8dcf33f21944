// The decisions of the start-up entry watch that need no registry: which
// values it never judges, which file a value's data runs, the texts of its
// records and of the activity log line written before a value is deleted,
// and the memory that lets a value that stays warn only once.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace karvo::scan {

// The program's own start-up entry and its option values, which share the
// start-up keys and are never judged.
inline constexpr std::array<std::string_view, 14> kNeverJudgedValueNames = {
    "warmess", "autoqua", "KARVO_AV", "sndmess", "protype", "memboo", "asca",
    "tsmg",    "detemp",  "detempi",  "optemp",  "opend",   "aqua",   "KARVO_ME"};

// True for a name the watch never judges: one of kNeverJudgedValueNames in
// any case (value names are not case-sensitive), or the empty name of a
// key's default value.
bool IsNeverJudgedValueName(std::string_view name);

// Answers for one prefix of a value's data: the full path of the existing
// file (not a folder) it names, or nothing.
using FindEntryFile = std::function<std::optional<std::string>(const std::string& prefix)>;

// The file a start-up value runs: its data without double quotes, then the
// shortest prefix, from one character up, for which `find_file` gives a
// file; that file. Nothing when no prefix names one (the value is then an
// offending entry, unless its name is never judged).
std::optional<std::string> EntryFile(std::string_view data, const FindEntryFile& find_file);

// A root code as list tags write it: the predefined key's value as a
// signed 32-bit decimal ("-2147483647" for HKEY_CURRENT_USER 0x80000001).
std::string RootCodeText(uint32_t root);

// The repair tag of a value to delete: "Delete|" root "|" key path "|" value
// name.
std::string DeleteTag(uint32_t root, std::string_view key_path, std::string_view value_name);

// The last part of a location text: everything after its last backslash
// (the value name, or "(Default)").
std::string_view LastPartOfLocation(std::string_view location);

// The registry type's name for the log: "REG_SZ", "REG_EXPAND_SZ",
// "REG_BINARY", "REG_DWORD", "REG_MULTI_SZ", else "type N".
std::string RegistryTypeName(uint32_t type);

// The activity log's line before a registry value is deleted or rewritten,
// with all it takes to put the value back by hand:
//   ACTION registry value: key ROOT\KEY, name "NAME", type TYPE, data "DATA"
// `data` is the value's text, or its bytes in hexadecimal for other types.
std::string RegistryValueLogText(std::string_view action, std::string_view root_name,
                                 std::string_view key_path, std::string_view value_name,
                                 uint32_t type, std::string_view data);

// The activity log's line before a start-up value is deleted, with all a
// user needs to put it back by hand:
//   Deleting start-up value: key ROOT\KEY, name "NAME", type TYPE, data "DATA"
// Characters below 0x20 (which would break the log's lines) are written as
// "<0xNN>"; everything else as it is.
std::string ValueDeletionLogText(std::string_view root_name, std::string_view key_path,
                                 std::string_view value_name, uint32_t type,
                                 std::string_view data);

// The offending values of each key that were warned about. A value that
// stays in the registry warns once; once a walk of its key no longer finds
// it, it is forgotten and warns again should it come back. Walks of the same
// key may nest (every yield re-enters the message loop): the inner walk sees
// the same registry, so what it keeps is what the key holds.
class WarnedEntries {
 public:
  void BeginWalk(const std::string& key);
  // True the first time `finding` is noted for `key` (since it was last
  // missed by a walk).
  bool Note(const std::string& key, const std::string& finding);
  // Forgets the key's findings this walk did not note.
  void EndWalk(const std::string& key);

 private:
  struct KeyFindings {
    std::set<std::string> warned;
    std::set<std::string> seen;
  };
  std::map<std::string, KeyFindings> keys_;
};

}  // namespace karvo::scan
