// Decision rules of the process toolkit and the drive hygiene routines, and
// what is given back after a shortcut worm.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "remedy/critical_processes.h"
#include "remedy/hidden_items.h"
#include "remedy/hygiene_rules.h"
#include "remedy/process_rules.h"

namespace karvo {
namespace {

// One NormalizeProcessPath case: the path as the system reports it, and the result.
struct NormalizeCase {
  const char* path;
  const char* expected;
};

class NormalizeProcessPathTest : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeProcessPathTest, Normalizes) {
  // NormalizeProcessPath is given the Windows folder, which takes the place of "\SystemRoot" and
  // keeps its own case in the result.
  EXPECT_EQ(NormalizeProcessPath(GetParam().path, "C:\\WINDOWS"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizeProcessPathTest,
    ::testing::Values(
        NormalizeCase{"\\SystemRoot\\System32\\smss.exe", "C:\\WINDOWS\\system32\\smss.exe"},
        NormalizeCase{"\\??\\C:\\x.exe", "C:\\x.exe"},
        NormalizeCase{"\\??\\C:\\WINDOWS\\system32\\winlogon.exe",
                      "C:\\WINDOWS\\system32\\winlogon.exe"},
        // Both forms: the whole path is lower-cased first.
        NormalizeCase{"\\??\\\\SYSTEMROOT\\A.EXE", "C:\\WINDOWS\\a.exe"},
        // Ordinary paths keep their case.
        NormalizeCase{"C:\\Program Files\\App\\App.EXE", "C:\\Program Files\\App\\App.EXE"},
        // "\systemroot" only counts as a folder of its own.
        NormalizeCase{"D:\\SystemRootKit\\x.exe", "D:\\SystemRootKit\\x.exe"},
        NormalizeCase{"", ""}));

TEST(ProcessRulesTest, KernelStylePaths) {
  EXPECT_TRUE(IsKernelStylePath("\\??\\C:\\x.exe"));
  EXPECT_TRUE(IsKernelStylePath("\\SystemRoot\\System32\\smss.exe"));
  EXPECT_FALSE(IsKernelStylePath("C:\\SystemRoot\\x.exe"));
  EXPECT_FALSE(IsKernelStylePath("\\??"));
  EXPECT_FALSE(IsKernelStylePath(""));
}

// Only the exact texts "1" and "0" choose a mode, so neither " 1" nor "10" is read as a number.
TEST(ProcessRulesTest, EndModeFollowsTheOption) {
  EXPECT_EQ(EndModeFromOption("1"), EndMode::kProcessAlone);
  EXPECT_EQ(EndModeFromOption("0"), EndMode::kProcessTree);
  for (const char* other : {"", " 1", "10", "2", "true"}) {
    EXPECT_EQ(EndModeFromOption(other), EndMode::kNone) << other;
  }
}

// A name counts as the command shell when it ends in "cmd.exe" in any case, so "xcmd.exe" matches
// too. The " *32" suffix after it is also accepted. Other extensions, or a longer ending, are not.
TEST(ProcessRulesTest, CommandShellNames) {
  for (const char* shell : {"cmd.exe", "CMD.EXE", "Cmd.Exe", "xcmd.exe", "cmd.exe *32"}) {
    EXPECT_TRUE(IsCommandShellName(shell)) << shell;
  }
  for (const char* other : {"cmd.com", "command.com", "cmd.exe.bak", "", "cmd"}) {
    EXPECT_FALSE(IsCommandShellName(other)) << other;
  }
}

// Titles are compared after upper-casing both; an empty title never matches, not even another
// empty one.
TEST(ProcessRulesTest, FileTitlesMatchUpperCasedAndNeverWhenEmpty) {
  EXPECT_TRUE(SameFileTitle("virus.exe", "VIRUS.EXE"));
  EXPECT_TRUE(SameFileTitle("a & b.exe", "A & B.exe"));
  EXPECT_FALSE(SameFileTitle("virus.exe", "virus.com"));
  EXPECT_FALSE(SameFileTitle("", ""));
  EXPECT_FALSE(SameFileTitle("virus.exe", ""));
}

// A small process table: 10 started 20 and 30; 20 started 40; 50 names 10
// as its parent but is older than 10 (an earlier process numbered 10 started
// it); 60's creation time is unknown.
class ProcessTreeTest : public ::testing::Test {
 protected:
  // Each node is PID, parent PID, creation time and whether that time is known. A node counts as a
  // child only if its time is known and not earlier than its parent's. 50 (time 50) is older than
  // 10 (time 100), and 60's time is unknown, so neither is in 10's tree. 70's parent 99 is not in
  // the table.
  std::vector<ProcessNode> nodes_ = {
      {4, 0, 1, true},     {10, 4, 100, true}, {20, 10, 110, true}, {30, 10, 120, true},
      {40, 20, 130, true}, {50, 10, 50, true}, {60, 10, 0, false},  {70, 99, 140, true},
  };
};

TEST_F(ProcessTreeTest, RootThenDescendantsBreadthFirst) {
  // Breadth first: 10, then its children 20 and 30 in table order, then 20's child 40.
  EXPECT_EQ(ProcessTree(10, nodes_), (std::vector<uint32_t>{10, 20, 30, 40}));
  EXPECT_EQ(ProcessTree(20, nodes_), (std::vector<uint32_t>{20, 40}));
}

// A leaf, a process that counts as nobody's child, and a PID missing from the table each give a
// tree of the root alone.
TEST_F(ProcessTreeTest, LeafAndUnknownRootEndOnlyThemselves) {
  EXPECT_EQ(ProcessTree(40, nodes_), (std::vector<uint32_t>{40}));
  EXPECT_EQ(ProcessTree(60, nodes_), (std::vector<uint32_t>{60}));
  EXPECT_EQ(ProcessTree(999, nodes_), (std::vector<uint32_t>{999}));
}

TEST_F(ProcessTreeTest, ACycleOfParentsEnds) {
  // Parent numbers can point at each other after reuse; the walk must stop.
  std::vector<ProcessNode> cycle = {{1, 2, 10, true}, {2, 1, 10, true}, {3, 3, 10, true}};
  // 2 counts as 1's child since equal creation times are allowed, yet the walk never returns to 1;
  // 3, its own parent, is listed once.
  EXPECT_EQ(ProcessTree(1, cycle), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(ProcessTree(3, cycle), (std::vector<uint32_t>{3}));
}

// The three account names match in any case, but not with surrounding spaces, a domain prefix or a
// spelling without the space. Empty text, an owner that could not be read, counts as a service
// account.
TEST(ProcessRulesTest, ServiceAccountsAndUnreadableOwners) {
  for (const char* owner : {"SYSTEM", "system", "LOCAL SERVICE", "Local Service",
                            "NETWORK SERVICE", ""}) {
    EXPECT_TRUE(CountsAsServiceAccount(owner)) << '"' << owner << '"';
  }
  for (const char* owner : {"ana", "Administrator", "SYSTEMS", "LOCALSERVICE", " SYSTEM",
                            "NT AUTHORITY\\SYSTEM"}) {
    EXPECT_FALSE(CountsAsServiceAccount(owner)) << owner;
  }
}

// Only authority 5 with exactly one sub-authority of 18, 19 or 20 (S-1-5-18, -19 and -20) names an
// account. A longer list, an empty one or another authority gives empty text.
TEST(ProcessRulesTest, ServiceAccountsByTheirWellKnownIdentifiers) {
  struct Case {
    uint64_t authority;
    std::vector<uint32_t> subs;
    const char* account;
  };
  for (const Case& c : {Case{5, {18}, "SYSTEM"}, Case{5, {19}, "LOCAL SERVICE"},
                        Case{5, {20}, "NETWORK SERVICE"},
                        Case{5, {21, 1, 2, 3, 1000}, ""},  // a user
                        Case{5, {18, 1}, ""}, Case{5, {}, ""}, Case{16, {18}, ""},
                        Case{1, {0}, ""}, Case{5, {32}, ""}}) {
    EXPECT_EQ(ServiceAccountOfSid(c.authority, c.subs), c.account) << c.authority;
  }
}

// The deny list, by where a process's image lies. The program runs as PID
// 1000 from "D:\Tools\KARVO"; the system folder is "C:\WINDOWS\system32"
// and, on 64-bit Windows, "C:\Windows\SysWOW64" too.
constexpr uint32_t kSelf = 1000;
constexpr char kSystem32[] = "C:\\WINDOWS\\system32";
constexpr char kProgram[] = "D:\\Tools\\KARVO";
// A user's folder, where Windows' own process names are judged like any other program.
constexpr char kUser[] = "C:\\Documents and Settings\\ana\\Application Data";

// One deny-list case. The checked file and name default to empty, and marked to nullopt: the
// system says nothing about the process.
struct DenyCase {
  const char* what;
  uint32_t pid;
  std::string image;
  ProcessVerdict verdict;
  std::string checked_file = "";
  std::string name = "";
  std::optional<bool> marked = std::nullopt;
};

class DenyListTest : public ::testing::TestWithParam<DenyCase> {};

TEST_P(DenyListTest, JudgesByPlace) {
  const DenyCase& c = GetParam();
  // Every case gets both system folders and the program's folder; the caller's own PID is kSelf.
  ProcessFacts facts;
  facts.pid = c.pid;
  facts.self_pid = kSelf;
  facts.name = c.name;
  facts.image = c.image;
  facts.checked_file = c.checked_file;
  facts.system_folders = {kSystem32, "C:\\Windows\\SysWOW64"};
  facts.program_folder = kProgram;
  facts.marked_critical = c.marked;
  // PIDs 0 and 4 and kSelf are spared whatever their image. marked_critical true spares a process
  // anywhere, while false takes nothing from what its place grants. An empty or bare-name image
  // gives kImageUnknown unless checked_file's title matches the name without case; then that
  // file's place decides. A readable image outweighs checked_file.
  EXPECT_EQ(JudgeProcess(facts), c.verdict) << c.what;
}

// Joins a folder and a file name with one backslash.
std::string In(const char* folder, const char* name) { return std::string(folder) + "\\" + name; }

// Short names for the three verdicts the table expects.
constexpr ProcessVerdict kSpared = ProcessVerdict::kCritical;
constexpr ProcessVerdict kTouch = ProcessVerdict::kMayTouch;
constexpr ProcessVerdict kUnseen = ProcessVerdict::kImageUnknown;

// Windows' process names are spared only directly in a system folder. In a subfolder, on another
// drive, in the Windows folder, or in a folder that only begins alike, they are programs like any
// other, and svchost.exe is not among them. The program's two files are spared only in the
// program's folder, compared without case.
INSTANTIATE_TEST_SUITE_P(
    Cases, DenyListTest,
    ::testing::Values(
        // Windows' processes in the system folder, written as the system
        // gives their paths, in any case.
        DenyCase{"csrss.exe in System32", 400, In(kSystem32, "csrss.exe"), kSpared},
        DenyCase{"upper case", 400, "C:\\WINDOWS\\SYSTEM32\\CSRSS.EXE", kSpared},
        DenyCase{"forward slashes", 400, "C:/WINDOWS/system32/csrss.exe", kSpared},
        DenyCase{"\\??\\ prefix", 400, "\\??\\C:\\WINDOWS\\system32\\winlogon.exe",
                 kSpared},
        DenyCase{"\\\\?\\ prefix", 400, "\\\\?\\C:\\WINDOWS\\system32\\lsass.exe",
                 kSpared},
        DenyCase{"smss.exe", 320, In(kSystem32, "smss.exe"), kSpared},
        DenyCase{"wininit.exe", 410, In(kSystem32, "WinInit.exe"), kSpared},
        DenyCase{"services.exe", 430, In(kSystem32, "services.exe"), kSpared},
        DenyCase{"in the 64-bit Windows' other system folder", 430,
                 "C:\\Windows\\SysWOW64\\services.exe", kSpared},
        // The same names anywhere else are programs like any other.
        DenyCase{"csrss.exe in a user's folder", 700, In(kUser, "csrss.exe"), kTouch},
        DenyCase{"lsass.exe in a user's folder", 700, In(kUser, "LSASS.EXE"), kTouch},
        DenyCase{"winlogon.exe in the Windows folder", 700, "C:\\WINDOWS\\winlogon.exe",
                 kTouch},
        DenyCase{"smss.exe below the system folder", 700, In(kSystem32, "dllcache\\smss.exe"),
                 kTouch},
        DenyCase{"services.exe on another drive's System32", 700,
                 "D:\\WINDOWS\\system32\\services.exe",
                 kTouch},
        DenyCase{"a system folder that only begins alike", 700, "C:\\WINDOWS\\system32x\\csrss.exe",
                 kTouch},
        DenyCase{"another program in the system folder", 700, In(kSystem32, "svchost.exe"),
                 kTouch},
        DenyCase{"a name that only looks alike", 700, In(kSystem32, "csrss.exe.exe"),
                 kTouch},
        // The program and its launcher, in the program's folder only.
        DenyCase{"the program", 500, In(kProgram, "KARVO_AV.exe"), kSpared},
        DenyCase{"the launcher", 510, "d:\\tools\\karvo\\karvo_start.EXE", kSpared},
        DenyCase{"the program's name elsewhere", 700, "D:\\copy\\KARVO_AV.exe", kTouch},
        DenyCase{"the launcher's name in the system folder", 700, In(kSystem32, "KARVO_START.exe"),
                 kTouch},
        DenyCase{"another file of the program's folder", 700, In(kProgram, "KARVO_AV.exe.exe"),
                 kTouch},
        // PID 0, PID 4 and the caller itself, whatever their images.
        DenyCase{"the idle process", 0, "", kSpared},
        DenyCase{"the kernel", 4, In(kUser, "virus.exe"), kSpared},
        DenyCase{"the caller", kSelf, In(kUser, "virus.exe"), kSpared},
        // What the system marks critical stays, wherever it lies.
        DenyCase{"marked critical", 700, In(kUser, "virus.exe"), kSpared, "", "", true},
        DenyCase{"marked not critical", 700, In(kSystem32, "csrss.exe"), kSpared, "",
                 "", false},
        DenyCase{"unmarked in a user's folder", 700, In(kUser, "csrss.exe"), kTouch,
                 "", "", false},
        // An image that cannot be read: no rule by name ends it; a check of
        // its file, by its PID, does, judged by the file it checked.
        DenyCase{"unreadable, chosen by a rule", 600, "", kUnseen, "",
                 "csrss.exe"},
        DenyCase{"unreadable, a bare name", 600, "csrss.exe", kUnseen},
        DenyCase{"unreadable, its file checked", 600, "", kTouch,
                 In(kUser, "csrss.exe"), "csrss.exe"},
        DenyCase{"unreadable, the checked file is Windows' own", 600, "", kSpared,
                 In(kSystem32, "csrss.exe"), "CSRSS.EXE"},
        DenyCase{"unreadable, the PID runs another program now", 600, "",
                 kUnseen, In(kUser, "virus.exe"), "csrss.exe"},
        DenyCase{"readable: the image counts, not the checked file", 600,
                 In(kSystem32, "csrss.exe"),
                 kSpared, In(kUser, "csrss.exe"), "csrss.exe"}),
    [](const ::testing::TestParamInfo<DenyCase>& case_info) {
      // Instances are named by index because parameter names may hold only letters, digits and
      // underscores, and the descriptions hold spaces and backslashes.
      return std::to_string(case_info.index);
    });

// SameFolder ignores case and a trailing separator, and reads "\\?\" and forward slashes like the
// plain form. A folder that is only a prefix of the other is not the same, and two empty paths
// never are.
TEST(DenyListTest, FoldersCompareWithoutCaseAndTrailingSeparators) {
  EXPECT_TRUE(SameFolder("C:\\WINDOWS\\system32", "c:\\windows\\SYSTEM32\\"));
  EXPECT_TRUE(SameFolder("\\\\?\\C:\\WINDOWS\\system32", "C:/WINDOWS/system32"));
  EXPECT_FALSE(SameFolder("C:\\WINDOWS\\system32", "C:\\WINDOWS\\system"));
  EXPECT_FALSE(SameFolder("", ""));
}

TEST(ProcessRulesTest, InvalidIndexDescription) {
  // The index is written as given, a negative one with its sign.
  EXPECT_EQ(InvalidIndexDescription(5), "invalid index, index [5] not found");
  EXPECT_EQ(InvalidIndexDescription(-1), "invalid index, index [-1] not found");
}

// Codes 0 and 2 to 6 have names; 1 and anything past 6 give empty text.
TEST(HygieneRulesTest, DriveTypeNames) {
  EXPECT_EQ(DriveTypeNameFor(0), "Unknown");
  EXPECT_EQ(DriveTypeNameFor(1), "");  // no such drive
  EXPECT_EQ(DriveTypeNameFor(2), "Removable");
  EXPECT_EQ(DriveTypeNameFor(3), "Fixed");
  EXPECT_EQ(DriveTypeNameFor(4), "Network");
  EXPECT_EQ(DriveTypeNameFor(5), "CD-ROM");
  EXPECT_EQ(DriveTypeNameFor(6), "RAM Disk");
  EXPECT_EQ(DriveTypeNameFor(7), "");
}

// A drive-letter path gives its letter, colon and a backslash, in the case given. A UNC path needs
// both server and share and gives them with a trailing backslash. A relative path, a digit before
// the colon, or empty input gives empty text.
TEST(HygieneRulesTest, DriveRoots) {
  EXPECT_EQ(DriveRootOf("E:\\x\\photo.LNK"), "E:\\");
  EXPECT_EQ(DriveRootOf("c:"), "c:\\");
  EXPECT_EQ(DriveRootOf("\\\\server\\share\\dir\\f.exe"), "\\\\server\\share\\");
  EXPECT_EQ(DriveRootOf("\\\\server\\share"), "\\\\server\\share\\");
  EXPECT_EQ(DriveRootOf("\\\\server\\"), "");
  EXPECT_EQ(DriveRootOf("\\\\"), "");
  EXPECT_EQ(DriveRootOf("relative\\x"), "");
  EXPECT_EQ(DriveRootOf("1:\\x"), "");
  EXPECT_EQ(DriveRootOf(""), "");
}

// Only a letter followed by a colon gives a drive, and no backslash is needed after it; UNC paths
// and bare names give empty text.
TEST(HygieneRulesTest, OwnDriveOnlyForDriveLetterPaths) {
  EXPECT_EQ(DriveLetterOf("E:\\x\\photo.LNK"), "E:");
  EXPECT_EQ(DriveLetterOf("e:autorun.inf"), "e:");
  EXPECT_EQ(DriveLetterOf("\\\\server\\share\\x.lnk"), "");
  EXPECT_EQ(DriveLetterOf("x.lnk"), "");
  EXPECT_EQ(DriveLetterOf("E"), "");
}

// Any file with the .lnk extension, in any case, needs the drives cleaned, and so does any name
// ending in autorun.inf, "myautorun.inf" included. A ".lnk.exe" or "autorun.ini" does not.
TEST(HygieneRulesTest, ShortcutsAndAutorunFilesCleanTheDrives) {
  for (const char* path : {"E:\\x\\photo.LNK", "e:\\a.lnk", "D:\\AUTORUN.INF", "C:\\x\\autorun.inf",
                           "C:\\x\\myautorun.inf"}) {
    EXPECT_TRUE(NeedsDriveCleaning(path)) << path;
  }
  for (const char* path : {"E:\\x\\photo.lnk.exe", "E:\\autorun.ini", "E:\\x.exe", ""}) {
    EXPECT_FALSE(NeedsDriveCleaning(path)) << path;
  }
}

// Sizes from 1 to 32767 inclusive are cleaned; an empty file and 32768 or more are not.
TEST(HygieneRulesTest, AutorunSizesTheDriveLoopCleans) {
  EXPECT_FALSE(IsCleanedAutorunSize(0));
  EXPECT_TRUE(IsCleanedAutorunSize(1));
  EXPECT_TRUE(IsCleanedAutorunSize(32767));
  EXPECT_FALSE(IsCleanedAutorunSize(32768));
  EXPECT_FALSE(IsCleanedAutorunSize(40000));
}

// The decoy source is the program's file name with a second ".exe", inside the folder passed.
// FolderDecoyPath uses only the drive of its first argument, "C:" from "C:\WINDOWS", and picks the
// x86 program folder when its flag is set.
TEST(HygieneRulesTest, DecoyPlaces) {
  EXPECT_EQ(DecoySourcePath("C:\\Program Files\\KARVO"),
            "C:\\Program Files\\KARVO\\KARVO_AV.exe.exe");
  EXPECT_EQ(DriveDecoyPath("D:"), "D:\\autorun.inf");
  EXPECT_EQ(FolderDecoyPath("C:", false), "C:\\Program Files\\Microsoft");
  EXPECT_EQ(FolderDecoyPath("C:\\WINDOWS", true), "C:\\Program Files (x86)\\Microsoft");
  EXPECT_EQ(RecyclerPath("E:"), "E:\\Recycler");
}

TEST(HygieneRulesTest, Texts) {
  // The texts are compared byte for byte, the two spaces before the second tag included.
  EXPECT_EQ(ThreatDeletedText("Variant virus!"), "KARVO <Variant virus!>  KARVO");
  EXPECT_EQ(ThreatSurvivedText("Variant virus!"), "Program\r\nVariant virus!");
  // LockedFolderInnerName puts the mark it is given on both sides of the name, the fallback mark
  // or any other.
  EXPECT_EQ(LockedFolderInnerName("setup.exe", kLockedFolderMarkFallback),
            "\xC2\x81setup.exe\xC2\x81");
  EXPECT_EQ(LockedFolderInnerName("\xD0\xB2.exe", "\xD0\x83"), "\xD0\x83\xD0\xB2.exe\xD0\x83");
  EXPECT_EQ(WithTrailingBackslash("C:\\KARVO"), "C:\\KARVO\\");
  EXPECT_EQ(WithTrailingBackslash("C:\\"), "C:\\");
  // A backslash is added only when missing, so empty text becomes a lone backslash.
  EXPECT_EQ(WithTrailingBackslash(""), "\\");
}

// Which items of a stick are shown again after its worm pieces were taken:
// hidden+system items of the root and what a worm shortcut opened, never
// what is kept hidden on purpose, the worm's own pieces or the program's
// files; read-only and archive stay.
TEST(HiddenItemsTest, WhatIsGivenBack) {
  // The read-only, hidden, system, directory and archive bits; every case is built from these.
  constexpr uint32_t kH = 0x02, kS = 0x04, kR = 0x01, kA = 0x20, kD = 0x10;
  struct Case {
    const char* path;
    uint32_t attributes;
    bool in_root, opened;
    uint32_t after;  // 0: not given back
  };
  // A root item comes back only if both hidden and system; an item a worm shortcut opened comes
  // back if hidden. It loses hidden, system and the directory bit, keeping read-only and archive,
  // and gets 0x80 if nothing is left: Photos, 0x16, gets 0x80; Notes, 0x17, keeps 0x01. System
  // Volume Information, both recycle folders, desktop.ini, autorun.inf, taken pieces and the
  // program folder never come back.
  const Case cases[] = {
      {"E:\\Photos", kD | kH | kS, true, true, 0x80},
      {"E:\\Notes", kD | kH | kS | kR, true, false, kR},
      {"E:\\thesis.doc", kA | kH | kS, true, false, kA},
      {"E:\\only hidden", kD | kH, true, false, 0},
      {"E:\\only system", kA | kS, true, false, 0},
      {"E:\\deep\\Music", kD | kH, false, true, 0x80},
      {"E:\\deep\\plain", kD, false, true, 0},
      {"E:\\System Volume Information", kD | kH | kS, true, false, 0},
      {"E:\\RECYCLER", kD | kH | kS, true, true, 0},
      {"E:\\$Recycle.Bin", kD | kH | kS, true, false, 0},
      {"E:\\desktop.ini", kA | kH | kS, true, false, 0},
      {"E:\\autorun.inf", kR | kH | kS, true, false, 0},
      {"E:\\x.vbs", kA | kH | kS, true, false, 0},  // a worm piece left behind
      {"E:\\KARVO\\KARVO_AV.exe", kA | kH | kS, false, true, 0},
      {"E:\\Photos", kD | kH | kS, true, true, 0},  // listed twice
  };
  GiveBackInput input;
  input.drive = DriveKind::kRemovable;
  input.worm_pieces_taken = true;
  // The piece list is matched without case: "E:\X.VBS" keeps "E:\x.vbs" hidden.
  input.pieces = {"E:\\X.VBS"};
  input.program_folder = "E:\\KARVO";
  for (const Case& c : cases) input.items.push_back({c.path, c.attributes, c.in_root, c.opened});

  const std::vector<GiveBack> back = ItemsToGiveBack(input);
  // The expected list is the case order with each path once, so ItemsToGiveBack keeps input order
  // and drops repeats.
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    if (c.after != 0 && std::find(expected.begin(), expected.end(), c.path) == expected.end())
      expected.push_back(c.path);
  }
  std::vector<std::string> got;
  for (const GiveBack& b : back) got.push_back(b.path);
  EXPECT_EQ(got, expected);
  // Each returned item is compared with the first case of its path, so the repeated Photos, whose
  // after is 0, is never compared.
  for (const GiveBack& b : back) {
    for (const Case& c : cases) {
      if (c.path != b.path) continue;
      SCOPED_TRACE(c.path);
      EXPECT_EQ(b.attributes_before, c.attributes);
      EXPECT_EQ(b.attributes_after, c.after);
      // The folder field follows the directory bit of the attributes before.
      EXPECT_EQ(b.folder, (c.attributes & kD) != 0);
      break;
    }
  }

  // Nothing where no worm piece was taken, nor on a drive that is not
  // removable.
  GiveBackInput untouched = input;
  // With no worm piece taken, nothing is given back, however the items are marked.
  untouched.worm_pieces_taken = false;
  EXPECT_TRUE(ItemsToGiveBack(untouched).empty());
  // Every drive kind but removable gives nothing as well.
  for (DriveKind drive : {DriveKind::kFixed, DriveKind::kNetwork, DriveKind::kOptical,
                          DriveKind::kRamDisk, DriveKind::kUnknown}) {
    GiveBackInput other = input;
    other.drive = drive;
    EXPECT_TRUE(ItemsToGiveBack(other).empty());
  }
}

// The line calls the item a folder or a file by its folder field and words the outcome by the
// second argument. 0x16 is the directory, hidden and system bits; 0x26 is archive, hidden and
// system.
TEST(HiddenItemsTest, LogLinesNameTheItemAndWhatHappened) {
  GiveBack folder{"E:\\Photos", 0x16, 0x80, true};
  EXPECT_EQ(GiveBackLogLine(folder, true),
            "Hidden by worm, Restored: the folder E:\\Photos is shown again (hidden and system "
            "attributes cleared)");
  GiveBack file{"E:\\a.doc", 0x26, 0x20, false};
  EXPECT_EQ(GiveBackLogLine(file, false),
            "Hidden by worm, Restore failed: the file E:\\a.doc keeps its hidden and system "
            "attributes (they could not be cleared)");
}

}  // namespace
}  // namespace karvo
