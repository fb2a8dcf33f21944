// Forced removal on real files: protected attributes, files held open by a
// running process, nested trees, names with spaces and shell
// metacharacters, names in any script and paths past MAX_PATH on a fixed
// and a removable drive, and the paths the checked routines must refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remedy/forced_removal.h"
#include "tests/win32/script_names.h"
#include "tests/win32/win_test_util.h"
#include "winapi/file_api.h"
#include "winapi/run_program.h"
#include "winapi/wide_text.h"

namespace karvo {
namespace {

using test::Attributes;
using test::MakeScratchFolder;
using test::ScriptNames;
using test::SetAttributes;
using test::TestBinFolder;
using test::WaitForFile;
using test::WriteBytes;

bool Exists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

// Names a dropper might choose so that a command line built from them would
// run something else or hit other files, or so that a program calling the
// ANSI functions would see only "?" in them.
std::vector<std::string> HostileNames() {
  std::vector<std::string> names = {"a & b.exe",   "%PATH%.txt",  "^caret^.dat",
                                    "x y.txt",     "q;w,e=r.com", "(paren) !bang!.scr"};
  for (const test::ScriptName& name : ScriptNames()) names.push_back(name.text + ".exe");
  return names;
}

// A running process that keeps a file open without sharing delete.
class HeldFile {
 public:
  // `program` is the helper's path: the test bin copy, or a copy of it
  // elsewhere when the file to hold is the program itself.
  HeldFile(const std::string& program, const std::string& file, const std::string& ready) {
    std::wstring line = win::Wide(win::BuildCommandLine(program, {file, ready}));
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    if (CreateProcessW(win::Wide(program).c_str(), line.data(), nullptr, nullptr, FALSE,
                       CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi_))
      holding_ = WaitForFile(ready);
  }
  ~HeldFile() { End(); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool holding() const { return holding_; }
  HANDLE process() const { return pi_.hProcess; }

  void End() {
    if (pi_.hProcess == nullptr) return;
    TerminateProcess(pi_.hProcess, 0);
    WaitForSingleObject(pi_.hProcess, 10000);
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
    pi_ = {};
  }

 private:
  PROCESS_INFORMATION pi_ = {};
  bool holding_ = false;
};

std::string Helper() { return TestBinFolder() + "\\hold_file_helper.exe"; }

class RecordingBox : public MessageBoxPort {
 public:
  std::string Show(const MessageBoxRequest& request) override {
    shown.push_back(request);
    return kMessageOk;
  }
  std::vector<MessageBoxRequest> shown;
};

class ForcedRemovalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeScratchFolder("D:", "forced removal");
    ASSERT_FALSE(folder_.empty());
  }
  std::string At(const std::string& name) const { return folder_ + "\\" + name; }
  void MakeFile(const std::string& path, DWORD attributes = 0) {
    ASSERT_TRUE(WriteBytes(path, "MZ payload"));
    if (attributes != 0) SetAttributes(path, attributes);
  }

