// KARVO_START against real files on the test drive D:, with a stand-in
// program playing the main program, from program folders whose names hold
// shell metacharacters, Cyrillic or an emoji.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/win32/probe_util.h"
#include "tests/win32/script_names.h"
#include "tests/win32/win_test_util.h"
#include "winapi/file_api.h"
#include "winapi/find_files.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0, end;
  while ((end = text.find('\n', start)) != std::string::npos) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool IsReadOnly(const std::string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) != 0;
}

class LauncherTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    folder_ = MakeScratchFolder("D:", GetParam());
    ASSERT_FALSE(folder_.empty());
    const std::string bin = TestBinFolder();
    ASSERT_TRUE(win::CopyFileTo(bin + "\\KARVO_START.exe", Launcher(), true));
    ASSERT_TRUE(win::CopyFileTo(bin + "\\launcher_standin.exe", Backup(), true));
    ASSERT_TRUE(ReadBytes(Backup(), backup_bytes_));
  }

  std::string Launcher() const { return folder_ + "\\KARVO_START.exe"; }
  std::string Main() const { return folder_ + "\\KARVO_AV.exe"; }
  std::string Backup() const { return folder_ + "\\KARVO_AV.ex_"; }
  std::string Record() const { return folder_ + "\\standin-record.txt"; }

  void RunLauncher() {
    // The launcher is started with no arguments; the quotes only keep its
    // own path (spaces, "&") in one piece.
    ASSERT_EQ(RunAndWait("\"" + Launcher() + "\"", folder_), 0);
  }

  // The main program was started once, with "1", in the program folder.
  void ExpectMainStarted() {
    ASSERT_TRUE(WaitForFile(Record())) << "the main program was not started";
    std::string record;
    ASSERT_TRUE(ReadBytes(Record(), record));
    std::vector<std::string> lines = Lines(record);
    ASSERT_EQ(lines.size(), 2u) << record;
    EXPECT_EQ(lines[0], "1");
    EXPECT_TRUE(SamePathText(lines[1], "cwd=" + folder_)) << lines[1];
  }

  void ExpectMainIsBackupCopy() {
    std::string main_bytes;
    ASSERT_TRUE(ReadBytes(Main(), main_bytes));
    EXPECT_TRUE(main_bytes == backup_bytes_) << "KARVO_AV.exe differs from its backup";
    EXPECT_TRUE(IsReadOnly(Main()));
  }

  // Files the launcher staged a copy in and left behind (none expected).
  std::vector<std::string> StagedFiles() const {
    std::vector<std::string> names;
    win::FileFinder find(folder_ + "\\*.tmp");
    for (win::FoundFile found; find.Next(found);) names.push_back(found.name);
    return names;
  }

  std::string folder_;
  std::string backup_bytes_;
};

TEST_P(LauncherTest, RestoresMissingMainProgramAndStartsIt) {
  ASSERT_EQ(Attributes(Main()), INVALID_FILE_ATTRIBUTES);
  RunLauncher();
  ExpectMainIsBackupCopy();
  ExpectMainStarted();
}

TEST_P(LauncherTest, ReplacesADifferentMainProgram) {
  ASSERT_TRUE(WriteBytes(Main(), "MZ pretend this is an infected main program"));
  // Malware often marks its copy read-only and hidden; the launcher copes.
  ASSERT_TRUE(SetAttributes(Main(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  RunLauncher();
  ExpectMainIsBackupCopy();
  ExpectMainStarted();
}

TEST_P(LauncherTest, LeavesItselfAndTheBackupReadOnly) {
  RunLauncher();
  EXPECT_TRUE(IsReadOnly(Launcher()));
  EXPECT_TRUE(IsReadOnly(Backup()));
  std::string backup_after;
  ASSERT_TRUE(ReadBytes(Backup(), backup_after));
  EXPECT_TRUE(backup_after == backup_bytes_);
}

TEST_P(LauncherTest, WithoutBackupStartsNothing) {
  ASSERT_TRUE(win::DeleteFileAt(Backup()));
  RunLauncher();
  EXPECT_EQ(Attributes(Main()), INVALID_FILE_ATTRIBUTES);
  Sleep(500);
  EXPECT_EQ(Attributes(Record()), INVALID_FILE_ATTRIBUTES);
}

// With no backup to restore from, the main program in place is kept (not
// deleted first) and started.
TEST_P(LauncherTest, WithoutAUsableBackupKeepsTheMainProgramAndStartsIt) {
  const std::string main_bytes = backup_bytes_;  // the stand-in, which records its start
  for (const char* backup : {"missing", "empty"}) {
    SCOPED_TRACE(backup);
    SetAttributes(Main(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(WriteBytes(Main(), main_bytes));
    SetAttributes(Backup(), FILE_ATTRIBUTE_NORMAL);
    if (std::string(backup) == "missing") {
      ASSERT_TRUE(win::DeleteFileAt(Backup()));
    } else {
      ASSERT_TRUE(WriteBytes(Backup(), ""));
    }
    win::DeleteFileAt(Record());
    RunLauncher();
    std::string after;
    ASSERT_TRUE(ReadBytes(Main(), after)) << "the main program was deleted";
    EXPECT_TRUE(after == main_bytes) << "the main program was changed";
    EXPECT_TRUE(IsReadOnly(Main()));
    ExpectMainStarted();
  }
  EXPECT_EQ(StagedFiles(), std::vector<std::string>{});
}

// A main program in use (running) cannot be replaced; it is left as it is
// and the copy staged for it is removed.
TEST_P(LauncherTest, AMainProgramInUseIsLeftAsItIs) {
  const std::string running = "a main program in use";
  ASSERT_TRUE(WriteBytes(Main(), running));
  // Held open as a running program holds its executable: no deleting, no
  // replacing.
  HANDLE held = CreateFileW(win::WidePath(Main()).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  RunLauncher();
  CloseHandle(held);
  std::string after;
  ASSERT_TRUE(ReadBytes(Main(), after));
  EXPECT_TRUE(after == running) << "the main program in use was replaced";
  EXPECT_EQ(StagedFiles(), std::vector<std::string>{});
}

// Folder names are chosen by whoever installs the program: the launcher's
// start must not re-parse them, and must reach them in any script
// ("Программы\KARVO", an emoji).
INSTANTIATE_TEST_SUITE_P(Folders, LauncherTest,
                         ::testing::Values("launcher", "KARVO AV & co %PATH% ^x",
                                           std::string(kProgramsFolderName) + " KARVO",
                                           std::string("KARVO ") + kEmojiName));

}  // namespace
}  // namespace karvo::test
