// Start-up decisions: the "(x86)" folder test, the launcher repair, the
// registration check and the command-line scan target. (The second
// instance's end is the program's behaviour: karvo_av_test starts two.)
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "shell/models/startup_rules.h"

namespace karvo {
namespace {

// Only the bracketed "(x86)" counts, in upper or lower case: a folder named "Program Files x86"
// without brackets is not taken for one.
TEST(StartupRules, X86FolderIsFoundInAnyCase) {
  EXPECT_TRUE(IsX86FolderPath("C:\\Program Files (x86)\\KARVO"));
  EXPECT_TRUE(IsX86FolderPath("c:\\program files (x86)\\karvo"));
  EXPECT_FALSE(IsX86FolderPath("C:\\Program Files\\KARVO"));
  EXPECT_FALSE(IsX86FolderPath("C:\\Program Files x86\\KARVO"));
}

// The first argument is the launcher's present length, or none when it is absent. Repair is due
// unless it equals the expected length exactly: 20479 against 20480 is one byte short and still
// needs it, and so does 0.
TEST(StartupRules, LauncherIsRepairedWhenMissingOrOfAnotherLength) {
  EXPECT_TRUE(LauncherNeedsRepair(std::nullopt, 20480));
  EXPECT_TRUE(LauncherNeedsRepair(20479, 20480));
  EXPECT_TRUE(LauncherNeedsRepair(0, 20480));
  EXPECT_FALSE(LauncherNeedsRepair(20480, 20480));
}

// Each pair of backslashes becomes one. A run of three keeps one pair as two: the input "C:" + 2 +
// "KARVO" + 3 + "KARVO_START.exe" (counting backslashes) gives 1 and 2.
TEST(StartupRules, RegistrationCheckCollapsesDoubledBackslashes) {
  EXPECT_EQ(CollapseDoubledBackslashes("C:\\\\KARVO\\\\\\KARVO_START.exe"),
            "C:\\KARVO\\\\KARVO_START.exe");
  // A program folder given as a drive root ends in "\" and so the launcher
  // path holds "\\": the value written is compared without it.
  EXPECT_TRUE(RegistrationMatches(std::string("D:\\KARVO_START.exe"), "D:\\\\KARVO_START.exe"));
  // Apart from collapsing backslashes, the comparison is exact.
  EXPECT_TRUE(RegistrationMatches(std::string("C:\\K\\KARVO_START.exe"), "C:\\K\\KARVO_START.exe"));
  // Letter case counts, so ".EXE" against ".exe" is no match.
  EXPECT_FALSE(RegistrationMatches(std::string("C:\\K\\KARVO_START.EXE"), "C:\\K\\KARVO_START.exe"));
  // Neither a missing written value nor an empty one matches any launcher path.
  EXPECT_FALSE(RegistrationMatches(std::nullopt, "C:\\K\\KARVO_START.exe"));
  EXPECT_FALSE(RegistrationMatches(std::string(), "C:\\K\\KARVO_START.exe"));
}

// Leading blanks and tabs are skipped, along with those between the program name and its
// arguments; trailing blanks stay. A quoted name ends at its closing quote even with no blank
// after it. A quote that is never closed takes the rest of the line as the name, leaving no
// arguments.
TEST(StartupRules, CommandLineArgumentsFollowTheProgramName) {
  struct Case {
    const char* command_line;
    const char* arguments;
  } cases[] = {
      {"\"C:\\Program Files\\KARVO\\KARVO_AV.exe\" 1", "1"},
      {"\"C:\\Program Files\\KARVO\\KARVO_AV.exe\"", ""},
      {"KARVO_AV.exe   \"D:\\my files\"  ", "\"D:\\my files\"  "},
      {"  C:\\K\\KARVO_AV.exe\tD:\\x", "D:\\x"},
      {"\"C:\\K\\KARVO_AV.exe\"D:\\x", "D:\\x"},
      {"\"C:\\unterminated D:\\x", ""},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CommandLineArguments(c.command_line), c.arguments) << c.command_line;
}

// Probe hands out a lambda that captures this, so each call reads the disk map as it stands then,
// even after a test has changed it. Every path asked about is appended to probed with a ";" after
// it, and a path not in the map reads as missing.
class CommandLineTarget : public ::testing::Test {
 protected:
  PathProbe Probe() {
    return [this](const std::string& path) {
      probed += path + ";";
      auto it = disk.find(path);
      return it == disk.end() ? PathKind::kMissing : it->second;
    };
  }
  // "1" stands as a file so that the launcher's own argument can be tested; "D:\odd" is the one
  // path whose kind cannot be told.
  std::map<std::string, PathKind> disk = {{"D:\\my files", PathKind::kFolder},
                                          {"D:\\a.exe", PathKind::kFile},
                                          {"D:\\odd", PathKind::kUnknown},
                                          {"1", PathKind::kFile}};
  std::string probed;
};

// Blanks around the text are trimmed as well as quotes removed. A folder fills only folder_list,
// and a file fills only file_list.
TEST_F(CommandLineTarget, QuotesAreRemovedAndTheKindDecidesTheList) {
  ScanTarget folder = CommandLineScanTarget("\"D:\\my files\"", Probe());
  EXPECT_EQ(folder.folder_list, "D:\\my files");
  EXPECT_EQ(folder.file_list, "");

  ScanTarget file = CommandLineScanTarget("  \"D:\\a.exe\" ", Probe());
  EXPECT_EQ(file.file_list, "D:\\a.exe");
  EXPECT_EQ(file.folder_list, "");

  // Quotes anywhere in the text go, not only the outer pair.
  EXPECT_EQ(CommandLineScanTarget("D:\\my\" \"files", Probe()).folder_list, "D:\\my files");
}

TEST_F(CommandLineTarget, AnUnreadableTypeMakesTheFolderList) {
  EXPECT_EQ(CommandLineScanTarget("D:\\odd", Probe()).folder_list, "D:\\odd");
}

// Of the three texts, only "D:\gone" reaches the probe, and its missing kind yields an empty
// target. The other two are empty once their quotes are removed.
TEST_F(CommandLineTarget, MissingOrEmptyPathsScanNothing) {
  EXPECT_TRUE(CommandLineScanTarget("D:\\gone", Probe()).empty());
  EXPECT_TRUE(CommandLineScanTarget("\"\"", Probe()).empty());
  EXPECT_TRUE(CommandLineScanTarget("", Probe()).empty());
  // Nothing but quotes and blanks is never probed.
  EXPECT_EQ(probed, "D:\\gone;");
}

// With no third argument and no file "1", nothing is scanned. The third argument only forms the
// path that is listed: "C:\K\1" is not in the map, so the file kind must come from probing "1"
// itself.
TEST_F(CommandLineTarget, TheLaunchersArgumentScansOnlyWhenAFileNamedOneExists) {
  disk.erase("1");
  EXPECT_TRUE(CommandLineScanTarget("1", Probe()).empty());
  disk["1"] = PathKind::kFile;
  ScanTarget target =
      CommandLineScanTarget("1", Probe(), [](const std::string& p) { return "C:\\K\\" + p; });
  EXPECT_EQ(target.file_list, "C:\\K\\1");
}

}  // namespace
}  // namespace karvo
