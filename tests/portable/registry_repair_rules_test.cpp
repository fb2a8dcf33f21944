// The registry scan's decisions without the registry: the values stock
// Windows holds, the repair tags read back by position, the file a value's
// data names, the log line that puts a value back, the joined names of the
// process scan's message, and the two registry views of 64-bit Windows.
#include "scan/registry_repair_rules.h"
#include "scan/startup_entry_rules.h"
#include "core/registry_location.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace karvo::scan {
namespace {

// The Winlogon key path, shared by the string checks, the repair tag cases and the log line test.
// As a char array it must be wrapped in std::string wherever it is joined with + to other text.
constexpr char kWinlogon[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";

// Finds the check for one root, key path and value name by a linear search over the list
// RepairStringChecks built. When none matches, it records a non-fatal failure and returns a
// default-constructed static check, so the reference stays valid and the case loop goes on to
// report the remaining rows.
const StringCheck& CheckOf(const std::vector<StringCheck>& checks, uint32_t root,
                           const std::string& key, const std::string& name) {
  for (const StringCheck& c : checks) {
    if (c.root == root && c.key_path == key && c.value_name == name) return c;
  }
  // ADD_FAILURE is used rather than an ASSERT macro because ASSERT_* can only stand in functions
  // returning void, and this one returns a reference.
  ADD_FAILURE() << "no check for " << key << " " << name;
  static const StringCheck none;
  return none;
}

// What a clean XP (SP3) and a clean 7 hold, and what malware writes there.
TEST(RegistryRepairRules, StockValuesOfXpAndSevenPassAndHijacksAreFlagged) {
  // The system folder given here is the one the Userinit check expects, as the last assertion of
  // this test shows.
  const std::vector<StringCheck> checks = RepairStringChecks("C:\\WINDOWS\\system32");
  struct Case {
    uint32_t root;
    std::string key;
    std::string name;
    std::string value;
    bool flagged;
  };
  // Read together, the rows give the matching rules. Userinit passes with or without its trailing
  // comma and in either case of the folder, but a second program after it is flagged. Shell is
  // compared without case and with surrounding spaces ignored. An empty Shell passes under both
  // roots, while another program under the current user is flagged.
  const Case cases[] = {
      {kRootLocalMachine, kWinlogon, "Userinit", "C:\\WINDOWS\\system32\\userinit.exe,", false},
      {kRootLocalMachine, kWinlogon, "Userinit", "C:\\Windows\\system32\\userinit.exe,", false},
      {kRootLocalMachine, kWinlogon, "Userinit", "C:\\Windows\\system32\\userinit.exe", false},
      {kRootLocalMachine, kWinlogon, "Userinit",
       "C:\\WINDOWS\\system32\\userinit.exe,C:\\WINDOWS\\system32\\ntos.exe,", true},
      {kRootLocalMachine, kWinlogon, "Shell", "Explorer.exe", false},
      {kRootLocalMachine, kWinlogon, "Shell", "explorer.exe", false},
      {kRootLocalMachine, kWinlogon, "Shell", "  EXPLORER.EXE ", false},
      {kRootLocalMachine, kWinlogon, "Shell", "Explorer.exe C:\\RECYCLER\\svchost.exe", true},
      {kRootLocalMachine, kWinlogon, "Shell", "", false},
      {kRootCurrentUser, kWinlogon, "Shell", "", false},
      {kRootCurrentUser, kWinlogon, "Shell", "wscript.exe", true},
      {kRootClassesRoot, "exefile", "", "Application", false},
      {kRootClassesRoot, "exefile", "", "File Folder", true},
      {kRootClassesRoot, "scrfile", "", "Screen Saver", false},
      {kRootClassesRoot, "exefile\\shell\\Open\\Command", "", "\"%1\" %*", false},
      {kRootClassesRoot, "exefile\\shell\\Open\\Command", "", "\"C:\\x\\run.exe\" \"%1\" %*",
       true},
      {kRootClassesRoot, "batfile\\shell\\Open\\Command", "", "\"%1\" %*", false},
      {kRootClassesRoot, "piffile\\shell\\Open\\Command", "", "\"%1\" %*", false},
      // The screen saver starts with "/S"; "%*" would only open its settings.
      {kRootClassesRoot, "scrfile\\shell\\Open\\Command", "", "\"%1\" /S", false},
      {kRootClassesRoot, "scrfile\\shell\\Open\\Command", "", "\"%1\" /s", false},
      {kRootClassesRoot, "scrfile\\shell\\Open\\Command", "", "\"%1\" %*", true},
      // lnkfile has no open command on stock Windows: empty is not flagged.
      {kRootClassesRoot, "lnkfile\\shell\\Open\\Command", "", "", false},
      {kRootLocalMachine, "SYSTEM\\CurrentControlSet\\Control\\SafeBoot", "AlternateShell",
       "cmd.exe", false},
      {kRootLocalMachine, "SYSTEM\\ControlSet002\\Control\\SafeBoot", "AlternateShell",
       "C:\\WINDOWS\\ntos.exe", true},
  };
  // Each case looks up its check by root, key and name, so a row naming a value that has no check
  // fails through CheckOf rather than passing unnoticed.
  for (const Case& c : cases) {
    EXPECT_EQ(StringValueFlagged(c.value, CheckOf(checks, c.root, c.key, c.name)), c.flagged)
        << c.key << " " << c.name << " = " << c.value;
  }
  // What a repair writes is itself never flagged.
  for (const StringCheck& c : checks) EXPECT_FALSE(StringValueFlagged(c.expected, c)) << c.key_path;
  // The Userinit value a repair writes keeps the system folder exactly as passed, upper case
  // included, and ends with the comma.
  EXPECT_EQ(CheckOf(checks, kRootLocalMachine, kWinlogon, "Userinit").expected,
            "C:\\WINDOWS\\system32\\userinit.exe,");
}

// RepairDwordChecks is read by position: the first check is the hide-extensions option and the
// second the super-hidden one. The pairs below show that their expected values are opposite:
// hide_ext is flagged at 1, super_hidden at 0.
TEST(RegistryRepairRules, HiddenFileOptionsAreFlaggedOnlyWhenSetOtherwise) {
  const std::vector<DwordCheck> checks = RepairDwordChecks();
  // Asserted so that the fixed indexes below never read past the end of the vector.
  ASSERT_EQ(checks.size(), 2u);
  const DwordCheck& hide_ext = checks[0];
  const DwordCheck& super_hidden = checks[1];
  EXPECT_FALSE(DwordValueFlagged(0u, hide_ext));
  EXPECT_TRUE(DwordValueFlagged(1u, hide_ext));
  EXPECT_FALSE(DwordValueFlagged(1u, super_hidden));
  EXPECT_TRUE(DwordValueFlagged(0u, super_hidden));
  // A missing value is no hijack (Wine and trimmed systems lack the key).
  EXPECT_FALSE(DwordValueFlagged(std::nullopt, super_hidden));
  // The tag is kind, root code, key path, value name and the value to write, joined with '|'. The
  // key path ends at HideFileExt and the name is UncheckedValue. The root code is the one the
  // location texts below name HKEY_LOCAL_MACHINE.
  EXPECT_EQ(FixDwordTag(hide_ext.root, hide_ext.key_path, hide_ext.value_name, hide_ext.expected),
            "FixDWORD|-2147483646|Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
            "Advanced\\Folder\\HideFileExt|UncheckedValue|0");
}

// ParseRepairTag splits a tag by position: kind, root code, key path, value name and, for a Fix
// tag, the value to write as the last field. It also takes the row's location text, and a '|'
// inside a key or name is settled by that text. For "Delete|…|run\x|y|v" with location "…\x|y\v",
// the key is run\x|y and the name v. For "FixString|…|K|S|x|Explorer.exe", the last field is the
// value and the name is "S|x".
TEST(RegistryRepairRules, TagsAreSplitByPositionAndMustNameTheRowsValue) {
  const std::string run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  // The location text that rows under the current user's Run key carry; each case appends its
  // value name after the trailing backslash.
  const std::string run_location = "HKEY_CURRENT_USER\\" + run + "\\";
  struct Case {
    const char* what;
    std::string tag;
    std::string location;
    bool parsed;
    RepairTag::Kind kind;
    std::string key;
    std::string name;
    std::string expected;
  };
  // The location texts pair -2147483648, -2147483647 and -2147483646 with HKEY_CLASSES_ROOT,
  // HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE. Some tags are refused: a root code outside these or
  // not a number, an unknown kind, a missing value name, or DWORD text that is not a number. So is
  // a tag whose fields rebuild a location other than the row's own.
  const Case cases[] = {
      {"delete", "Delete|-2147483647|" + run + "|Ghost", run_location + "Ghost", true,
       RepairTag::Kind::kDelete, run, "Ghost", ""},
      {"a value name holding |", "Delete|-2147483647|" + run + "|a|b", run_location + "a|b", true,
       RepairTag::Kind::kDelete, run, "a|b", ""},
      {"a key holding |", "Delete|-2147483647|" + run + "\\x|y|v", run_location + "x|y\\v", true,
       RepairTag::Kind::kDelete, run + "\\x|y", "v", ""},
      {"default value", "FixString|-2147483648|exefile||Application",
       "HKEY_CLASSES_ROOT\\exefile\\(Default)", true, RepairTag::Kind::kFixString, "exefile", "",
       "Application"},
      {"string", "FixString|-2147483646|" + std::string(kWinlogon) + "|Shell|Explorer.exe",
       "HKEY_LOCAL_MACHINE\\" + std::string(kWinlogon) + "\\Shell", true,
       RepairTag::Kind::kFixString, kWinlogon, "Shell", "Explorer.exe"},
      {"string name holding |", "FixString|-2147483646|K|S|x|Explorer.exe",
       "HKEY_LOCAL_MACHINE\\K\\S|x", true, RepairTag::Kind::kFixString, "K", "S|x",
       "Explorer.exe"},
      {"dword", "FixDWORD|-2147483646|K|UncheckedValue|1",
       "HKEY_LOCAL_MACHINE\\K\\UncheckedValue", true, RepairTag::Kind::kFixDword, "K",
       "UncheckedValue", "1"},
      // Nothing that could hit another value is repaired.
      {"location of another value", "Delete|-2147483647|" + run + "|a|b", run_location + "a",
       false, RepairTag::Kind::kDelete, "", "", ""},
      {"empty", "", "", false, RepairTag::Kind::kDelete, "", "", ""},
      {"unknown kind", "Remove|-2147483647|K|v", "HKEY_CURRENT_USER\\K\\v", false, RepairTag::Kind::kDelete, "", "", ""},
      {"root no number", "Delete|HKCU|K|v", "HKEY_CURRENT_USER\\K\\v", false, RepairTag::Kind::kDelete, "", "", ""},
      {"unknown root", "Delete|5|K|v", "\\K\\v", false, RepairTag::Kind::kDelete, "", "", ""},
      {"no value name", "Delete|-2147483647|K", "HKEY_CURRENT_USER\\K", false, RepairTag::Kind::kDelete, "", "", ""},
      {"dword no number", "FixDWORD|-2147483646|K|v|one", "HKEY_LOCAL_MACHINE\\K\\v", false, RepairTag::Kind::kDelete, "", "", ""},
      {"dword empty", "FixDWORD|-2147483646|K|v|", "HKEY_LOCAL_MACHINE\\K\\v", false, RepairTag::Kind::kDelete, "", "", ""},
  };
  for (const Case& c : cases) {
    // ASSERT rather than EXPECT, so a tag that parses when it should not, or the reverse, stops
    // the test before its fields are read through an empty optional.
    const std::optional<RepairTag> tag = ParseRepairTag(c.tag, c.location);
    ASSERT_EQ(tag.has_value(), c.parsed) << c.what;
    // For the cases that must not parse only has_value is checked; their remaining fields are
    // never compared.
    if (!tag) continue;
    EXPECT_EQ(tag->kind, c.kind) << c.what;
    EXPECT_EQ(tag->key_path, c.key) << c.what;
    EXPECT_EQ(tag->value_name, c.name) << c.what;
    EXPECT_EQ(tag->expected, c.expected) << c.what;
  }
  // A FixDWORD tag carries its last field as a number too, here 1, besides the text kept in
  // expected.
  EXPECT_EQ(ParseRepairTag("FixDWORD|-2147483646|K|v|1", "HKEY_LOCAL_MACHINE\\K\\v")
                ->expected_number,
            1u);
}

// LocationText joins root name, key and value name with backslashes. An empty value name is shown
// as "(Default)". The key's leading backslash does not double: the join puts two backslashes
// before "Control Panel", and the pass collapses them to one.
TEST(RegistryRepairRules, LocationTextJoinsWithSingleBackslashes) {
  EXPECT_EQ(LocationText(kRootCurrentUser, "\\Control Panel\\Desktop", "SCRNSAVE.EXE"),
            "HKEY_CURRENT_USER\\Control Panel\\Desktop\\SCRNSAVE.EXE");
  EXPECT_EQ(LocationText(kRootClassesRoot, "exefile", ""), "HKEY_CLASSES_ROOT\\exefile\\(Default)");
  // A plain replace's single pass: three backslashes leave two.
  EXPECT_EQ(LocationText(kRootCurrentUser, "K\\", "\\v"), "HKEY_CURRENT_USER\\K\\\\v");
}

// The two registry views of 64-bit Windows: which a walk reads, with which
// key flags, and how the rows and their repair tags name them.
TEST(RegistryViews, OneViewReadsTheRootAsItIsBothReadTheOwnViewFirst) {
  // Each case gives the views setting and the roots ViewRoots must return, in the order they are
  // walked.
  struct Case {
    const char* what;
    RegistryViews views;
    std::vector<uint32_t> roots;
  };
  // On 32-bit Windows the root is walked as it is. With the first flag set, the root is walked in
  // both views. With the second flag clear, 0x0200 (KEY_WOW64_32KEY) comes first; with it set,
  // 0x0100 (KEY_WOW64_64KEY) leads. In these two cases that is the program's own view first.
  const Case cases[] = {
      {"32-bit Windows", {false, false}, {kRootLocalMachine}},
      {"a 32-bit program on 64-bit Windows", {true, false},
       {kRootLocalMachine | 0x0200u, kRootLocalMachine | 0x0100u}},
      {"a 64-bit program asking for both", {true, true},
       {kRootLocalMachine | 0x0100u, kRootLocalMachine | 0x0200u}},
  };
  for (const Case& c : cases) EXPECT_EQ(ViewRoots(kRootLocalMachine, c.views), c.roots) << c.what;
  // The view is the access flag the keys are opened with, and comes off
  // again for the predefined key.
  EXPECT_EQ(RegistryViewFlag(kRootLocalMachine | 0x0100u), 0x0100u);  // KEY_WOW64_64KEY
  EXPECT_EQ(RegistryViewFlag(kRootCurrentUser | 0x0200u), 0x0200u);   // KEY_WOW64_32KEY
  EXPECT_EQ(RegistryViewFlag(kRootLocalMachine), 0u);
  // RegistryViewFlag keeps only the view bits and RegistryBaseRoot only the rest. A root that
  // already carries a view flag gives the same two roots as the plain root, so the old flag does
  // not survive into either entry.
  EXPECT_EQ(RegistryBaseRoot(kRootClassesRoot | 0x0100u), kRootClassesRoot);
  // A root already in a view is walked in both all the same.
  EXPECT_EQ(ViewRoots(kRootCurrentUser | 0x0100u, {true, false}),
            (std::vector<uint32_t>{kRootCurrentUser | 0x0200u, kRootCurrentUser | 0x0100u}));
}

// Location texts and tags name the view only when the root carries a view flag. The root name then
// gets " (64-bit)" or " (32-bit)", and the tag's root code keeps the flag, so parsing it gives
// back the same root.
TEST(RegistryViews, RowsNameTheirViewOnlyWhereThereAreTwo) {
  const std::string run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  // As ever on 32-bit Windows.
  EXPECT_EQ(LocationText(kRootLocalMachine, run, "x"), "HKEY_LOCAL_MACHINE\\" + run + "\\x");
  // The root code for the current user, as in the tag cases above.
  EXPECT_EQ(DeleteTag(kRootCurrentUser, run, "x"), "Delete|-2147483647|" + run + "|x");
  // Each view by name, and a tag that leads the repair back to it.
  const uint32_t hklm64 = kRootLocalMachine | 0x0100u, hklm32 = kRootLocalMachine | 0x0200u;
  EXPECT_EQ(LocationText(hklm64, run, "x"), "HKEY_LOCAL_MACHINE (64-bit)\\" + run + "\\x");
  EXPECT_EQ(LocationText(hklm32, run, "x"), "HKEY_LOCAL_MACHINE (32-bit)\\" + run + "\\x");
  // The view suffix sits in the root name, so the last part of a location is still the value name.
  EXPECT_EQ(LastPartOfLocation(LocationText(hklm64, run, "x")), "x");
  for (const uint32_t root : {hklm64, hklm32}) {
    const std::optional<RepairTag> tag =
        ParseRepairTag(DeleteTag(root, run, "x"), LocationText(root, run, "x"));
    ASSERT_TRUE(tag.has_value()) << root;
    EXPECT_EQ(tag->root, root);
    EXPECT_EQ(tag->key_path, run);
    // The other view's location is another value: no repair.
    const uint32_t other = root == hklm64 ? hklm32 : hklm64;
    // The tag's own root rebuilds a location with its own view's suffix, which does not match the
    // other view's text, so nothing is repaired.
    EXPECT_FALSE(ParseRepairTag(DeleteTag(root, run, "x"), LocationText(other, run, "x")));
  }
  const std::optional<RepairTag> fix = ParseRepairTag(
      FixStringTag(hklm64, kWinlogon, "Shell", "Explorer.exe"),
      "HKEY_LOCAL_MACHINE (64-bit)\\" + std::string(kWinlogon) + "\\Shell");
  ASSERT_TRUE(fix.has_value());
  EXPECT_EQ(fix->root, hklm64);
  EXPECT_EQ(fix->expected, "Explorer.exe");
  // Both flags at once name no view, and no root.
  EXPECT_EQ(RootNameOf(kRootLocalMachine | 0x0300u), "");
  EXPECT_FALSE(ParseRepairTag("Delete|" + RootCodeText(kRootLocalMachine | 0x0300u) + "|K|v", "\\K\\v"));
}

// DistinctViewRoots takes each view root with the name the system gives for the key opened in that
// view. A missing key (nullopt) drops its view. When both views give the same name, compared
// without case, only the first view is kept. An empty name tells nothing, so both views stay.
TEST(RegistryViews, AKeyTheViewsShareIsWalkedOnceAMissingOneNotAtAll) {
  const uint32_t own = kRootLocalMachine | 0x0200u, other = kRootLocalMachine | 0x0100u;
  // Kernel names of the Run key. The 32-bit view's own copy lies under Wow6432Node, so the "two
  // keys" case walks both views.
  const std::string run = "\\REGISTRY\\MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
  const std::string run32 =
      "\\REGISTRY\\MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
  struct Case {
    const char* what;
    std::vector<ViewedKey> keys;
    std::vector<uint32_t> roots;
  };
  const Case cases[] = {
      {"two keys", {{own, run32}, {other, run}}, {own, other}},
      {"one shared key", {{own, run}, {other, run}}, {own}},
      {"shared, names in another case",
       {{own, run}, {other, "\\Registry\\Machine\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"}},
       {own}},
      {"only in the other view", {{own, std::nullopt}, {other, run}}, {other}},
      {"in neither", {{own, std::nullopt}, {other, std::nullopt}}, {}},
      {"the system does not say", {{own, ""}, {other, ""}}, {own, other}},
  };
  for (const Case& c : cases) EXPECT_EQ(DistinctViewRoots(c.keys), c.roots) << c.what;
}

// FileOfValueData asks FindValueFile for prefixes of the data, longest first, and NameThreat for
// each file found. A file with a threat name wins over a longer clean one: for "C:\bad.exe x" both
// prefixes exist, and the shorter, infected one is returned. With no infected file, the shortest
// existing prefix is returned, so "C:\a c.exe" gives "C:\a". Empty data, or data naming no file,
// gives an empty path and no threat.
TEST(RegistryRepairRules, ValueFileIsTheLongestNamedElseTheShortestExistingPrefix) {
  // As Windows finds them: a trailing space or dot names the same file.
  const std::set<std::string> files = {"C:\\a",       "C:\\a b.exe",  "C:\\bad.exe",
                                       "C:\\bad.exe ", "C:\\bad.exe.", "C:\\bad.exe x"};
  // The infected set also holds the trailing-space and trailing-dot forms, since they name the
  // same file. The reported path is the form without them, as the "C:\bad.exe. /run" case expects.
  const std::set<std::string> infected = {"C:\\bad.exe", "C:\\bad.exe ", "C:\\bad.exe.",
                                          "C:\\a b.exe"};
  std::vector<std::string> asked;
  // Fake lookup: records every prefix asked, in order, and finds a prefix only when it is exactly
  // one of the files.
  const FindValueFile find = [&](const std::string& prefix) -> std::optional<std::string> {
    asked.push_back(prefix);
    if (files.count(prefix)) return prefix;
    return std::nullopt;
  };
  // Fake naming: "Worm" for an infected file, empty text for a clean one.
  const NameThreat name = [&](const std::string& file) {
    return infected.count(file) ? std::string("Worm") : std::string();
  };
  struct Case {
    std::string data;
    std::string path;
    std::string threat;
  };
  const Case cases[] = {
      {"\"C:\\bad.exe\" /run", "C:\\bad.exe", "Worm"},
      {"C:\\bad.exe x", "C:\\bad.exe", "Worm"},  // the longer clean file is passed over
      {"C:\\bad.exe. /run", "C:\\bad.exe", "Worm"},
      {"C:\\a c.exe", "C:\\a", ""},
      {"C:\\a b.exe", "C:\\a b.exe", "Worm"},
      {"C:\\nothing.exe", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const ValueFile file = FileOfValueData(c.data, find, name);
    EXPECT_EQ(file.path, c.path) << c.data;
    EXPECT_EQ(file.threat, c.threat) << c.data;
  }
  // Only where a file name can end is a prefix tried: one lookup per
  // argument, not one per character; none past the longest Win32 path.
  asked.clear();
  // The quotes are not part of any prefix asked. Here prefixes are cut only before a space or a
  // '/', so this data costs four lookups, from the whole text down to "C:\Program". The
  // executable's own path is reached by cutting before "/min".
  FileOfValueData("\"C:\\Program Files\\App\\app.exe\"/min -x", find, name);
  EXPECT_EQ(asked, (std::vector<std::string>{"C:\\Program Files\\App\\app.exe/min -x",
                                             "C:\\Program Files\\App\\app.exe/min",
                                             "C:\\Program Files\\App\\app.exe",
                                             "C:\\Program"}));
  asked.clear();
  // long_data is 244 bytes: "C:\x" plus 40 arguments of 6 bytes each, a space, "arg" and a
  // two-byte non-ASCII character.
  std::string long_data = "C:\\x";
  for (int i = 0; i < 40; ++i) long_data += " arg\xC3\xA9";
  FileOfValueData(long_data, find, name);
  ASSERT_FALSE(asked.empty());
  // Each prefix asked must be no longer than kMaxValueFilePrefix and a true prefix of the data. It
  // must not stop right before a UTF-8 continuation byte, whose top two bits are 10, since cutting
  // there would split a character.
  for (const std::string& prefix : asked) {
    EXPECT_LE(prefix.size(), kMaxValueFilePrefix);
    ASSERT_EQ(long_data.compare(0, prefix.size(), prefix), 0);
    if (prefix.size() < long_data.size()) {
      EXPECT_NE(static_cast<unsigned char>(long_data[prefix.size()]) & 0xC0, 0x80u)
          << "cut in a character";
    }
  }
}

// RegistryValueLogText writes the action, then root and key joined by one backslash, the quoted
// name, the type's name for its number (1 gives REG_SZ, 4 REG_DWORD) and the quoted data. The
// carriage return and line feed appear as <0x0D><0x0A>, so they do not break the log line.
TEST(RegistryRepairRules, LogLineHoldsWhatPutsTheValueBack) {
  EXPECT_EQ(RegistryValueLogText("Rewriting", "HKEY_LOCAL_MACHINE", kWinlogon, "Shell", 1,
                                 "Explorer.exe x\r\n"),
            "Rewriting registry value: key HKEY_LOCAL_MACHINE\\" + std::string(kWinlogon) +
                ", name \"Shell\", type REG_SZ, data \"Explorer.exe x<0x0D><0x0A>\"");
  // The DWORD's data is passed in already as text and is written unchanged.
  EXPECT_EQ(RegistryValueLogText("Deleting", "HKEY_CURRENT_USER", "K", "v", 4, "01000000"),
            "Deleting registry value: key HKEY_CURRENT_USER\\K, name \"v\", type REG_DWORD, data "
            "\"01000000\"");
}

// JoinThreatNames keeps each name once, in the order first seen, and joins them with " , "; an
// empty list gives empty text.
TEST(RegistryRepairRules, ThreatNamesAreJoinedOnce) {
  struct Case {
    std::vector<std::string> names;
    std::string joined;
  };
  // Repeats are found by whole names: "X" is not taken as part of "WormX".
  const Case cases[] = {
      {{}, ""},
      {{"Sality"}, "Sality"},
      {{"Sality", "Sality"}, "Sality"},
      {{"Sality", "Virut", "Sality", "Virut"}, "Sality , Virut"},
      {{"WormX", "X"}, "WormX , X"},  // a name ending another is still its own
  };
  for (const Case& c : cases) EXPECT_EQ(JoinThreatNames(c.names), c.joined);
}

}  // namespace
}  // namespace karvo::scan
