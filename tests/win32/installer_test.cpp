// KARVO_Setup.exe (the amd64 build of the installer script) in the test
// session: silent install and uninstall, the quarantine kept only when
// asked, an upgrade over a running copy keeping the quarantine and the
// options, an uninstall ending the running program first, and the normal
// mode driven through its pages with a picture of each.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/win32/installed_program.h"
#include "tests/win32/ui_test_util.h"
#include "tests/win32/win_test_util.h"

namespace karvo::test {
namespace {

bool Exists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

// A quarantined file as the program writes one (its content is not read).
const std::string kQuarantined = "\\quarantine\\D_dropper.exe.qua";

class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_ = TestBinFolder() + "\\KARVO_Setup.exe";
    ASSERT_TRUE(Exists(setup_));
    ASSERT_FALSE(Exists(InstallFolder())) << "a copy is installed already";
    // The options of programs other tests ran: this user never ran KARVO.
    ClearOptionValues();
  }
  void TearDown() override {
    // No installed copy, running program or kept folder for the next test.
    if (Exists(InstallFolder() + "\\unins000.exe")) RunUninstaller("/S");
    if (Exists(InstallFolder() + kQuarantined)) {
      DeleteFileW(L"C:\\Program Files\\KARVO\\quarantine\\D_dropper.exe.qua");
      RemoveDirectoryW(L"C:\\Program Files\\KARVO\\quarantine");
      RemoveDirectoryW(L"C:\\Program Files\\KARVO");
    }
  }
  void ExpectNothingLeftBut(const std::vector<std::string>& kept) {
    for (const std::string& name : InstalledFileNames())
      EXPECT_FALSE(Exists(InstallFolder() + "\\" + name)) << name;
    EXPECT_FALSE(Exists(InstallFolder() + "\\Log"));
    EXPECT_EQ(StartUpValue(), "");
    EXPECT_TRUE(PresentOptionValues().empty())
        << "left: " << ::testing::PrintToString(PresentOptionValues());
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KARVO", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    if (key) RegCloseKey(key);
    EXPECT_EQ(Exists(InstallFolder()), !kept.empty());
    for (const std::string& path : kept) EXPECT_TRUE(Exists(InstallFolder() + path)) << path;
  }
  std::string setup_;
};

TEST_F(InstallerTest, SilentInstallLaysOutTheProgramFolderAndRegistersTheLauncher) {
  ASSERT_EQ(RunSetup(setup_, "/S"), 0);
  for (const std::string& name : InstalledFileNames())
    EXPECT_TRUE(Exists(InstallFolder() + "\\" + name)) << name;
  for (const char* folder : {"\\quarantine", "\\Log"})
    EXPECT_TRUE(Attributes(InstallFolder() + folder) & FILE_ATTRIBUTE_DIRECTORY) << folder;
  // The backups and the blocker are the programs themselves.
  std::string program, backup, blocker, launcher, launcher_backup;
  ASSERT_TRUE(ReadBytes(InstallFolder() + "\\KARVO_AV.exe", program));
  ASSERT_TRUE(ReadBytes(InstallFolder() + "\\KARVO_AV.ex_", backup));
  ASSERT_TRUE(ReadBytes(InstallFolder() + "\\KARVO_AV.exe.exe", blocker));
  ASSERT_TRUE(ReadBytes(InstallFolder() + "\\KARVO_START.exe", launcher));
  ASSERT_TRUE(ReadBytes(InstallFolder() + "\\KARVO_START.ex_", launcher_backup));
  EXPECT_GT(program.size(), 100000u);
  EXPECT_TRUE(backup == program && blocker == program);
  EXPECT_TRUE(launcher_backup == launcher && !launcher.empty());
  EXPECT_EQ(StartUpValue(), InstallFolder() + "\\KARVO_START.exe");
  // Installing writes no option: the program's first start does.
  EXPECT_TRUE(PresentOptionValues().empty());

  ASSERT_TRUE(SetOptionValue("warmess", "1"));
  ASSERT_TRUE(RunUninstaller("/S"));
  ExpectNothingLeftBut({});
}

