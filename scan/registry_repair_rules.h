// The decisions of the start-up and registry scan and of the registry
// repair that need no registry: the values Windows should hold (the repair
// scan's string and DWORD checks), the repair tags of the registry list and
// their reading, the file a value's data names for the checksum test, and
// the activity log's line before a value is deleted or rewritten.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace karvo::scan {

inline constexpr uint32_t kRootClassesRoot = 0x80000000u;
inline constexpr uint32_t kRootCurrentUser = 0x80000001u;
inline constexpr uint32_t kRootLocalMachine = 0x80000002u;

// A string value the repair scan compares with what Windows should hold.
// `expected` is what the repair writes; `accepted` are the other texts a
// stock XP or 7 holds there (compared without regard to case, as
// `expected` is).
struct StringCheck {
  uint32_t root = 0;
  std::string key_path;
  std::string value_name;  // "" is the key's default value
  std::string expected;
  std::vector<std::string> accepted;
};

// A DWORD value and the number Windows should hold.
struct DwordCheck {
  uint32_t root = 0;
  std::string key_path;
  std::string value_name;
  uint32_t expected = 0;
};

// The string checks in order (Winlogon, the file classes, their open
// commands, then the Safe-Mode shells). `system_folder` is the system
// folder without a trailing backslash ("C:\WINDOWS\system32").
std::vector<StringCheck> RepairStringChecks(std::string_view system_folder);
// The two Explorer options that hide files (after the string checks).
std::vector<DwordCheck> RepairDwordChecks();
// The classes whose string values at every depth go to the checksum test,
// in order (between the open commands and the Safe-Mode shells).
std::vector<std::string> RepairScanClasses();

// A string value is flagged when its trimmed text is not empty and differs,
// without regard to case, from the expected text and from every accepted
// one. An empty expected text flags nothing.
bool StringValueFlagged(std::string_view value, const StringCheck& check);
// A DWORD value is flagged when it is there and differs from the expected
// number; a missing value (or key) is not a hijack and is not flagged.
bool DwordValueFlagged(std::optional<uint32_t> value, const DwordCheck& check);

// The repair tags of LVRegDet rows.
std::string FixStringTag(uint32_t root, std::string_view key_path, std::string_view value_name,
                         std::string_view expected);
std::string FixDwordTag(uint32_t root, std::string_view key_path, std::string_view value_name,
                        uint32_t expected);

// A repair tag read back.
struct RepairTag {
  enum class Kind { kDelete, kFixString, kFixDword };
  Kind kind = Kind::kDelete;
  uint32_t root = 0;
  std::string key_path;
  std::string value_name;
  std::string expected;  // FixString: the text; FixDWORD: the number in decimal
  uint32_t expected_number = 0;
};

// The tag split by position, never at every "|": kind, root code (signed
// decimal), then key path and value name, and for the Fix kinds the
// expected text after the last "|" (the expected texts hold none). Key
// paths and value names may hold "|", so the split between them is the one
// whose location text (LocationText) equals `location`, the row's "Value
// Path". Nothing for an empty or malformed tag, an unknown kind or root, a
// DWORD that is no number, or a tag that names no value at `location`: no
// repair then touches the registry.
std::optional<RepairTag> ParseRepairTag(std::string_view tag, std::string_view location);

// "HKEY_CLASSES_ROOT" ... "HKEY_DYN_DATA" for 0x80000000 ... 0x80000006; ""
// for any other code.
std::string_view RootNameOf(uint32_t root);
// The location text as the lists show it: root name \ key path \ value
// name ("(Default)" for ""), every doubled backslash then made single in one
// left-to-right pass (ModRegistry::RegLocationText, without Windows).
std::string LocationText(uint32_t root, std::string_view key_path, std::string_view value_name);

// Answers for one prefix of a value's data: the full path of the existing
// file (not a folder) it names, or nothing.
using FindValueFile = std::function<std::optional<std::string>(const std::string& prefix)>;
// Answers whether the checksum test names the file (its threat name, "" for
// a clean file).
using NameThreat = std::function<std::string(const std::string& file)>;

// Longest prefix tested as a file: no Win32 path is longer.
inline constexpr size_t kMaxValueFilePrefix = 260;

struct ValueFile {
  std::string path;    // "" when no prefix names a file
  std::string threat;  // the checksum test's name of `path`, "" when clean
};

// The file a value's data names for the value check: the data without
// double quotes; every prefix that ends where a file name can end (at a
// removed quote, before a space, tab, ",", "/" or ";", or at the end; at
// most kMaxValueFilePrefix bytes; trailing spaces and dots, which Windows
// drops, taken off) from the longest down that names a file is remembered,
// stopping at the first the checksum test names. The last one remembered:
// the longest named one, else the shortest existing one.
ValueFile FileOfValueData(std::string_view data, const FindValueFile& find_file,
                          const NameThreat& name_threat);

// One registry view's reach of a key: the root in that view, and the key
// as the system names it (nothing when the key is not there; "" when it is
// there but the system does not say which key it is).
struct ViewedKey {
  uint32_t root = 0;
  std::optional<std::string> identity;
};
// The roots whose key is there, in order, less those naming the same key as
// an earlier one (a key shared by the views is read once).
std::vector<uint32_t> DistinctViewRoots(const std::vector<ViewedKey>& keys);

// The start-up values named after three Windows programs (ctfmon, wuauclt,
// alg) that the periodic sweep and the shield's process watcher look for:
// a value named after the program, or the same followed by ".exe", under
// the user's Run key or the machine's Run, RunOnce and RunOnceEx keys.
// Windows starts none of these programs from there, so whatever such a
// value holds it is flagged (the Run-value name check with nothing
// allowed), and the program of that name is ended.
struct ImpostorStartupName {
  uint32_t root = 0;
  std::string_view key;
  std::string_view program;  // "ctfmon"
};
inline constexpr std::string_view kStartupRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view kStartupRunOnceKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
inline constexpr std::string_view kStartupRunOnceExKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx";
// In the order they are checked.
inline constexpr ImpostorStartupName kImpostorStartupNames[] = {
    {kRootCurrentUser, kStartupRunKey, "ctfmon"},
    {kRootCurrentUser, kStartupRunKey, "wuauclt"},
    {kRootCurrentUser, kStartupRunKey, "alg"},
    {kRootLocalMachine, kStartupRunKey, "ctfmon"},
    {kRootLocalMachine, kStartupRunOnceKey, "ctfmon"},
    {kRootLocalMachine, kStartupRunOnceExKey, "ctfmon"},
    {kRootLocalMachine, kStartupRunKey, "wuauclt"},
    {kRootLocalMachine, kStartupRunOnceKey, "wuauclt"},
    {kRootLocalMachine, kStartupRunOnceExKey, "wuauclt"},
    {kRootLocalMachine, kStartupRunKey, "alg"},
    {kRootLocalMachine, kStartupRunOnceKey, "alg"},
    {kRootLocalMachine, kStartupRunOnceExKey, "alg"},
};
// The two value names checked for a program, the short one first.
std::vector<std::string> ImpostorValueNames(std::string_view program);
// "<program>.exe": the image a flagged value's program runs as.
std::string ImpostorImage(std::string_view program);

// The process memory scan's joined threat names: the first, then each
// further one not yet in the text, each after " , ".
std::string JoinThreatNames(const std::vector<std::string>& names);

}  // namespace karvo::scan
