// A Full Scan of a Windows as a user has it after installing KARVO: in a
// Wine session of its own, nothing on the drives but Windows' programs, the
// installed program in "Program Files" with its autorun blockers (on the
// fixed drives C: and D: the program writes them itself, on the removable
// E: the test puts one as the program leaves it after taking a worm) and
// its folder decoy. The scan lists nothing: not Windows' small programs,
// not the program's own files, not its blockers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remedy/decoys.h"
#include "remedy/hygiene_rules.h"
#include "shell/windows/main_window.h"
#include "tests/win32/program_driver.h"
#include "tests/win32/win_test_util.h"
#include "winapi/file_api.h"
#include "winapi/system_folders.h"

namespace karvo::test {
namespace {

constexpr char kDriveScanning[] = "Ex. Drive Surface Scanning...";

std::string Describe(const std::vector<std::vector<std::string>>& rows) {
  std::string text;
  for (const auto& row : rows) {
    for (const std::string& cell : row) text += cell + " | ";
    text += "\n";
  }
  return text;
}

TEST(CleanFullScan, AWindowsWithKarvoInstalledListsNothing) {
  const std::string program_files = win::WindowsDirectory().substr(0, 2) + "\\Program Files";
  const std::string folder = program_files + "\\KARVO";
  ASSERT_TRUE(win::CreateFolderAt(folder) || win::IsFolder(folder));
  ProgramUnderTest program;
  ASSERT_TRUE(program.Install(TestBinFolder(), folder));
  // The sweep acts in full: its own session holds nothing of other tests.
  ASSERT_TRUE(program.Start("1", 60000, /*full_sweep=*/true));
  // The fixed drives' blockers and the folder decoy, written by the sweep.
  for (const char* blocker : {"C:\\autorun.inf", "D:\\autorun.inf"}) {
    ASSERT_TRUE(WaitUntil([&] { return IsDecoy(folder, blocker); }, 20000))
        << blocker << " was not written";
  }
  ASSERT_TRUE(WriteDecoy(folder, "E:\\autorun.inf"));

  ASSERT_TRUE(program.ShowMainWindow());
  program.Click(kIdOptionScan2);
  ASSERT_TRUE(WaitUntil([&] { return !program.Enabled(kIdCkSubFolder); }, 5000));
  // The scan runs while START SCAN offers to stop it. (The status line is
  // no sign of its end: the sweep's scan of the removable drive E:, which
  // waits for an on-demand scan to end, writes its own status after it.)
  const int start_scan = ButtonControlId(FormAvButton::kStartScan);
  program.Click(start_scan);
  ASSERT_TRUE(WaitUntil([&] { return program.Text(start_scan) == "STOP SCAN"; }, 10000));
  ASSERT_TRUE(WaitUntil([&] { return program.Text(start_scan) == "START SCAN"; }, 1200000, 200))
      << "the scan did not end; it stood at " << program.Text(kIdLblFolder);
  EXPECT_TRUE(WaitUntil([&] { return program.Text(kIdLblPesan) != kDriveScanning; }, 120000, 200))
      << "the sweep's scan of E: did not end";
  program.SaveMainWindowPicture("clean_full_scan.bmp");

  EXPECT_EQ(Describe(program.Rows(kIdListView1, 7)), "") << "List of File Threat";
  EXPECT_EQ(Describe(program.Rows(kIdLVDetect, 4)), "") << "Threat List";
  EXPECT_EQ(Describe(program.Rows(kIdLVRegDet, 4)), "") << "Register Infected";
  EXPECT_EQ(Describe(program.Rows(kIdLVProcDet, 4)), "") << "Scan Process";
  // The blockers are where they were, untouched.
  for (const char* blocker : {"C:\\autorun.inf", "D:\\autorun.inf", "E:\\autorun.inf"})
    EXPECT_TRUE(IsDecoy(folder, blocker)) << blocker;
  program.End();
}

}  // namespace
}  // namespace karvo::test
