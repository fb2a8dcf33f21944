// Path texts, Windows folders, drive roots and folder listings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "remedy/file_utils.h"
#include "remedy/forced_removal.h"
#include "tests/win32/win_test_util.h"
#include "winapi/system_folders.h"

namespace karvo {
namespace {

using test::Attributes;
using test::MakeScratchFolder;
using test::WriteBytes;

TEST(PathText, CutFileAndFolderParts) {
  EXPECT_EQ(CutAtNul(std::string("abc\0def", 7)), "abc");
  EXPECT_EQ(CutAtNul("no nul  "), "no nul  ");
  EXPECT_EQ(CutAtNul(std::string("\0x", 2)), "");

  struct Case {
    const char* path;
    const char* file;
    const char* folder;
  };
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

TEST(PathText, UserFolderNameIsTheDocumentsParent) {
  EXPECT_EQ(UserFolderNameOf("C:\\Documents and Settings\\ana\\My Documents"), "ana");
  EXPECT_EQ(UserFolderNameOf("C:\\Users\\Bo Li\\Documents"), "Bo Li");
  EXPECT_EQ(UserFolderNameOf("Documents"), "");
  EXPECT_EQ(UserFolderNameOf(""), "");

  std::string documents = SpecialFolderPath(5);
  ASSERT_FALSE(documents.empty());
  std::string name = UserFolderName();
  ASSERT_FALSE(name.empty());
  EXPECT_NE(documents.find("\\" + name + "\\"), std::string::npos) << documents;
}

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

TEST(ExistingDriveRoots, ListsTheDrivesThatExistInOrder) {
  // The test session has C: and D: (fixed) and E: (removable), nothing else.
  EXPECT_EQ(ExistingDriveRoots(), "C:\\|D:\\|E:\\");
}

class ListFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeScratchFolder("D:", "list folder");
    ASSERT_FALSE(folder_.empty());
    ASSERT_TRUE(CreateDirectoryA((folder_ + "\\sub one").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((folder_ + "\\%PATH%").c_str(), nullptr));
    SetFileAttributesA((folder_ + "\\%PATH%").c_str(), FILE_ATTRIBUTE_HIDDEN);
    for (const char* name : {"a & b.exe", "^c.txt", "z.dat"})
      ASSERT_TRUE(WriteBytes(folder_ + "\\" + name, "x"));
    SetFileAttributesA((folder_ + "\\z.dat").c_str(),
                       FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM);
    ASSERT_TRUE(WriteBytes(folder_ + "\\sub one\\deeper.txt", "x"));  // not listed
  }
  std::string folder_;
};

// The listing order is the file system's; the entries are what counts.
std::vector<std::string> Sorted(std::vector<std::string> list) {
  std::sort(list.begin(), list.end());
  return list;
}

TEST_F(ListFolderTest, ModesKeepFilesFoldersOrAll) {
  std::vector<std::string> list = {"stale"};
  int yields = 0;
  auto count = [&] { ++yields; };

  EXPECT_EQ(ListFolder(folder_, list, ListMode::kFolders, count), 2u);
  EXPECT_EQ(Sorted(list),
            (std::vector<std::string>{folder_ + "\\%PATH%", folder_ + "\\sub one"}));
  EXPECT_GE(yields, 5);  // once per entry

  EXPECT_EQ(ListFolder(folder_ + "\\", list, ListMode::kFiles, count), 3u);
  EXPECT_EQ(Sorted(list), (std::vector<std::string>{folder_ + "\\^c.txt",
                                                    folder_ + "\\a & b.exe",
                                                    folder_ + "\\z.dat"}));

  EXPECT_EQ(ListFolder(folder_, list, ListMode::kAll, count), 5u);
  EXPECT_EQ(list.size(), 5u);
}

TEST_F(ListFolderTest, UnlistableFolderGivesNothing) {
  std::vector<std::string> list = {"stale"};
  EXPECT_EQ(ListFolder(folder_ + "\\missing", list, ListMode::kAll), 0u);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(ListFolder("Q:\\", list, ListMode::kAll), 0u);
  EXPECT_EQ(ListFolder(folder_ + "\\a & b.exe", list, ListMode::kAll), 0u);
}

TEST_F(ListFolderTest, ExistenceAndApiDelete) {
  EXPECT_TRUE(IsExistingFile(folder_ + "\\a & b.exe"));
  EXPECT_FALSE(IsExistingFile(folder_ + "\\sub one"));
  EXPECT_FALSE(IsExistingFile(folder_ + "\\missing"));

  EXPECT_TRUE(DeleteFileOrFolderApi(folder_ + "\\z.dat"));  // read-only, system
  EXPECT_EQ(Attributes(folder_ + "\\z.dat"), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(DeleteFileOrFolderApi(folder_ + "\\sub one"));  // not empty
  EXPECT_NE(Attributes(folder_ + "\\sub one"), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(DeleteFileOrFolderApi(folder_ + "\\%PATH%"));  // empty
  EXPECT_EQ(Attributes(folder_ + "\\%PATH%"), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace karvo
