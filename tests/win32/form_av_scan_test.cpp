// The on-demand scan of KARVO_AV.exe, driven from outside as a user drives
// it: the real START SCAN button, the folder dialog answered, Full Scan
// chosen with its option box, STOP SCAN pressed in each pass; the rows,
// counters and status read from the main window. The harmless test files
// (and copies of them deep in a tree) lie on D: (fixed) and E:
// (removable). Nothing but the program's own files may change on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "shell/windows/form_av.h"
#include "tests/win32/program_driver.h"
#include "tests/win32/win_test_util.h"
#include "tools/test_files.h"
#include "winapi/file_api.h"
#include "winapi/find_files.h"

namespace karvo::test {
namespace {

constexpr char kDone[] = "File Scan done!";
constexpr DWORD kScanTimeoutMs = 240000;

using Rows = std::vector<std::vector<std::string>>;

// Every file under a folder with its bytes (the folder's own state).
void Snapshot(const std::string& folder, std::map<std::string, std::string>& files) {
  win::FileFinder find(folder + "\\*");
  for (win::FoundFile found; find.Next(found);) {
    if (found.IsDots()) continue;
    const std::string path = folder + "\\" + found.name;
    if (found.IsFolder()) {
      Snapshot(path, files);
    } else {
      std::string bytes;
      files[path] = ReadBytes(path, bytes) ? bytes : std::string("<unreadable>");
    }
  }
}

// The name of a row's file: the last part of its path.
std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

class FormAvScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_folder_ = MakeScratchFolder("D:", "karvo scan program");
    ASSERT_FALSE(program_folder_.empty());
    ASSERT_TRUE(program_.Install(TestBinFolder(), program_folder_));
  }

  // The harmless test files in `folder`; their checksum list goes beside
  // the program, where the checksum-list test reads it.
  void WriteTestFilesTo(const std::string& folder) {
    std::string error;
    ASSERT_TRUE(testfiles::WriteTestFiles(folder, files_, error)) << error;
    std::string list;
    ASSERT_TRUE(ReadBytes(folder + "\\KARVO.dll", list));
    ASSERT_TRUE(WriteBytes(program_folder_ + "\\KARVO.dll", list));
  }

  void StartAndShow(const std::string& arguments = "1") {
    ASSERT_TRUE(program_.Start(arguments)) << "the program did not get past its start";
    ASSERT_TRUE(program_.ShowMainWindow());
  }

  // START SCAN with "Folder Scan": the dialog answered with `folder`.
  void StartFolderScan(const std::string& folder) {
    program_.Click(ButtonControlId(FormAvButton::kStartScan));
    ASSERT_TRUE(program_.AnswerFolderDialog(folder));
    ASSERT_TRUE(WaitUntil([&] { return program_.Text(kIdLblFolder) == folder; }, 5000))
        << "the dialog's answer was not taken: " << program_.Text(kIdLblFolder);
  }

  bool WaitForScanEnd(DWORD timeout_ms = kScanTimeoutMs) {
    return WaitUntil(
        [&] {
          return program_.Text(kIdLblPesan) == kDone &&
                 program_.Text(ButtonControlId(FormAvButton::kStartScan)) == "START SCAN";
        },
        timeout_ms, 20);
  }

  Rows FileThreats() const { return program_.Rows(kIdListView1, 7); }
  Rows Threats() const { return program_.Rows(kIdLVDetect, 4); }

  // The rows of ListView1 by file name: "Scanning Type|Threat Type|Scan Status".
  std::multimap<std::string, std::string> FileThreatsByName() const {
    std::multimap<std::string, std::string> out;
    for (const auto& row : FileThreats()) {
      out.emplace(NameOf(row[0]), row[3] + "|" + row[4] + "|" + row[6]);
    }
    return out;
  }

  std::string program_folder_;
  ProgramUnderTest program_;
  std::vector<testfiles::TestFile> files_;
};

