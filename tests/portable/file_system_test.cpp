// The file system by UTF-8 path: names in any script, paths past 260
// characters, and the readers over them. Natively the names pass as bytes;
// under Wine this runs the wide C-runtime calls and the "\\?\" form.
#include "core/file_system.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "core/byte_reader.h"
#include "core/file_bytes.h"
#include "core/file_reader.h"
#include "core/system_folder_alias.h"
#include "tests/portable/scratch_files.h"

namespace karvo {
namespace {

#ifdef _WIN32
constexpr char kSep = '\\';
#else
constexpr char kSep = '/';
#endif

// The names the scanner must reach, among them a surrogate pair (emoji).
const std::vector<std::string> kNames = {
    "plain.exe",
    "caf\xC3\xA9.exe",
    "\xD0\xB2\xD0\xB8\xD1\x80\xD1\x83\xD1\x81.exe",
    "\xE7\x97\x85\xE6\xAF\x92.exe",
    "smile \xF0\x9F\x98\x80.exe",
};

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = TempPath("root");
    ASSERT_TRUE(CreateFolder(root_)) << root_;
  }
  void TearDown() override {
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) RemoveFile(*it);
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) RemoveFolder(*it);
    RemoveFolder(root_);
  }
  static void RemoveFolder(const std::string& path);

  std::string root_;
  std::vector<std::string> files_, folders_;
};

void FileSystemTest::RemoveFolder(const std::string& path) {
#ifdef _WIN32
  // No folder removal in core/: a test leaves its empty folders under the
  // session's temporary folder, which goes with the session.
  (void)path;
#else
  ::rmdir(path.c_str());
#endif
}

TEST_F(FileSystemTest, NamesInEveryScriptAreWrittenFoundReadAndRemoved) {
  for (const std::string& folder_name : kNames) {
    const std::string folder = root_ + kSep + "dir " + folder_name;
    ASSERT_TRUE(CreateFolder(folder)) << folder;
    folders_.push_back(folder);
    EXPECT_TRUE(FolderExists(folder));
    for (const std::string& name : kNames) {
      const std::string path = folder + kSep + name;
      const Bytes content(name.begin(), name.end());
      ASSERT_EQ(WriteWholeFile(path, content), FileStatus::kOk) << path;
      files_.push_back(path);
      EXPECT_EQ(FileLength(path), content.size()) << path;
      Bytes back;
      EXPECT_EQ(ReadWholeFile(path, back), FileStatus::kOk) << path;
      EXPECT_EQ(back, content) << path;
      FileByteReader random(path);
      uint8_t first = 0;
      EXPECT_TRUE(random.ReadAt(0, &first, 1) && first == content[0]) << path;
    }
    // A name that differs only in its encoding is another file.
    EXPECT_FALSE(FileExists(folder + kSep + "caf\xC3\xA9" + ".EXE.missing"));
  }
  const std::string gone = root_ + kSep + "dir " + kNames[3] + kSep + kNames[4];
  EXPECT_TRUE(RemoveFile(gone));
  EXPECT_FALSE(FileExists(gone));
  EXPECT_FALSE(RemoveFile(gone)) << "a second removal fails";
}

TEST_F(FileSystemTest, PathsPastTwoHundredSixtyCharactersWork) {
  std::string folder = root_;
  const std::string step = "\xD0\xB2\xD0\xB8\xD1\x80\xD1\x83\xD1\x81-folder-with-a-long-name-0123456789";
  while (folder.size() < 400) {
    folder += kSep + step;
    ASSERT_TRUE(CreateFolder(folder)) << folder.size() << " bytes";
    folders_.push_back(folder);
  }
  const std::string path = folder + kSep + kNames[2];
  const Bytes content(70000, 0x5A);
  ASSERT_EQ(WriteWholeFile(path, content), FileStatus::kOk);
  files_.push_back(path);
  EXPECT_TRUE(FolderExists(folder));
  EXPECT_EQ(FileLength(path), content.size());
  FileReader reader(path);
  ASSERT_EQ(reader.status(), FileStatus::kOk);
  EXPECT_EQ(reader.size(), content.size());
  std::vector<uint8_t> piece(65536);
  EXPECT_EQ(reader.Read(piece.data(), piece.size()), piece.size());
  EXPECT_EQ(reader.Read(piece.data(), piece.size()), content.size() - piece.size());
  EXPECT_FALSE(reader.failed());
  FileByteReader random(path);
  ASSERT_TRUE(random.IsOpen());
  EXPECT_EQ(random.U16(69998), 0x5A5A);
  EXPECT_FALSE(random.U16(69999)) << "one byte short of the end";
  ASSERT_TRUE(FileStampOf(path));
  EXPECT_EQ(FileStampOf(path)->size, content.size());
}

