// Decision rules of the process toolkit and the drive hygiene routines, and
// what is given back after a shortcut worm.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "remedy/critical_processes.h"
#include "remedy/hidden_items.h"
#include "remedy/hygiene_rules.h"
#include "remedy/process_rules.h"

namespace karvo {
namespace {

struct NormalizeCase {
  const char* path;
  const char* expected;
};

class NormalizeProcessPathTest : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeProcessPathTest, Normalizes) {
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

TEST(ProcessRulesTest, EndModeFollowsTheOption) {
  EXPECT_EQ(EndModeFromOption("1"), EndMode::kProcessAlone);
  EXPECT_EQ(EndModeFromOption("0"), EndMode::kProcessTree);
  for (const char* other : {"", " 1", "10", "2", "true"}) {
    EXPECT_EQ(EndModeFromOption(other), EndMode::kNone) << other;
  }
}

TEST(ProcessRulesTest, CommandShellNames) {
  for (const char* shell : {"cmd.exe", "CMD.EXE", "Cmd.Exe", "xcmd.exe", "cmd.exe *32"}) {
    EXPECT_TRUE(IsCommandShellName(shell)) << shell;
  }
  for (const char* other : {"cmd.com", "command.com", "cmd.exe.bak", "", "cmd"}) {
    EXPECT_FALSE(IsCommandShellName(other)) << other;
  }
}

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
  std::vector<ProcessNode> nodes_ = {
      {4, 0, 1, true},     {10, 4, 100, true}, {20, 10, 110, true}, {30, 10, 120, true},
      {40, 20, 130, true}, {50, 10, 50, true}, {60, 10, 0, false},  {70, 99, 140, true},
  };
};

TEST_F(ProcessTreeTest, RootThenDescendantsBreadthFirst) {
  EXPECT_EQ(ProcessTree(10, nodes_), (std::vector<uint32_t>{10, 20, 30, 40}));
  EXPECT_EQ(ProcessTree(20, nodes_), (std::vector<uint32_t>{20, 40}));
}

TEST_F(ProcessTreeTest, LeafAndUnknownRootEndOnlyThemselves) {
  EXPECT_EQ(ProcessTree(40, nodes_), (std::vector<uint32_t>{40}));
  EXPECT_EQ(ProcessTree(60, nodes_), (std::vector<uint32_t>{60}));
  EXPECT_EQ(ProcessTree(999, nodes_), (std::vector<uint32_t>{999}));
}

TEST_F(ProcessTreeTest, ACycleOfParentsEnds) {
  // Parent numbers can point at each other after reuse; the walk must stop.
  std::vector<ProcessNode> cycle = {{1, 2, 10, true}, {2, 1, 10, true}, {3, 3, 10, true}};
  EXPECT_EQ(ProcessTree(1, cycle), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(ProcessTree(3, cycle), (std::vector<uint32_t>{3}));
}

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

// The deny list, by image name or path. The program runs as PID 1000 here.
constexpr uint32_t kSelf = 1000;

struct CriticalCase {
  uint32_t pid;
  const char* image;
  bool critical;
};

class CriticalProcessTest : public ::testing::TestWithParam<CriticalCase> {};

TEST_P(CriticalProcessTest, Decides) {
  EXPECT_EQ(IsCriticalProcess(GetParam().pid, GetParam().image, kSelf), GetParam().critical)
      << GetParam().pid << " " << GetParam().image;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CriticalProcessTest,
    ::testing::Values(
        // Windows' own processes, in any case, as names and as paths.
        CriticalCase{4, "System", true}, CriticalCase{8, "SYSTEM", true},
        CriticalCase{320, "smss.exe", true},
        CriticalCase{320, "\\SystemRoot\\System32\\smss.exe", true},
        CriticalCase{400, "CSRSS.EXE", true},
        CriticalCase{400, "C:\\WINDOWS\\system32\\csrss.exe", true},
        CriticalCase{400, "C:/WINDOWS/system32/csrss.exe", true},
        CriticalCase{410, "WinInit.exe", true}, CriticalCase{420, "winlogon.exe", true},
        CriticalCase{430, "services.exe", true}, CriticalCase{440, "lsass.exe", true},
        // The program and its launcher, wherever they lie.
        CriticalCase{500, "KARVO_AV.exe", true},
        CriticalCase{510, "D:\\copy\\karvo_start.EXE", true},
        // PID 0, PID 4 and the caller itself, whatever their names.
        CriticalCase{0, "[System Process]", true}, CriticalCase{4, "virus.exe", true},
        CriticalCase{kSelf, "virus.exe", true},
        // An image that could not be read.
        CriticalCase{600, "", true}, CriticalCase{600, "C:\\dir\\", true},
        // Names that only look alike.
        CriticalCase{700, "csrss.exe.exe", false}, CriticalCase{700, "xcsrss.exe", false},
        CriticalCase{700, "csrss", false}, CriticalCase{700, "Systems", false},
        CriticalCase{700, "svchost.exe", false}, CriticalCase{700, "explorer.exe", false},
        CriticalCase{700, "KARVO_AV.exe.exe", false}, CriticalCase{700, "KARVO_AV.ex_", false},
        CriticalCase{700, "C:\\csrss.exe\\dropper.exe", false},
        CriticalCase{8, "virus.exe", false}));

TEST(ProcessRulesTest, InvalidIndexDescription) {
  EXPECT_EQ(InvalidIndexDescription(5), "invalid index, index [5] not found");
  EXPECT_EQ(InvalidIndexDescription(-1), "invalid index, index [-1] not found");
}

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

TEST(HygieneRulesTest, OwnDriveOnlyForDriveLetterPaths) {
  EXPECT_EQ(DriveLetterOf("E:\\x\\photo.LNK"), "E:");
  EXPECT_EQ(DriveLetterOf("e:autorun.inf"), "e:");
  EXPECT_EQ(DriveLetterOf("\\\\server\\share\\x.lnk"), "");
  EXPECT_EQ(DriveLetterOf("x.lnk"), "");
  EXPECT_EQ(DriveLetterOf("E"), "");
}

TEST(HygieneRulesTest, ShortcutsAndAutorunFilesCleanTheDrives) {
  for (const char* path : {"E:\\x\\photo.LNK", "e:\\a.lnk", "D:\\AUTORUN.INF", "C:\\x\\autorun.inf",
                           "C:\\x\\myautorun.inf"}) {
    EXPECT_TRUE(NeedsDriveCleaning(path)) << path;
  }
  for (const char* path : {"E:\\x\\photo.lnk.exe", "E:\\autorun.ini", "E:\\x.exe", ""}) {
    EXPECT_FALSE(NeedsDriveCleaning(path)) << path;
  }
}

TEST(HygieneRulesTest, AutorunSizesTheDriveLoopCleans) {
  EXPECT_FALSE(IsCleanedAutorunSize(0));
  EXPECT_TRUE(IsCleanedAutorunSize(1));
  EXPECT_TRUE(IsCleanedAutorunSize(32767));
  EXPECT_FALSE(IsCleanedAutorunSize(32768));
  EXPECT_FALSE(IsCleanedAutorunSize(40000));
}

TEST(HygieneRulesTest, DecoyPlaces) {
  EXPECT_EQ(DecoySourcePath("C:\\Program Files\\KARVO"),
            "C:\\Program Files\\KARVO\\KARVO_AV.exe.exe");
  EXPECT_EQ(DriveDecoyPath("D:"), "D:\\autorun.inf");
  EXPECT_EQ(FolderDecoyPath("C:", false), "C:\\Program Files\\Microsoft");
  EXPECT_EQ(FolderDecoyPath("C:\\WINDOWS", true), "C:\\Program Files (x86)\\Microsoft");
  EXPECT_EQ(RecyclerPath("E:"), "E:\\Recycler");
}

TEST(HygieneRulesTest, Texts) {
  EXPECT_EQ(ThreatDeletedText("Variant virus!"), "KARVO <Variant virus!>  KARVO");
  EXPECT_EQ(ThreatSurvivedText("Variant virus!"), "Program\r\nVariant virus!");
  EXPECT_EQ(LockedFolderInnerName("setup.exe", kLockedFolderMarkFallback),
            "\xC2\x81setup.exe\xC2\x81");
  EXPECT_EQ(LockedFolderInnerName("\xD0\xB2.exe", "\xD0\x83"), "\xD0\x83\xD0\xB2.exe\xD0\x83");
  EXPECT_EQ(WithTrailingBackslash("C:\\KARVO"), "C:\\KARVO\\");
  EXPECT_EQ(WithTrailingBackslash("C:\\"), "C:\\");
  EXPECT_EQ(WithTrailingBackslash(""), "\\");
}

// Which items of a stick are shown again after its worm pieces were taken:
// hidden+system items of the root and what a worm shortcut opened, never
// what is kept hidden on purpose, the worm's own pieces or the program's
// files; read-only and archive stay.
TEST(HiddenItemsTest, WhatIsGivenBack) {
  constexpr uint32_t kH = 0x02, kS = 0x04, kR = 0x01, kA = 0x20, kD = 0x10;
  struct Case {
    const char* path;
    uint32_t attributes;
    bool in_root, opened;
    uint32_t after;  // 0: not given back
  };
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
  input.pieces = {"E:\\X.VBS"};
  input.program_folder = "E:\\KARVO";
  for (const Case& c : cases) input.items.push_back({c.path, c.attributes, c.in_root, c.opened});

  const std::vector<GiveBack> back = ItemsToGiveBack(input);
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    if (c.after != 0 && std::find(expected.begin(), expected.end(), c.path) == expected.end())
      expected.push_back(c.path);
  }
  std::vector<std::string> got;
  for (const GiveBack& b : back) got.push_back(b.path);
  EXPECT_EQ(got, expected);
  for (const GiveBack& b : back) {
    for (const Case& c : cases) {
      if (c.path != b.path) continue;
      SCOPED_TRACE(c.path);
      EXPECT_EQ(b.attributes_before, c.attributes);
      EXPECT_EQ(b.attributes_after, c.after);
      EXPECT_EQ(b.folder, (c.attributes & kD) != 0);
      break;
    }
  }

  // Nothing where no worm piece was taken, nor on a drive that is not
  // removable.
  GiveBackInput untouched = input;
  untouched.worm_pieces_taken = false;
  EXPECT_TRUE(ItemsToGiveBack(untouched).empty());
  for (DriveKind drive : {DriveKind::kFixed, DriveKind::kNetwork, DriveKind::kOptical,
                          DriveKind::kRamDisk, DriveKind::kUnknown}) {
    GiveBackInput other = input;
    other.drive = drive;
    EXPECT_TRUE(ItemsToGiveBack(other).empty());
  }
}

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