TEST_F(InstallerTest, UninstallKeepsTheQuarantineOnlyWhenAsked) {
  const struct {
    const char* arguments;
    bool keep;
  } cases[] = {{"/S", false}, {"/S /KEEPQUARANTINE", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    ASSERT_EQ(RunSetup(setup_, "/S"), 0);
    ASSERT_TRUE(WriteBytes(InstallFolder() + kQuarantined, "quarantined"));
    ASSERT_TRUE(RunUninstaller(c.arguments));
    if (c.keep)
      ExpectNothingLeftBut({kQuarantined});
    else
      ExpectNothingLeftBut({});
    TearDown();
  }
}

TEST_F(InstallerTest, UpgradeOverARunningCopyEndsItAndKeepsTheQuarantineAndOptions) {
  ASSERT_EQ(RunSetup(setup_, "/S"), 0);
  ASSERT_TRUE(StartAsLogOn());
  const DWORD pid = WaitUntilProgramResident();
  ASSERT_NE(pid, 0u) << "the program did not start from the start-up value";
  // The program's first start wrote the options; the user then changes one.
  EXPECT_EQ(OptionValue("warmess"), "1");
  ASSERT_TRUE(SetOptionValue("sndmess", "1"));
  ASSERT_TRUE(WriteBytes(InstallFolder() + kQuarantined, "quarantined"));

  ASSERT_EQ(RunSetup(setup_, "/S"), 0);
  EXPECT_TRUE(ProcessEnded(pid, 5000)) << "the running copy was not ended";
  EXPECT_TRUE(Exists(InstallFolder() + kQuarantined));
  EXPECT_EQ(OptionValue("sndmess"), "1");
  EXPECT_EQ(OptionValue("warmess"), "1");
  for (const std::string& name : InstalledFileNames())
    EXPECT_TRUE(Exists(InstallFolder() + "\\" + name)) << name;
  EXPECT_EQ(StartUpValue(), InstallFolder() + "\\KARVO_START.exe");
}

TEST_F(InstallerTest, UninstallWhileTheProgramRunsEndsItFirst) {
  ASSERT_EQ(RunSetup(setup_, "/S"), 0);
  std::string blocker;
  ASSERT_TRUE(ReadBytes(InstallFolder() + "\\KARVO_AV.exe.exe", blocker));
  ASSERT_TRUE(StartAsLogOn());
  const DWORD pid = WaitUntilProgramResident();
  ASSERT_NE(pid, 0u);
  ASSERT_FALSE(PresentOptionValues().empty()) << "the program wrote no option";

  ASSERT_TRUE(RunUninstaller("/S"));
  EXPECT_TRUE(ProcessEnded(pid, 1000));
  ExpectNothingLeftBut({});
  // The program's decoys (copies of its blocker) are gone with it.
  for (const char* decoy : {"C:\\autorun.inf", "D:\\autorun.inf", "C:\\Program Files\\Microsoft"}) {
    std::string bytes;
    EXPECT_FALSE(ReadBytes(decoy, bytes) && bytes == blocker) << decoy;
  }
}

TEST_F(InstallerTest, NormalModeIsDrivenThroughItsPages) {
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::wstring command = L"\"" + std::wstring(setup_.begin(), setup_.end()) + L"\"";
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &si, &pi));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  std::vector<std::string> pages;
  ASSERT_TRUE(ClickThroughPages("KARVO_Setup", "setup_page_", pages, 120000, true,
                                pi.dwProcessId));
  // Welcome, folder, progress, finish (with the program started).
  EXPECT_EQ(pages, (std::vector<std::string>{"&Next >", "&Install", "&Next >", "&Finish"}));
  EXPECT_EQ(StartUpValue(), InstallFolder() + "\\KARVO_START.exe");
  const DWORD pid = WaitUntilProgramResident();
  EXPECT_NE(pid, 0u) << "the finish page's start did not start the program";

  ASSERT_TRUE(CreateProcessW(L"C:\\Program Files\\KARVO\\unins000.exe", nullptr, nullptr, nullptr,
                             FALSE, 0, nullptr, nullptr, &si, &pi));
  CloseHandle(pi.hThread);
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hProcess);
  pages.clear();
  // The uninstaller's pages come from the copy of itself it started.
  ASSERT_TRUE(ClickThroughPages("Un.exe", "uninstall_page_", pages, 120000, true, pi.dwProcessId));
  // Confirm, what to keep, progress.
  EXPECT_EQ(pages, (std::vector<std::string>{"&Next >", "&Uninstall", "&Close"}));
  if (pid) {
    EXPECT_TRUE(ProcessEnded(pid, 1000));
  }
  ExpectNothingLeftBut({});
}

}  // namespace
}  // namespace karvo::test
