// Path texts, Windows folders, drive roots and folder listings, with names
// in many scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "remedy/file_utils.h"
#include "remedy/forced_removal.h"
#include "tests/win32/script_names.h"
#include "tests/win32/win_test_util.h"
#include "winapi/file_api.h"
#include "winapi/system_folders.h"

namespace karvo {
namespace {

using test::Attributes;
using test::MakeScratchFolder;
using test::WriteBytes;

// The cases expect CutAtNul to keep only the text before the first NUL: a NUL at the start gives
// an empty string, and text with no NUL comes back whole, trailing spaces included.
TEST(PathText, CutFileAndFolderParts) {
  EXPECT_EQ(CutAtNul(std::string("abc\0def", 7)), "abc");
  EXPECT_EQ(CutAtNul("no nul  "), "no nul  ");
  EXPECT_EQ(CutAtNul(std::string("\0x", 2)), "");

  struct Case {
    const char* path;
    const char* file;
    const char* folder;
  };
  // Each case splits at the last backslash. The file part is what follows it and the folder part
  // keeps the backslash, so "C:\a\" has an empty file part, a bare name has an empty folder part,
  // and a UNC path splits the same way.
  const Case cases[] = {
      {"C:\\a\\b.exe", "b.exe", "C:\\a\\"},
      {"b.exe", "b.exe", ""},
      {"C:\\a\\", "", "C:\\a\\"},
      {"", "", ""},
      {"\\\\srv\\share\\a & b.exe", "a & b.exe", "\\\\srv\\share\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileNamePart(c.path), c.file) << c.path;
    EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
  }
}

// The name is the folder directly above the last path part, so a lone "Documents" or an empty path
// has no such folder and gives "".
TEST(PathText, UserFolderNameIsTheDocumentsParent) {
  EXPECT_EQ(UserFolderNameOf("C:\\Documents and Settings\\ana\\My Documents"), "ana");
  EXPECT_EQ(UserFolderNameOf("C:\\Users\\Bo Li\\Documents"), "Bo Li");
  EXPECT_EQ(UserFolderNameOf("Documents"), "");
  EXPECT_EQ(UserFolderNameOf(""), "");

  // On the live system, the name UserFolderName returns must appear as a whole backslash-bounded
  // part of the SpecialFolderPath(5) result, tying the parsing to the real lookup.
  std::string documents = SpecialFolderPath(5);
  ASSERT_FALSE(documents.empty());
  std::string name = UserFolderName();
  ASSERT_FALSE(name.empty());
  EXPECT_NE(documents.find("\\" + name + "\\"), std::string::npos) << documents;
}

// WindowsDirectory is expected as a drive-letter path of at least three characters with no
// trailing backslash, naming an existing folder. SystemDirectory must start with it and hold
// kernel32.dll.
TEST(SystemFolders, WindowsAndSystemFolders) {
  std::string windows = win::WindowsDirectory();
  ASSERT_GE(windows.size(), 3u);
  EXPECT_EQ(windows[1], ':');
  EXPECT_NE(windows.back(), '\\');
  EXPECT_NE(Attributes(windows) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  std::string system = win::SystemDirectory();
  EXPECT_EQ(system.compare(0, windows.size(), windows), 0) << system;
  EXPECT_NE(Attributes(system + "\\kernel32.dll"), INVALID_FILE_ATTRIBUTES);
  // The user's start-up folder.
  EXPECT_FALSE(SpecialFolderPath(7).empty());
}

// Roots are joined by "|" with no separator after the last one, so any extra drive on the test
// machine fails this check.
TEST(ExistingDriveRoots, ListsTheDrivesThatExistInOrder) {
  // The test session has C: and D: (fixed) and E: (removable), nothing else.
  EXPECT_EQ(ExistingDriveRoots(), "C:\\|D:\\|E:\\");
}

// A folder of files and sub-folders named in many scripts and with shell
// metacharacters; one folder hidden, one file read-only and system.
class ListFolderTest : public ::testing::Test {
 protected:
  // Order matters here. "%PATH%" must exist before it can be hidden, and z.dat is marked read-only
  // and system only after it is written. The file inside "sub one" keeps that folder non-empty for
  // the delete test.
  void SetUp() override {
    folder_ = MakeScratchFolder("D:", std::string("list folder ") + test::kEmojiName);
    ASSERT_FALSE(folder_.empty());
    for (const std::string& name : Folders()) ASSERT_TRUE(win::CreateFolderAt(At(name))) << name;
    test::SetAttributes(At("%PATH%"), FILE_ATTRIBUTE_HIDDEN);
    for (const std::string& name : Files()) ASSERT_TRUE(WriteBytes(At(name), "x")) << name;
    test::SetAttributes(At("z.dat"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM);
    ASSERT_TRUE(WriteBytes(At("sub one\\deeper.txt"), "x"));  // not listed
  }
  // Folders and Files are rebuilt on each call, so tests count expected entries from the same
  // lists SetUp created.
  static std::vector<std::string> Folders() {
    return {"sub one", "%PATH%", test::kGreekName};
  }
  static std::vector<std::string> Files() {
    std::vector<std::string> files = {"a & b.exe", "^c.txt", "z.dat"};
    for (const test::ScriptName& name : test::ScriptNames()) files.push_back(name.text + ".exe");
    return files;
  }
  std::string At(const std::string& name) const { return folder_ + "\\" + name; }
  std::vector<std::string> Paths(const std::vector<std::string>& names) const {
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back(At(name));
    return paths;
  }
  std::string folder_;
};

// The listing order is the file system's; the entries are what counts.
std::vector<std::string> Sorted(std::vector<std::string> list) {
  std::sort(list.begin(), list.end());
  return list;
}

// The list starts with a stale entry to show that ListFolder replaces its contents rather than
// appending. The callback count must reach every entry even in kFolders mode, where files are
// skipped.
TEST_F(ListFolderTest, ModesKeepFilesFoldersOrAll) {
  std::vector<std::string> list = {"stale"};
  int yields = 0;
  auto count = [&] { ++yields; };
  // All counts each top-level folder and file once; deeper.txt sits inside "sub one" and is not
  // part of the listing.
  const size_t all = Folders().size() + Files().size();

  EXPECT_EQ(ListFolder(folder_, list, ListMode::kFolders, count), Folders().size());
  EXPECT_EQ(Sorted(list), Sorted(Paths(Folders())));
  EXPECT_GE(yields, static_cast<int>(all));  // once per entry

  // The trailing backslash checks that a folder given with or without one lists the same entries.
  EXPECT_EQ(ListFolder(folder_ + "\\", list, ListMode::kFiles, count), Files().size());
  EXPECT_EQ(Sorted(list), Sorted(Paths(Files())));

  EXPECT_EQ(ListFolder(folder_, list, ListMode::kAll, count), all);
  EXPECT_EQ(list.size(), all);
}

// A missing folder, a drive outside C:, D: and E:, and a path naming a file all give zero. The
// first call also shows the stale entry is cleared on failure.
TEST_F(ListFolderTest, UnlistableFolderGivesNothing) {
  std::vector<std::string> list = {"stale"};
  EXPECT_EQ(ListFolder(folder_ + "\\missing", list, ListMode::kAll), 0u);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(ListFolder("Q:\\", list, ListMode::kAll), 0u);
  EXPECT_EQ(ListFolder(folder_ + "\\a & b.exe", list, ListMode::kAll), 0u);
}

// IsExistingFile is true only for files, not for folders or missing paths.
TEST_F(ListFolderTest, ExistenceAndApiDelete) {
  for (const std::string& name : Files()) EXPECT_TRUE(IsExistingFile(At(name))) << name;
  for (const std::string& name : Folders()) EXPECT_FALSE(IsExistingFile(At(name))) << name;
  EXPECT_FALSE(IsExistingFile(At("missing")));

  EXPECT_TRUE(DeleteFileOrFolderApi(At("z.dat")));  // read-only, system
  EXPECT_EQ(Attributes(At("z.dat")), INVALID_FILE_ATTRIBUTES);
  const std::string cjk = At(std::string(test::kCjkName) + ".exe");
  EXPECT_TRUE(DeleteFileOrFolderApi(cjk));
  EXPECT_EQ(Attributes(cjk), INVALID_FILE_ATTRIBUTES);
  // The folder still holds deeper.txt, so the delete is refused and the folder must remain; the
  // hidden "%PATH%" is empty and goes.
  EXPECT_FALSE(DeleteFileOrFolderApi(At("sub one")));  // not empty
  EXPECT_NE(Attributes(At("sub one")), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(DeleteFileOrFolderApi(At("%PATH%")));  // empty
  EXPECT_EQ(Attributes(At("%PATH%")), INVALID_FILE_ATTRIBUTES);
  const std::string greek = At(test::kGreekName);
  EXPECT_TRUE(DeleteFileOrFolderApi(greek));
  EXPECT_EQ(Attributes(greek), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace karvo
