// The shield's real-time folder walks: which folders are walked, what each
// file goes to, how far a walk goes and what its end leaves; the word
// walk's entries; the file check's variants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detect/delimiter_lists.h"
#include "detect/heuristic_sample.h"
#include "shield/models/folder_walk_rules.h"
#include "shield/models/shield_model.h"

namespace karvo {
namespace {

// Builds a listing of files named f0.txt, f1.txt and so on, each 100 bytes long, well under the
// 2000 KB limit of the file checks.
std::vector<WalkListedFile> Files(size_t count) {
  std::vector<WalkListedFile> files;
  for (size_t i = 0; i < count; ++i) files.push_back({"f" + std::to_string(i) + ".txt", 100});
  return files;
}

// Only the last path component is measured, in characters rather than UTF-8 bytes. A drive root's
// component is empty, so a root is always walked.
TEST(ShieldFolderWalk, AFolderNamedByMoreThanFifteenCharactersIsNotWalked) {
  struct Case {
    const char* folder;
    bool walked;
  };
  const Case cases[] = {
      {"C:\\Documents and Settings", false},  // 22 characters
      {"E:\\", true},                         // a drive root: nothing after its "\"
      {"E:\\abcdefghijklmno", true},          // 15
      {"E:\\abcdefghijklmnop", false},        // 16
      {"E:\\a very long folder name\\Photos", true},  // only the last component counts
      // 15 Cyrillic characters: 30 bytes of UTF-8, still 15 characters.
      {"E:\\\xD0\xB0\xD0\xB1\xD0\xB2\xD0\xB3\xD0\xB4\xD0\xB5\xD0\xB6\xD0\xB7\xD0\xB8\xD0\xB9"
       "\xD0\xBA\xD0\xBB\xD0\xBC\xD0\xBD\xD0\xBE",
       true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WalksFolder(c.folder), c.walked) << c.folder;
    // A folder that is not walked checks nothing and leaves RtpHalt alone.
    ShieldModel shield;
    size_t checked = 0;
    // With protype "1", an Explorer walk sends each of these .txt files to the full file check.
    const FolderWalkEnd end =
        WalkFolderFiles(FolderWalkKind::kExplorer, c.folder, Files(3), "1", shield,
                        [&](const WalkListedFile&, WalkFileCheck) { ++checked; });
    // Three files are under both caps, so a walked folder checks all three, ends its listing and
    // sets RtpHalt.
    EXPECT_EQ(checked, c.walked ? 3u : 0u) << c.folder;
    EXPECT_EQ(shield.rtp_halt, c.walked) << c.folder;
    EXPECT_EQ(end.listing_ended, c.walked) << c.folder;
  }
}

TEST(ShieldFolderWalk, TheCapStopsAWalkWithoutEndingItsListing) {
  struct Case {
    FolderWalkKind kind;
    size_t files;
    size_t checked;
    bool listing_ended;  // RtpHalt set and the "SYSTEM" file taken
  };
  // The Explorer walk stops after 1000 files and the Process walk after 200. A listing exactly at
  // the cap still ends.
  const Case cases[] = {
      {FolderWalkKind::kExplorer, 0, 0, true},
      {FolderWalkKind::kExplorer, 1000, 1000, true},
      {FolderWalkKind::kExplorer, 1001, 1000, false},
      {FolderWalkKind::kProcess, 200, 200, true},
      {FolderWalkKind::kProcess, 201, 200, false},
      {FolderWalkKind::kProcess, 1000, 200, false},
  };
  for (const Case& c : cases) {
    ShieldModel shield;
    std::vector<std::string> checked;
    const FolderWalkEnd end = WalkFolderFiles(
        c.kind, "E:\\stick", Files(c.files), "1", shield,
        [&](const WalkListedFile& file, WalkFileCheck) { checked.push_back(file.name); });
    EXPECT_EQ(checked.size(), c.checked) << c.files;
    // Guarded because front() and back() of an empty vector are undefined, and c.checked - 1 would
    // wrap around at zero.
    if (!checked.empty()) {
      EXPECT_EQ(checked.front(), "f0.txt");  // listing order, from the first
      EXPECT_EQ(checked.back(), "f" + std::to_string(c.checked - 1) + ".txt");
    }
    // When the cap is reached with files left, the listing does not end and RtpHalt stays clear.
    EXPECT_EQ(end.listing_ended, c.listing_ended) << c.files;
    EXPECT_EQ(shield.rtp_halt, c.listing_ended) << c.files;
  }
}

TEST(ShieldFolderWalk, FilesMetWhileRtpHaltIsSetArePassedOverToTheListingsEnd) {
  // A warning (another handler's, in a yield of the walk) sets RtpHalt
  // during the third file: the rest are passed over, and the listing still
  // ends.
  ShieldModel shield;
  std::vector<std::string> checked;
  const FolderWalkEnd end = WalkFolderFiles(
      FolderWalkKind::kProcess, "C:\\Tools", Files(6), "1", shield,
      [&](const WalkListedFile& file, WalkFileCheck) {
        checked.push_back(file.name);
        // The callback sets RtpHalt after its third call, as a warning raised during the walk
        // would.
        if (checked.size() == 3) shield.rtp_halt = true;
      });
  EXPECT_EQ(checked, (std::vector<std::string>{"f0.txt", "f1.txt", "f2.txt"}));
  // looked_at counts every listed file, checked or passed over: 6, though only 3 were checked.
  EXPECT_EQ(end.looked_at, 6u);
  EXPECT_TRUE(end.listing_ended);
  EXPECT_TRUE(shield.rtp_halt);

  // Set before the walk: nothing is checked.
  ShieldModel halted;
  halted.rtp_halt = true;
  checked.clear();
  WalkFolderFiles(FolderWalkKind::kExplorer, "C:\\Tools", Files(4), "1", halted,
                  [&](const WalkListedFile& file, WalkFileCheck) { checked.push_back(file.name); });
  // A walk that finds RtpHalt already set checks no file.
  EXPECT_TRUE(checked.empty());
}

TEST(ShieldFolderWalk, EachFileGoesToTheCheckOfItsKindSizeAndProtectionLevel) {
  constexpr uint64_t kKb = 1024;
  struct Case {
    FolderWalkKind kind;
    const char* name;
    uint64_t length;
    const char* protype;
    WalkFileCheck check;
  };
  const FolderWalkKind kExplorer = FolderWalkKind::kExplorer, kProcess = FolderWalkKind::kProcess;
  // Protype "0" selects the basic variants, and any other value, even an empty one, selects the
  // full ones. A ".lnk" suffix in any case selects the shortcut checks, and "lnk.exe" shows that
  // only the suffix counts. For the size limit, 2000 KB + 5 bytes is 2000.0049 KB, which rounds to
  // 2000.00 and is checked, while + 6 bytes is 2000.0059 KB, which rounds to 2000.01 and is not.
  const Case cases[] = {
      {kExplorer, "a.exe", 60 * kKb, "1", WalkFileCheck::kFileCheck},
      {kExplorer, "a.exe", 60 * kKb, "2", WalkFileCheck::kFileCheck},
      {kExplorer, "a.exe", 60 * kKb, "", WalkFileCheck::kFileCheck},
      {kExplorer, "a.exe", 60 * kKb, "0", WalkFileCheck::kFileCheckBasic},
      {kProcess, "a.exe", 60 * kKb, "1", WalkFileCheck::kFileCheckProcess},
      {kProcess, "a.exe", 60 * kKb, "0", WalkFileCheck::kFileCheckBasicProcess},
      {kExplorer, "a.lnk", 10, "1", WalkFileCheck::kShortcutCheck},
      {kExplorer, "A.LNK", 10, "0", WalkFileCheck::kShortcutCheck},
      {kProcess, "a.Lnk", 10, "1", WalkFileCheck::kShortcutCheckProcess},
      // The size limit holds for the file checks only.
      {kExplorer, "big.lnk", 5000 * kKb, "1", WalkFileCheck::kShortcutCheck},
      // 2000 KB, rounded to two decimals, is checked; a kilobyte more is not.
      {kExplorer, "a.exe", 2000 * kKb, "1", WalkFileCheck::kFileCheck},
      {kExplorer, "a.exe", 2000 * kKb + 5, "1", WalkFileCheck::kFileCheck},   // 2000.00
      {kExplorer, "a.exe", 2000 * kKb + 6, "1", WalkFileCheck::kNone},           // 2000.01
      {kExplorer, "a.exe", 2001 * kKb, "1", WalkFileCheck::kNone},
      {kProcess, "a.exe", 2001 * kKb, "0", WalkFileCheck::kNone},
      {kExplorer, "lnk.exe", 10, "1", WalkFileCheck::kFileCheck},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FolderWalkCheckOf(c.kind, c.name, c.length, c.protype), c.check)
        << c.name << " " << c.length << " protype " << c.protype;
  }
}

TEST(ShieldFolderWalk, TheFileCheckVariantsDifferInPassesNameRuleAndDelimiters) {
  // Names the delimiter-list builder whose output each variant must match.
  enum class List { kFull, kBasic, kColon };
  struct Case {
    const char* what;
    const RtpVariant* variant;
    int svchost, lsass, other;  // passes at Expert protection
    bool name_rule;
    List list;
  };
  const Case cases[] = {
      {"RtpFileCheck", VariantOf(WalkFileCheck::kFileCheck), 3, 1, 1, true, List::kFull},
      {"RtpFileCheckBasic", VariantOf(WalkFileCheck::kFileCheckBasic), 1, 1, 3, false,
       List::kBasic},
      {"RtpFileCheckProcess", VariantOf(WalkFileCheck::kFileCheckProcess), 1, 1, 3, false,
       List::kFull},
      {"RtpFileCheckBasicProcess", VariantOf(WalkFileCheck::kFileCheckBasicProcess), 1, 1, 3,
       false, List::kBasic},
      {"RtpFileCheckSilent", &kRtpFileCheckSilent, 1, 1, 3, false, List::kFull},
      {"RtpPatternCheck", &kRtpPatternCheck, 1, 1, 0, false, List::kColon},
  };
  // The same chunk goes both to the expected builder and to RtpDelimiterList, so the two lists can
  // be compared directly.
  const std::string chunk = "12;name;";
  for (const Case& c : cases) {
    ASSERT_NE(c.variant, nullptr) << c.what;
    const RtpVariant& v = *c.variant;
    // At Expert protection only RtpFileCheck gives svchost three passes. The other variants give
    // the two system processes one pass and an ordinary program three, except RtpPatternCheck,
    // which gives it none.
    EXPECT_EQ(HeuristicPassCount("C:\\WINDOWS\\system32\\svchost.exe", ProtectionLevel::kExpert,
                                 v.passes),
              c.svchost)
        << c.what;
    EXPECT_EQ(HeuristicPassCount("C:\\WINDOWS\\system32\\LSASS.EXE", ProtectionLevel::kExpert,
                                 v.passes),
              c.lsass)
        << c.what;
    EXPECT_EQ(HeuristicPassCount("E:\\game.exe", ProtectionLevel::kExpert, v.passes), c.other)
        << c.what;
    // Below Expert protection every variant makes one pass.
    EXPECT_EQ(HeuristicPassCount("E:\\svchost.exe", ProtectionLevel::kTotal, v.passes), 1)
        << c.what;
    EXPECT_EQ(v.name_rule, c.name_rule) << c.what;
    const DelimiterList expected = c.list == List::kFull    ? FullDelimiterList(chunk)
                                   : c.list == List::kBasic ? BasicDelimiterList(chunk)
                                                            : DelimiterList{":"};
    EXPECT_EQ(RtpDelimiterList(v.delimiters, chunk), expected) << c.what;
  }
  // The shortcut checks have no file-check variant.
  EXPECT_EQ(VariantOf(WalkFileCheck::kShortcutCheck), nullptr);
  EXPECT_EQ(VariantOf(WalkFileCheck::kShortcutCheckProcess), nullptr);
}

TEST(ShieldFolderWalk, TheWordWalkTakesEveryFileButTheExcludedAndEndsHalted) {
  struct Case {
    const char* what;
    const char* folder;
    bool halted_before;
    size_t halt_after;  // a check sets RtpHalt after this many (0: none does)
    std::vector<std::string> checked;
    bool halted_after;
  };
  // b.txt's 9000000 bytes test that the word walk applies no size limit.
  const std::vector<WalkListedFile> listing = {
      {"a.txt", 10}, {"KARVO_AV.exe", 10}, {"b.txt", 9000000}, {"c.txt", 10}};
  const Case cases[] = {
      {"every file but the program's own, whatever its length", "E:\\stick", false, 0,
       {"E:\\stick\\a.txt", "E:\\stick\\b.txt", "E:\\stick\\c.txt"}, true},
      {"a trailing backslash", "E:\\", false, 0, {"E:\\a.txt", "E:\\b.txt", "E:\\c.txt"}, true},
      {"a warning stops the walk", "E:\\stick", false, 1, {"E:\\stick\\a.txt"}, true},
      {"halted before: nothing", "E:\\stick", true, 0, {}, true},
      {"a name, not a path: nothing", "Desktop", false, 0, {}, false},
  };
  for (const Case& c : cases) {
    ShieldModel shield;
    shield.rtp_halt = c.halted_before;
    std::vector<std::string> checked;
    // Joins the folder and file name with one backslash, not doubling a root's own. The first
    // callback leaves out any path the predicate matches.
    WalkWordFolder(
        c.folder, listing, shield,
        [](const std::string& path) { return path.find("KARVO_AV") != std::string::npos; },
        [&](const std::string& path) {
          checked.push_back(path);
          // A halt_after of 0 never matches, since the count is at least one after the push.
          if (checked.size() == c.halt_after) shield.rtp_halt = true;
        });
    EXPECT_EQ(checked, c.checked) << c.what;
    // A walk of a path ends with RtpHalt set even when no check set it. A bare name is not walked
    // at all and leaves RtpHalt clear.
    EXPECT_EQ(shield.rtp_halt, c.halted_after) << c.what;
  }
  // A folder without entries ends halted too.
  ShieldModel shield;
  // An empty listing checks nothing yet still ends halted.
  WalkWordFolder("E:\\empty", {}, shield, [](const std::string&) { return false; },
                 [](const std::string&) {});
  EXPECT_TRUE(shield.rtp_halt);
}

}  // namespace
}  // namespace karvo