TEST_F(FileSystemTest, ReaderTellsMissingFromFolderFromFile) {
  const std::string file = root_ + kSep + "f.bin";
  ASSERT_EQ(WriteWholeFile(file, Bytes{1, 2, 3}), FileStatus::kOk);
  files_.push_back(file);
  struct Case {
    std::string path;
    ReadOnlyFile::Result open;
    FileStatus read_whole;
  } cases[] = {
      {file, ReadOnlyFile::Result::kOk, FileStatus::kOk},
      {root_ + kSep + "missing.bin", ReadOnlyFile::Result::kMissing, FileStatus::kMissing},
  };
  for (const Case& c : cases) {
    ReadOnlyFile f;
    EXPECT_EQ(f.Open(c.path), c.open) << c.path;
    Bytes bytes;
    EXPECT_EQ(ReadWholeFile(c.path, bytes), c.read_whole) << c.path;
  }
  // A folder is never read as a file, whatever the system says on opening it.
  ReadOnlyFile folder;
  EXPECT_NE(folder.Open(root_), ReadOnlyFile::Result::kOk);
  EXPECT_FALSE(FileExists(root_));
  EXPECT_FALSE(FolderExists(file));
  EXPECT_FALSE(FileLength(root_));
}

// A 32-bit program on 64-bit Windows reaches the real system folder through
// its alias; every other path, and every path without an alias, stays.
TEST(SystemFolderAlias, PathsInTheSystemFolderGoThroughTheAliasAndComeBack) {
  const SystemFolderAlias alias{u"C:\\Windows\\System32", u"C:\\Windows\\Sysnative"};
  struct Case {
    std::u16string path, through;
  };
  const Case cases[] = {
      {u"C:\\Windows\\System32\\csrss.exe", u"C:\\Windows\\Sysnative\\csrss.exe"},
      {u"c:\\WINDOWS\\system32\\drivers\\etc\\hosts",
       u"C:\\Windows\\Sysnative\\drivers\\etc\\hosts"},
      {u"C:\\Windows\\System32", u"C:\\Windows\\Sysnative"},
      {u"C:\\Windows\\System32\\", u"C:\\Windows\\Sysnative\\"},
      {u"C:/Windows/System32/x.exe", u"C:\\Windows\\Sysnative/x.exe"},
      // Not in the folder: as it is.
      {u"C:\\Windows\\System32x\\a.exe", u"C:\\Windows\\System32x\\a.exe"},
      {u"C:\\Windows\\SysWOW64\\a.exe", u"C:\\Windows\\SysWOW64\\a.exe"},
      {u"D:\\Windows\\System32\\a.exe", u"D:\\Windows\\System32\\a.exe"},
      {u"C:\\Windows\\System3", u"C:\\Windows\\System3"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ThroughAlias(c.path, alias), c.through) << std::string(c.path.begin(), c.path.end());
    EXPECT_EQ(ThroughAlias(c.path, SystemFolderAlias{}), c.path);
  }
  // What the system gives back through the alias shows by the real name.
  EXPECT_EQ(FromAlias(u"C:\\Windows\\Sysnative\\csrss.exe", alias),
            u"C:\\Windows\\System32\\csrss.exe");
  EXPECT_EQ(FromAlias(u"C:\\Windows\\SysWOW64\\a.exe", alias), u"C:\\Windows\\SysWOW64\\a.exe");
  EXPECT_EQ(FromAlias(u"C:\\Windows\\Sysnative\\a.exe", SystemFolderAlias{}),
            u"C:\\Windows\\Sysnative\\a.exe");
}

}  // namespace
}  // namespace karvo