  // Three levels of folders holding protected files with hostile names, and
  // a folder of names in many scripts reaching past MAX_PATH.
  void MakeTree(const std::string& root) {
    ASSERT_TRUE(win::CreateFolderAt(root));
    std::string level = root;
    for (const char* sub : {"one & two", "%TEMP%", "^three"}) {
      MakeFile(level + "\\" + sub + ".exe", FILE_ATTRIBUTE_READONLY);
      MakeFile(level + "\\hidden system.sys", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
      level += "\\";
      level += sub;
      ASSERT_TRUE(win::CreateFolderAt(level));
    }
    MakeFile(level + "\\deepest.dll", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    test::MakeScriptTree(root + "\\" + test::kCyrillicName);
    // Protected folders too.
    SetAttributes(root + "\\one & two",
                  FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    SetAttributes(level, FILE_ATTRIBUTE_HIDDEN);
  }

  std::string folder_;
};

TEST(CheckedRemovalPath, AcceptsOnlyFullDrivePathsBelowTheRoot) {
  struct Case {
    const char* path;
    const char* checked;  // nullptr: refused
  };
  const Case cases[] = {
      {"", nullptr},           {"C", nullptr},          {"C:", nullptr},
      {"C:\\", nullptr},       {"C:x.exe", nullptr},    {"C:..\\x", nullptr},
      {"x\\y.exe", nullptr},   {"\\\\srv\\share\\x.exe", nullptr},
      {"\\\\?\\C:\\x.exe", nullptr},
      {"C:\\x", "C:\\x"},      {"D:\\a b\\c.exe\\", "D:\\a b\\c.exe"},
      {"E:\\autorun.inf", "E:\\autorun.inf"},
  };
  for (const Case& c : cases) {
    std::optional<std::string> checked = CheckedRemovalPath(c.path);
    if (c.checked == nullptr) {
      EXPECT_FALSE(checked.has_value()) << c.path;
    } else {
      ASSERT_TRUE(checked.has_value()) << c.path;
      EXPECT_EQ(*checked, c.checked);
    }
  }
}

TEST(WildcardMatch, MatchesLongNamesOnly) {
  EXPECT_TRUE(WildcardMatch("a.tmp", "*.tmp"));
  EXPECT_TRUE(WildcardMatch("A.TMP", "*.tmp"));
  EXPECT_FALSE(WildcardMatch("report.tmpl", "*.tmp"));
  EXPECT_TRUE(WildcardMatch("noext", "*.*"));
  EXPECT_TRUE(WildcardMatch("x1.dat", "x?.d*t"));
  EXPECT_FALSE(WildcardMatch("x12.dat", "x?.dat"));
  EXPECT_TRUE(WildcardMatch("", "*"));
  EXPECT_FALSE(WildcardMatch("a", ""));
}

TEST_F(ForcedRemovalTest, DeletesProtectedFilesWithHostileNames) {
  const DWORD attribute_sets[] = {
      0,
      FILE_ATTRIBUTE_READONLY,
      FILE_ATTRIBUTE_HIDDEN,
      FILE_ATTRIBUTE_SYSTEM,
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
      FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
  };
  for (const std::string& name : HostileNames()) {
    for (DWORD attributes : attribute_sets) {
      std::string path = At(name);
      MakeFile(path, attributes);
      SCOPED_TRACE(path + " attributes " + std::to_string(attributes));
      EXPECT_TRUE(ForceDeleteFile(path));
      EXPECT_FALSE(Exists(path));
    }
  }
  // Nothing was hit beside them, and nothing there is success.
  EXPECT_TRUE(Exists(folder_));
  EXPECT_TRUE(ForceDeleteFile(At("never there.exe")));
  EXPECT_TRUE(ForceDeleteFileAnyPath(At("never there.exe")));
}

TEST_F(ForcedRemovalTest, RefusedPathsDeleteNothing) {
  MakeFile(At("victim.exe"), FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(win::CreateFolderAt(At("sub")));
  MakeFile(At("sub\\inner.exe"));
  wchar_t old_dir[MAX_PATH + 1];
  GetCurrentDirectoryW(MAX_PATH + 1, old_dir);
  ASSERT_TRUE(SetCurrentDirectoryW(win::Wide(folder_).c_str()));

  // Relative, drive-relative (the current folder on D: is the scratch
  // folder), and the \\?\ form.
  for (const std::string& path :
       {std::string("victim.exe"), std::string("D:victim.exe"), "\\\\?\\" + At("victim.exe")}) {
    EXPECT_FALSE(ForceDeleteFile(path)) << path;
  }
  DeleteFolderFso("D:sub");
  DeleteTreeManual("D:sub");
  DeleteFolderShell("D:sub");
  EraseFolderShell("D:sub", false);
  SetCurrentDirectoryW(old_dir);

  // Drive roots: a removal that got past the check would empty the drive.
  MakeFile("E:\\keep-forced-removal.txt");
  for (const char* root : {"E:", "E:\\"}) {
    EXPECT_FALSE(ForceDeleteFile(root));
    DeleteFolderFso(root);
    DeleteTreeManual(root);
    DeleteFolderShell(root);
    EraseFolderShell(root, false);
  }
  EXPECT_TRUE(Exists("E:\\keep-forced-removal.txt"));
  SetAttributes("E:\\keep-forced-removal.txt", FILE_ATTRIBUTE_NORMAL);
  win::DeleteFileAt("E:\\keep-forced-removal.txt");

  EXPECT_TRUE(Exists(At("victim.exe")));
  EXPECT_TRUE(Exists(At("sub\\inner.exe")));
}

TEST_F(ForcedRemovalTest, FoldersAreNeverDeletedAsFiles) {
  ASSERT_TRUE(win::CreateFolderAt(At("a & b")));
  EXPECT_FALSE(ForceDeleteFile(At("a & b")));
  EXPECT_FALSE(ForceDeleteFile(At("a & b") + "\\"));
  EXPECT_FALSE(ForceDeleteFileAnyPath(At("a & b")));
  EXPECT_NE(Attributes(At("a & b")) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST_F(ForcedRemovalTest, PatternDeletesMatchingFilesOnly) {
  MakeFile(At("1.tmp"));
  MakeFile(At("2 & 3.TMP"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  MakeFile(At("keep.tmpl"));
  MakeFile(At("keep.txt"));
  ASSERT_TRUE(win::CreateFolderAt(At("folder.tmp")));

  EXPECT_TRUE(ForceDeleteFile(At("*.tmp")));
  EXPECT_FALSE(Exists(At("1.tmp")));
  EXPECT_FALSE(Exists(At("2 & 3.TMP")));
  EXPECT_TRUE(Exists(At("keep.tmpl")));
  EXPECT_TRUE(Exists(At("keep.txt")));
  EXPECT_TRUE(Exists(At("folder.tmp")));

  EXPECT_TRUE(ForceDeleteFile(At("*.*")));
  EXPECT_FALSE(Exists(At("keep.tmpl")));
  EXPECT_FALSE(Exists(At("keep.txt")));
  EXPECT_TRUE(Exists(At("folder.tmp")));

}

TEST_F(ForcedRemovalTest, FileHeldOpenSurvivesUntilItsProcessEnds) {
  const std::string victim = At("held & open.exe");
  MakeFile(victim, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  {
    HeldFile held(Helper(), victim, At("ready1"));
    ASSERT_TRUE(held.holding());
    EXPECT_FALSE(ForceDeleteFile(victim));
    EXPECT_TRUE(Exists(victim));
    // A pattern that still matches the held file is not reported as done.
    EXPECT_FALSE(ForceDeleteFile(At("held*.exe")));
  }
  EXPECT_TRUE(ForceDeleteFile(victim));
  EXPECT_FALSE(Exists(victim));
}

// Every folder remover, on the same tree.
struct FolderRemover {
  const char* name;
  void (*remove)(const std::string&);
};
const FolderRemover kFolderRemovers[] = {
    {"DeleteFolderFso", [](const std::string& p) { DeleteFolderFso(p); }},
    {"DeleteFolderShell", [](const std::string& p) { DeleteFolderShell(p); }},
    {"EraseFolderShell", [](const std::string& p) { EraseFolderShell(p, false); }},
    {"DeleteTreeManual", [](const std::string& p) { DeleteTreeManual(p); }},
};

TEST_F(ForcedRemovalTest, FolderRemoversTakeWholeProtectedTrees) {
  for (const FolderRemover& remover : kFolderRemovers) {
    for (const char* trailing : {"", "\\"}) {
      const std::string root =
          At(std::string(remover.name) + " & %CD% ^tree" + (trailing[0] != '\0' ? " b" : ""));
      SCOPED_TRACE(remover.name + std::string(trailing));
      MakeTree(root);
      MakeFile(At("neighbour & tree.exe"));
      remover.remove(root + trailing);
      EXPECT_FALSE(Exists(root));
      EXPECT_TRUE(Exists(At("neighbour & tree.exe")));
    }
  }
}

// On the fixed drive D: and the removable drive E:: every file of a tree
// named in many scripts, read-only and hidden ones and those past MAX_PATH
// included, is deleted by its path while the rest stays; then each folder
// remover takes a whole such tree and leaves the folder beside it.
TEST(ScriptNamedRemovalTest, FilesAndTreesOnFixedAndRemovableDrives) {
  for (const char* drive : {"D:", "E:"}) {
    SCOPED_TRACE(drive);
    const std::string folder = MakeScratchFolder(drive, std::string("removal ") + test::kEmojiName);
    ASSERT_FALSE(folder.empty());
    const test::ScriptTree tree = test::MakeScriptTree(folder + "\\" + test::kCjkName);
    ASSERT_FALSE(tree.long_files.empty());
    for (size_t i = 0; i < tree.files.size(); ++i) {
      EXPECT_TRUE(ForceDeleteFile(tree.files[i])) << tree.files[i];
      EXPECT_FALSE(test::PathExists(tree.files[i])) << tree.files[i];
      if (i + 1 < tree.files.size()) {
        EXPECT_TRUE(test::PathExists(tree.files[i + 1])) << "a neighbour went too";
      }
    }
    for (const std::string& sub : tree.folders) {
      EXPECT_TRUE(test::PathExists(sub)) << sub;
    }

    const std::string neighbour = folder + "\\" + test::kCyrillicName + " neighbour";
    ASSERT_TRUE(WriteBytes(neighbour, "stays"));
    for (const FolderRemover& remover : kFolderRemovers) {
      SCOPED_TRACE(remover.name);
      const test::ScriptTree doomed =
          test::MakeScriptTree(folder + "\\" + remover.name + " " + test::kCyrillicName);
      remover.remove(doomed.root);
      EXPECT_FALSE(test::PathExists(doomed.root));
      EXPECT_TRUE(test::PathExists(neighbour));
    }
  }
}

TEST_F(ForcedRemovalTest, TreeWithAHeldFileKeepsOnlyThatBranch) {
  for (const FolderRemover& remover : kFolderRemovers) {
    const std::string root = At(std::string(remover.name) + " held");
    SCOPED_TRACE(remover.name);
    MakeTree(root);
    const std::string held_path = root + "\\one & two\\%TEMP%\\held.exe";
    MakeFile(held_path);
    {
      HeldFile held(Helper(), held_path, At("ready-" + std::string(remover.name)));
      ASSERT_TRUE(held.holding());
      remover.remove(root);
      EXPECT_TRUE(Exists(held_path));
      EXPECT_FALSE(Exists(root + "\\one & two.exe"));
      EXPECT_FALSE(Exists(root + "\\one & two\\%TEMP%\\^three"));
      EXPECT_FALSE(Exists(root + "\\one & two\\hidden system.sys"));
    }
    remover.remove(root);
    EXPECT_FALSE(Exists(root));
  }
}

TEST_F(ForcedRemovalTest, ShellRemoverTakesFilesAndFoldersNamedLikeFiles) {
  MakeFile(At("autorun.inf"),
           FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  DeleteFolderShell(At("autorun.inf"));
  EXPECT_FALSE(Exists(At("autorun.inf")));

  MakeTree(At("autorun.inf"));
  DeleteFolderShell(At("autorun.inf"));
  EXPECT_FALSE(Exists(At("autorun.inf")));
}

TEST_F(ForcedRemovalTest, EraseFolderShellDoesNothingOnA64BitSystemFlag) {
  MakeTree(At("x86"));
  EraseFolderShell(At("x86"), true);
  EXPECT_TRUE(Exists(At("x86\\one & two\\%TEMP%\\^three\\deepest.dll")));
  EraseFolderShell(At("x86"), false);
  EXPECT_FALSE(Exists(At("x86")));
}

TEST_F(ForcedRemovalTest, DeepTreeBeyondThePathLimitIsRemoved) {
  // 400 levels: far past MAX_PATH, reachable only in the \\?\ form.
  std::wstring path = L"\\\\?\\" + std::wstring(folder_.begin(), folder_.end()) + L"\\deep";
  ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
  for (int i = 0; i < 150; ++i) {
    path += L"\\d";
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << i;
  }
  HANDLE file = CreateFileW((path + L"\\bottom.exe").c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  SetFileAttributesW((path + L"\\bottom.exe").c_str(), FILE_ATTRIBUTE_READONLY);

  DeleteTreeManual(At("deep"));
  EXPECT_FALSE(Exists(At("deep")));
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

TEST_F(ForcedRemovalTest, NamesTheOrdinaryPathFormCannotReach) {
  // Trailing dots and spaces and device names: the plain path form strips
  // or redirects them, so only the \\?\\ form reaches such entries.
  int made = 0;
  for (const char* name : {"dots...", "trailing space ", "con", "aux.exe"}) {
    const std::wstring raw = L"\\\\?\\" + Wide(At(name));
    HANDLE file = CreateFileW(raw.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    CloseHandle(file);
    SetFileAttributesW(raw.c_str(), FILE_ATTRIBUTE_READONLY);
    ++made;
    SCOPED_TRACE(name);
    EXPECT_TRUE(ForceDeleteFile(At(name)));
    EXPECT_EQ(GetFileAttributesW(raw.c_str()), INVALID_FILE_ATTRIBUTES);
  }
  const std::wstring folder = L"\\\\?\\" + Wide(At("prn."));
  if (CreateDirectoryW(folder.c_str(), nullptr)) {
    ++made;
    HANDLE file = CreateFileW((folder + L"\\x.exe").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    DeleteFolderFso(At("prn."));
    EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
  }
  if (made == 0) GTEST_SKIP() << "this file system cannot hold such names";
}

TEST_F(ForcedRemovalTest, DeleteFileOrWarnEndsTheRunningProgramFirst) {
  // The program holds its own executable open, as a running program is.
  const std::string program = At(std::string("run & hide %x% ") + test::kCyrillicName + ".exe");
  ASSERT_TRUE(win::CopyFileTo(Helper(), program, true));
  SetAttributes(program, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  HeldFile held(program, program, At("ready-self"));
  ASSERT_TRUE(held.holding());

  // On Windows a terminated process lets go of its files a moment after
  // the terminate call returns (Wine's is immediate): the ending here
  // takes effect 200 ms later.
  struct Delayed {
    HANDLE process;
    static DWORD WINAPI Run(void* self) {
      Sleep(200);
      TerminateProcess(static_cast<Delayed*>(self)->process, 0);
      return 0;
    }
  } delayed{held.process()};
  HANDLE ender = nullptr;

  RecordingBox box;
  std::vector<std::string> ended;
  DeleteFileOrWarn(program, box, [&](const std::string& path) {
    ended.push_back(path);
    ender = CreateThread(nullptr, 0, &Delayed::Run, &delayed, 0, nullptr);
  });
  ASSERT_NE(ender, nullptr);
  WaitForSingleObject(ender, 10000);
  CloseHandle(ender);
  EXPECT_EQ(ended, std::vector<std::string>{program});
  EXPECT_FALSE(Exists(program));
  EXPECT_TRUE(box.shown.empty());
}

TEST_F(ForcedRemovalTest, DeleteFileOrWarnTellsTheUserOnceWhenTheFileSurvives) {
  const std::string victim = At("locked.dat");
  MakeFile(victim, FILE_ATTRIBUTE_READONLY);
  HeldFile held(Helper(), victim, At("ready-locked"));
  ASSERT_TRUE(held.holding());

  RecordingBox box;
  DeleteFileOrWarn(victim, box, [](const std::string&) {});  // ends nothing
  EXPECT_TRUE(Exists(victim));
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, "File can't be deleted!");
  EXPECT_FALSE(box.shown[0].cancel_visible);

  held.End();
  box.shown.clear();
  DeleteFileOrWarn(victim, box, nullptr);
  EXPECT_FALSE(Exists(victim));
  EXPECT_TRUE(box.shown.empty());
}

}  // namespace
}  // namespace karvo