TEST_F(FormAvScanTest, FolderScanNamesEachTestFileInItsListAndChangesNothing) {
  const std::string tree = MakeScratchFolder("D:", "scan tree");
  WriteTestFilesTo(tree);
  // Copies deep in the tree.
  std::string deep = tree;
  for (int level = 0; level < 12; ++level) {
    deep += "\\level " + std::to_string(level);
    ASSERT_TRUE(win::CreateFolderAt(deep));
  }
  std::string bytes;
  ASSERT_TRUE(ReadBytes(tree + "\\pattern1_pure.exe", bytes));
  ASSERT_TRUE(WriteBytes(deep + "\\deep copy.exe", bytes));
  ASSERT_TRUE(ReadBytes(tree + "\\shortcut_exploit_b.lnk", bytes));
  ASSERT_TRUE(WriteBytes(deep + "\\deep copy.lnk", bytes));
  std::map<std::string, std::string> before;
  Snapshot(tree, before);

  StartAndShow();
  StartFolderScan(tree);
  ASSERT_TRUE(WaitForScanEnd());

  const std::multimap<std::string, std::string> rows = FileThreatsByName();
  auto only = [&](const std::string& name) -> std::string {
    if (rows.count(name) != 1) return "<" + std::to_string(rows.count(name)) + " rows>";
    return rows.find(name)->second;
  };
  // The byte patterns: the pure file of its declared size, and the host.
  for (int k = 1; k <= 6; ++k) {
    const std::string stem = "pattern" + std::to_string(k);
    EXPECT_EQ(only(stem + "_pure.exe"), "Variant|Detected|") << stem;
    EXPECT_EQ(only(stem + "_in_host.exe").substr(0, 25), "Variant|Infected File by ") << stem;
  }
  EXPECT_EQ(only("deep copy.exe"), "Variant|Detected|");
  EXPECT_EQ(only("checksum_list_hit.bin"), "Variant|Detected Virus KARVO.Test.CrcList|");
  EXPECT_EQ(only("copyfile_word.txt").substr(0, 9), "Str File|");
  // Shortcut exploit A is listed as the shield lists it, B as a find of
  // the search.
  EXPECT_EQ(only("shortcut_exploit_a.lnk").substr(0, 13), "exploit File|");
  EXPECT_EQ(only("shortcut_exploit_a.lnk").substr(only("shortcut_exploit_a.lnk").size() - 12),
            "|RTP Warning");
  EXPECT_EQ(only("shortcut_exploit_b.lnk").back(), '|');
  EXPECT_EQ(only("deep copy.lnk").substr(0, 13), "exploit File|");
  // Small programs no test names: suspects, nothing more.
  for (const char* name : {"near_miss_changed.exe", "near_miss_truncated.exe",
                           "clean_program.exe", "sampled_checksum.exe"}) {
    EXPECT_EQ(only(name), "exploit File|Suspected file|") << name;
  }
  // Clean files and the engines' data are not named.
  for (const char* name : {"clean_text.txt", "clean_empty.txt", "clean_zeros.bin",
                           "clean_shortcut.lnk", "clean_eicar_with_tail.txt", "KARVO.dll",
                           "Signature.KVOGuard"}) {
    EXPECT_EQ(rows.count(name), 0u) << name;
  }
  // The sampled checksums name their file in the threat list.
  const Rows threats = Threats();
  ASSERT_EQ(threats.size(), 1u);
  EXPECT_EQ(NameOf(threats[0][1]), "sampled_checksum.exe");
  EXPECT_EQ(threats[0][2], "Executable File");
  // Counters show the lists; the variant pass counted the files of 5121
  // bytes or more.
  EXPECT_EQ(program_.Text(kIdLblJmlInf), std::to_string(FileThreats().size()));
  EXPECT_EQ(program_.Text(kIdLblJmlVirusList), "1");
  EXPECT_NE(program_.Text(kIdLblJmlVariant), "");
  EXPECT_TRUE(program_.Enabled(kIdOptionScan1));
  EXPECT_FALSE(program_.Visible(kIdPBMain));
  // OPEN uncovers the lists, as a user would to read them.
  program_.Click(ButtonControlId(FormAvButton::kOpen));
  EXPECT_TRUE(WaitUntil([&] { return !program_.Visible(kIdIntroAnimation); }, 5000));
  Sleep(300);  // painted
  program_.SaveMainWindowPicture("scan_with_findings.bmp");

  // The scan lists; it never changes a file.
  std::map<std::string, std::string> after;
  Snapshot(tree, after);
  EXPECT_EQ(after.size(), before.size());
  for (const auto& [path, content] : before) {
    auto it = after.find(path);
    ASSERT_NE(it, after.end()) << path << " is gone";
    EXPECT_TRUE(it->second == content) << path << " changed";
  }
}

}  // namespace
}  // namespace karvo::test
