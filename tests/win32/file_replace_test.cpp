// ReplaceWithCopy on the test drive D:: a target is replaced by a copy of
// its source only when there is something to copy, and is never left
// missing or beside a stray temporary file. Folder and files are named in
// Cyrillic, CJK and with an emoji, as a program folder may be.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/win32/script_names.h"
#include "tests/win32/win_test_util.h"
#include "winapi/file_api.h"
#include "winapi/file_replace.h"
#include "winapi/find_files.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

constexpr char kSourceBytes[] = "MZ the backup";
constexpr char kTargetBytes[] = "MZ the file in place";

struct ReplaceCase {
  const char* name;
  const char* source;  // "file", "read-only file", "empty", "missing", "folder"
  const char* target;  // "file", "read-only file", "missing", "in use", "no folder"
  bool replaced;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class ReplaceWithCopyTest : public ::testing::TestWithParam<ReplaceCase> {
 protected:
  void SetUp() override {
    folder_ = MakeScratchFolder("D:", std::string("replace ") + kProgramsFolderName);
    ASSERT_FALSE(folder_.empty());
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const win::FoundFile& found : win::FolderEntries(folder_)) names.push_back(found.name);
    return names;
  }

  std::string folder_;
};

TEST_P(ReplaceWithCopyTest, ReplacesOnlyWithSomethingToCopy) {
  const ReplaceCase& c = GetParam();
  const std::string source = folder_ + "\\" + kCyrillicName + ".ex_";
  const std::string target_name = std::string(kCjkName) + " " + kEmojiName + ".exe";
  std::string target = folder_ + "\\" + target_name;
  const std::string source_kind = c.source, target_kind = c.target;

  if (source_kind == "folder") {
    ASSERT_TRUE(win::CreateFolderAt(source));
  } else if (source_kind != "missing") {
    ASSERT_TRUE(WriteBytes(source, source_kind == "empty" ? "" : kSourceBytes));
    if (source_kind == "read-only file") SetAttributes(source, FILE_ATTRIBUTE_READONLY);
  }
  if (target_kind == "no folder") {
    target = folder_ + "\\no such folder\\" + target_name;
  } else if (target_kind != "missing") {
    ASSERT_TRUE(WriteBytes(target, kTargetBytes));
    if (target_kind == "read-only file") SetAttributes(target, FILE_ATTRIBUTE_READONLY);
  }
  const std::vector<std::string> before = Entries();
  HANDLE held = INVALID_HANDLE_VALUE;
  if (target_kind == "in use") {
    held = CreateFileW(win::WidePath(target).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                       OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
  }

  EXPECT_EQ(win::ReplaceWithCopy(source, target), c.replaced);

  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  std::string after;
  const bool target_exists = ReadBytes(target, after);
  if (c.replaced) {
    EXPECT_EQ(after, kSourceBytes);
  } else if (target_kind == "missing" || target_kind == "no folder") {
    EXPECT_FALSE(target_exists);
  } else {
    EXPECT_EQ(after, kTargetBytes);
  }
  // Nothing staged is left behind: the folder holds what it held, plus the
  // target when it was missing.
  std::vector<std::string> expected = before;
  if (c.replaced && target_kind == "missing") expected.push_back(target_name);
  std::vector<std::string> entries = Entries();
  std::sort(entries.begin(), entries.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceWithCopyTest,
    ::testing::Values(ReplaceCase{"OverAFile", "file", "file", true},
                      ReplaceCase{"OverAReadOnlyFile", "read-only file", "read-only file", true},
                      ReplaceCase{"WhereNothingIs", "file", "missing", true},
                      ReplaceCase{"FromAMissingSource", "missing", "file", false},
                      ReplaceCase{"FromAnEmptySource", "empty", "file", false},
                      ReplaceCase{"FromAFolder", "folder", "file", false},
                      ReplaceCase{"FromAMissingSourceWhereNothingIs", "missing", "missing", false},
                      ReplaceCase{"OverAFileInUse", "file", "in use", false},
                      ReplaceCase{"IntoAMissingFolder", "file", "no folder", false}),
    [](const ::testing::TestParamInfo<ReplaceCase>& case_info) {
      return std::string(case_info.param.name);
    });

// A copy stopped half way (the launcher ended in the middle of it) leaves
// its staged file, read-only like its source: the next replace writes over
// it and takes it away, and the program's start removes one on its own.
TEST_F(ReplaceWithCopyTest, ACopyStoppedHalfWayIsClearedByTheNextReplaceOrStart) {
  const std::string source = folder_ + "\\KARVO_AV.ex_";
  const std::string target = folder_ + "\\KARVO_AV.exe";
  const std::string staged = win::StagedCopyName(target);
  ASSERT_TRUE(WriteBytes(source, kSourceBytes));
  ASSERT_TRUE(WriteBytes(target, kTargetBytes));
  ASSERT_TRUE(WriteBytes(staged, "MZ the ba"));
  SetAttributes(staged, FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(win::ReplaceWithCopy(source, target));
  std::string after;
  EXPECT_TRUE(ReadBytes(target, after) && after == kSourceBytes);
  EXPECT_EQ(Attributes(staged), INVALID_FILE_ATTRIBUTES);

  ASSERT_TRUE(WriteBytes(staged, "MZ the ba"));
  SetAttributes(staged, FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(win::RemoveStagedCopy(target));
  EXPECT_EQ(Attributes(staged), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(win::RemoveStagedCopy(target)) << "nothing left to remove";
  EXPECT_TRUE(ReadBytes(target, after) && after == kSourceBytes);
}

}  // namespace
}  // namespace karvo::test
