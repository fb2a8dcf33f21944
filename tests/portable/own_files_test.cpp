#include "detect/own_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace karvo {
namespace {

constexpr const char* kFolder = "C:\\Program Files\\KARVO";

struct ForeignCase {
  const char* path;
  ExclusionRule rule;
  const char* windows_drive;
  bool foreign;
};

class IsForeignTest : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(IsForeignTest, Decides) {
  const ForeignCase& c = GetParam();
  EXPECT_EQ(IsForeign(c.path, kFolder, c.rule, c.windows_drive), c.foreign)
      << c.path << " rule " << static_cast<int>(c.rule) << " drive " << c.windows_drive;
}

constexpr ExclusionRule kRef = ExclusionRule::kReference;
constexpr ExclusionRule kShield = ExclusionRule::kShield;
constexpr ExclusionRule kWalk = ExclusionRule::kHeuristicWalk;

INSTANTIATE_TEST_SUITE_P(
    Cases, IsForeignTest,
    ::testing::Values(
        // Own files, compared upper-cased on both sides.
        ForeignCase{"C:\\Program Files\\KARVO\\KARVO_AV.exe", kRef, "", false},
        ForeignCase{"c:\\program files\\karvo\\karvo_start.exe", kRef, "", false},
        ForeignCase{"C:\\PROGRAM FILES\\KARVO\\Signature.KVOGuard", kRef, "", false},
        ForeignCase{"C:\\Program Files\\KARVO\\KARVO_AV.EXE.EXE", kRef, "", false},
        ForeignCase{"C:\\Program Files\\KARVO\\KARVO_RTP.EX_", kShield, "", false},
        // Not on the list, or not in the program folder itself.
        ForeignCase{"C:\\Program Files\\KARVO\\KARVO_START.EX_", kRef, "", true},
        ForeignCase{"C:\\Program Files\\KARVO\\Sub\\KARVO.DLL", kRef, "", true},
        ForeignCase{"D:\\KARVO_AV.exe", kRef, "", true},
        ForeignCase{"C:\\Program Files\\KARVO\\KARVO_AV.exe.bak", kRef, "", true},
        // Boot files: any path ending in the name...
        ForeignCase{"D:\\NTLDR", kRef, "", false},
        ForeignCase{"E:\\games\\myntldr", kRef, "", false},
        ForeignCase{"C:\\boot.ini", kRef, "", false},
        ForeignCase{"C:\\NTDETECT.COM", kRef, "", false},
        ForeignCase{"C:\\NTLDR.bak", kRef, "", true},
        // ...for the shield only the file name itself...
        ForeignCase{"D:\\NTLDR", kShield, "", false},
        ForeignCase{"E:\\games\\myntldr", kShield, "", true},
        ForeignCase{"ntdetect.com", kShield, "", false},
        // ...and for the heuristic walk only in the root of the Windows drive.
        ForeignCase{"D:\\NTLDR", kWalk, "C:", true},
        ForeignCase{"D:\\NTLDR", kWalk, "D:", false},
        ForeignCase{"c:\\boot.ini", kWalk, "C:\\WINDOWS", false},
        ForeignCase{"C:\\WINDOWS\\NTLDR", kWalk, "C:", true},
        // The walk matches the first two own files with their case as written.
        ForeignCase{"C:\\Program Files\\KARVO\\KARVO_AV.exe", kWalk, "C:", false},
        ForeignCase{"C:\\Program Files\\KARVO\\KARVO_AV.EXE", kWalk, "C:", true},
        ForeignCase{"C:\\Program Files\\KARVO\\KARVO_AV.EXE", kRef, "", false},
        ForeignCase{"C:\\Program Files\\KARVO\\KARVO_RTP.exe", kWalk, "C:", false},
        ForeignCase{"C:\\Program Files\\KARVO\\KARVO_RTP.EXE", kWalk, "C:", true},
        ForeignCase{"c:\\program files\\karvo\\readme.rtf", kWalk, "C:", false},
        // Nothing is done for an empty path.
        ForeignCase{"", kRef, "", false}, ForeignCase{"", kShield, "", false},
        ForeignCase{"", kWalk, "C:", false}));

TEST(IsForeign, ProgramFolderInDriveRoot) {
  // A drive root comes with its backslash; the own files are still found.
  EXPECT_FALSE(IsForeign("E:\\KARVO_AV.exe", "E:\\"));
  EXPECT_TRUE(IsForeign("E:\\Other.exe", "E:\\"));
}

TEST(ProcessToEnd, FirstMatchInSnapshotOrderOnly) {
  std::vector<ProcessEntry> table = {
      {4, ""},
      {100, "C:\\Games\\worm.exe"},
      {200, "C:\\Games\\worm.exe"},
      {300, "C:\\Program Files\\KARVO\\KARVO_START.EXE"},
  };
  EXPECT_EQ(ProcessToEnd(table, "C:\\Games\\worm.exe", kFolder), 100u);
  // Same case only.
  EXPECT_EQ(ProcessToEnd(table, "C:\\GAMES\\WORM.EXE", kFolder), std::nullopt);
  // The launcher is never ended, whatever case the path is given in.
  EXPECT_EQ(ProcessToEnd(table, "C:\\Program Files\\KARVO\\KARVO_START.EXE", kFolder),
            std::nullopt);
  // An empty path never matches the process with an unknown path.
  EXPECT_EQ(ProcessToEnd(table, "", kFolder), std::nullopt);
  EXPECT_EQ(ProcessToEnd(table, "C:\\none.exe", kFolder), std::nullopt);
}

TEST(FolderGuard, SparesItsOwnList) {
  struct Case {
    const char* name;
    bool spared;
  };
  const Case cases[] = {
      {"KARVO_AV.EXE", true},      {"karvo_start.ex_", true},  {"error.log", true},
      {"catalog", true},           {"Quarantine", true},       {"MyKarvo", true},
      {"error.txt", false},        {"KARVO_RTP.EXE", false},   {"KARVO_RTP.EX_", false},
      {"LOG.txt", false},          {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSparedByFolderGuard(c.name), c.spared) << c.name;
}

}  // namespace
}  // namespace karvo
