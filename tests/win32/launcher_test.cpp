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

// What the launcher does with the main program and its backup as it finds
// them: restores the main program from a usable backup (a missing or
// different one, even read-only and hidden, a copy that cannot be made
// leaves it as it is), keeps it when no backup is usable, and starts it
// once there is one; it leaves no staged copy behind.
TEST_P(LauncherTest, StartStates) {
  enum class MainFile { kMissing, kDifferent, kStandIn, kInUse };
  enum class BackupFile { kStandIn, kMissing, kEmpty };
  enum class After { kBackupCopy, kUnchanged, kMissing };
  enum class Started { kYes, kNo, kNotAsked };
  struct Case {
    const char* what;
    MainFile main;
    BackupFile backup;
    After after;
    Started started;
  };
  const Case cases[] = {
      {"missing main program, backup", MainFile::kMissing, BackupFile::kStandIn, After::kBackupCopy,
       Started::kYes},
      // Malware often marks its copy read-only and hidden; the launcher copes.
      {"a different main program, read-only and hidden", MainFile::kDifferent, BackupFile::kStandIn,
       After::kBackupCopy, Started::kYes},
      {"no main program, no backup", MainFile::kMissing, BackupFile::kMissing, After::kMissing,
       Started::kNo},
      // Not deleted first: the one in place is kept and started.
      {"main program, no backup", MainFile::kStandIn, BackupFile::kMissing, After::kUnchanged,
       Started::kYes},
      {"main program, an empty backup", MainFile::kStandIn, BackupFile::kEmpty, After::kUnchanged,
       Started::kYes},
      // Held open as a running program holds its executable: no deleting,
      // no replacing.
      {"a main program in use", MainFile::kInUse, BackupFile::kStandIn, After::kUnchanged,
       Started::kNotAsked},
  };
  const std::string different = "MZ pretend this is an infected main program";
  const std::string in_use = "a main program in use";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetAttributes(Main(), FILE_ATTRIBUTE_NORMAL);
    win::DeleteFileAt(Main());
    win::DeleteFileAt(Record());
    SetAttributes(Backup(), FILE_ATTRIBUTE_NORMAL);
    switch (c.backup) {
      case BackupFile::kStandIn: ASSERT_TRUE(WriteBytes(Backup(), backup_bytes_)); break;
      case BackupFile::kMissing:
        win::DeleteFileAt(Backup());
        ASSERT_EQ(Attributes(Backup()), INVALID_FILE_ATTRIBUTES);
        break;
      case BackupFile::kEmpty: ASSERT_TRUE(WriteBytes(Backup(), "")); break;
    }
    std::string before;
    switch (c.main) {
      case MainFile::kMissing: break;
      case MainFile::kDifferent:
        before = different;
        ASSERT_TRUE(WriteBytes(Main(), before));
        ASSERT_TRUE(SetAttributes(Main(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
        break;
      case MainFile::kStandIn:  // the stand-in, which records its start
        before = backup_bytes_;
        ASSERT_TRUE(WriteBytes(Main(), before));
        break;
      case MainFile::kInUse:
        before = in_use;
        ASSERT_TRUE(WriteBytes(Main(), before));
        break;
    }
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.main == MainFile::kInUse) {
      held = CreateFileW(win::WidePath(Main()).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    RunLauncher();
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);

    std::string after;
    switch (c.after) {
      case After::kBackupCopy: ExpectMainIsBackupCopy(); break;
      case After::kUnchanged:
        ASSERT_TRUE(ReadBytes(Main(), after)) << "the main program was deleted";
        EXPECT_TRUE(after == before) << "the main program was changed";
        if (c.main != MainFile::kInUse) {
          EXPECT_TRUE(IsReadOnly(Main()));
        }
        break;
      case After::kMissing: EXPECT_EQ(Attributes(Main()), INVALID_FILE_ATTRIBUTES); break;
    }
    switch (c.started) {
      case Started::kYes: ExpectMainStarted(); break;
      case Started::kNo:
        Sleep(500);
        EXPECT_EQ(Attributes(Record()), INVALID_FILE_ATTRIBUTES) << "something was started";
        break;
      case Started::kNotAsked: break;
    }
    EXPECT_EQ(StagedFiles(), std::vector<std::string>{});
  }
}

TEST_P(LauncherTest, LeavesItselfAndTheBackupReadOnly) {
  RunLauncher();
  EXPECT_TRUE(IsReadOnly(Launcher()));
  EXPECT_TRUE(IsReadOnly(Backup()));
  std::string backup_after;
  ASSERT_TRUE(ReadBytes(Backup(), backup_after));
  EXPECT_TRUE(backup_after == backup_bytes_);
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
