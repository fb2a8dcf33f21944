// The on-demand scan of KARVO_AV.exe, driven from outside as a user drives
// it: the real START SCAN button, the folder dialog answered, Full Scan
// chosen with its option box, STOP SCAN pressed in each pass; the rows,
// counters and status read from the main window. The harmless test files
// (and copies of them deep in a tree) lie on D: (fixed) and E:
// (removable). Nothing but the program's own files may change on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "detect/byte_patterns.h"
#include "remedy/quarantine_store.h"
#include "shell/windows/main_window.h"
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

// Every file under a folder with its bytes (the folder's own state); the
// folders named in `links` (links that loop back up) are not entered.
void Snapshot(const std::string& folder, std::map<std::string, std::string>& files,
              const std::set<std::string>& links = {}) {
  win::FileFinder find(folder + "\\*");
  for (win::FoundFile found; find.Next(found);) {
    if (found.IsDots()) continue;
    const std::string path = folder + "\\" + found.name;
    if (found.IsFolder()) {
      if (!links.count(found.name)) Snapshot(path, files, links);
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

TEST_F(FormAvScanTest, FullScanListsSmallProgramsAndQuarantinesThoseInARemovableDrivesRoot) {
  // A small clean program under D:\Program Files and one in E:'s root;
  // a byte-pattern copy and the other test files below E:'s root.
  ASSERT_TRUE(win::CreateFolderAt("D:\\Program Files") || win::IsFolder("D:\\Program Files"));
  const std::string tool = MakeScratchFolder("D:\\Program Files", "Tool");
  std::string program(3000, '\x90');
  program[0] = 'M';
  program[1] = 'Z';
  ASSERT_TRUE(WriteBytes(tool + "\\tiny.exe", program));
  const std::string small_name = "small-" + std::to_string(GetCurrentProcessId()) + ".exe";
  ASSERT_TRUE(WriteBytes("E:\\" + small_name, program));
  const std::string usb = MakeScratchFolder("E:", "usb files");
  WriteTestFilesTo(usb);

  StartAndShow();
  program_.Click(kIdOptionScan2);
  ASSERT_TRUE(WaitUntil([&] { return !program_.Enabled(kIdCkSubFolder); }, 5000))
      << "Full Scan ticks and disables Sub Folder";
  program_.Click(ButtonControlId(FormAvButton::kStartScan));
  ASSERT_TRUE(WaitUntil([&] { return program_.Text(kIdLblPesan) != kDone &&
                                     program_.Text(kIdLblPesan) != ""; },
                        10000));
  EXPECT_FALSE(program_.FolderDialogOpen()) << "a full scan asks for no folder";
  ASSERT_TRUE(WaitForScanEnd());

  auto row_of = [&](const std::string& path) -> std::string {
    for (const auto& row : FileThreats()) {
      if (row[0] == path) return row[3] + "|" + row[4] + "|" + row[6];
    }
    return "<none>";
  };
  // The fixed drive's small program is a suspect and stays.
  EXPECT_EQ(row_of(tool + "\\tiny.exe"), "exploit File|Suspected file|");
  std::string kept;
  EXPECT_TRUE(ReadBytes(tool + "\\tiny.exe", kept) && kept == program);
  EXPECT_EQ(row_of(usb + "\\clean_program.exe"), "exploit File|Suspected file|")
      << "below the root of E: the small programs are only listed";
  EXPECT_EQ(row_of(usb + "\\pattern1_pure.exe"), "Variant|Detected|");
  EXPECT_EQ(row_of(usb + "\\checksum_list_hit.bin"), "Variant|Detected Virus KARVO.Test.CrcList|");
  // The one in E:'s root is in the quarantine, not listed, and comes back
  // whole.
  EXPECT_EQ(row_of("E:\\" + small_name), "<none>");
  EXPECT_EQ(Attributes("E:\\" + small_name), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(program_.Text(kIdLblJmlQua), "1");
  std::string container;
  for (const std::string& name : QuarantineFileNames(program_folder_)) {
    if (name.starts_with("small-")) container = name;
  }
  ASSERT_FALSE(container.empty()) << "no container in " << QuarantineFolder(program_folder_);
  const RestoreOutcome restored = RestoreQuarantined(program_folder_, container);
  ASSERT_TRUE(restored.restored);
  EXPECT_TRUE(ReadBytes(restored.target, kept) && kept == program);
  // Every drive root was walked; the area scan's pass ended on the last.
  EXPECT_EQ(program_.Text(kIdLblFolder), "E:\\");
  EXPECT_FALSE(program_.Text(kIdLabel59).empty());
  EXPECT_TRUE(program_.Running());
  // The removable drive's root got the autorun blocker, read-only; taken
  // away again for the tests that follow.
  const DWORD blocker = Attributes("E:\\autorun.inf");
  EXPECT_NE(blocker, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(blocker != INVALID_FILE_ATTRIBUTES && (blocker & FILE_ATTRIBUTE_READONLY));
  SetAttributes("E:\\autorun.inf", FILE_ATTRIBUTE_NORMAL);
  win::DeleteFileAt("E:\\autorun.inf");
}

// The statuses of the passes, in the order they come.
const char* const kPassStatuses[] = {
    "Please wait...doing analyze your pc!",       // counting
    "Please wait...doing scan files (string)!",   // heuristic
    "Please wait...doing scan files (string2)!",  // signature
    "Please wait...scanning file (variant)!",     // area scan's variant pass
};

TEST_F(FormAvScanTest, StopScanInEachPassStopsAtOnceAndSkipsTheLaterPasses) {
  // Enough files and folders that every pass runs a while under Wine, and
  // its status shows (the window shows its model every 100 ms): each file
  // is read once in the scan, so the passes after the first take little
  // time a file, and a folder costs each pass its listing.
  const std::string tree = MakeScratchFolder("D:", "stop tree");
  const std::string filler(6000, 'f');
  for (int folder = 0; folder < 200; ++folder) {
    const std::string sub = tree + "\\folder " + std::to_string(folder);
    ASSERT_TRUE(win::CreateFolderAt(sub));
    for (int file = 0; file < (folder == 0 ? 150 : 60); ++file) {
      ASSERT_TRUE(WriteBytes(sub + "\\file " + std::to_string(file) + ".txt", filler));
    }
  }
  StartAndShow();
  for (size_t pass = 0; pass < std::size(kPassStatuses); ++pass) {
    SCOPED_TRACE(kPassStatuses[pass]);
    // The window shows its model every 100 ms (the status blinking): a
    // pass that went by unseen is looked for in another scan.
    bool came = false;
    std::string seen;
    for (int attempt = 0; attempt < 3 && !came; ++attempt) {
      StartFolderScan(tree);
      ASSERT_TRUE(WaitUntil(
          [&] { return program_.Text(ButtonControlId(FormAvButton::kStartScan)) == "STOP SCAN"; },
          10000, 1));
      std::string last = "-";
      ASSERT_TRUE(WaitUntil(
          [&] {
            const std::string now = program_.Text(kIdLblPesan);
            if (now != last) seen += "\n  " + (last = now);
            came = now == kPassStatuses[pass];
            return came || (now == kDone && program_.Text(ButtonControlId(
                                                FormAvButton::kStartScan)) == "START SCAN");
          },
          kScanTimeoutMs, 1))
          << "the scan did not end; statuses:" << seen;
    }
    ASSERT_TRUE(came) << "the pass never came in three scans; statuses:" << seen;
    const DWORD pressed = GetTickCount();
    program_.Click(ButtonControlId(FormAvButton::kStartScan));  // reads STOP SCAN
    // Follow the walk until it has stood still for a second: the last
    // file it showed came within half a second of the press.
    std::string shown = program_.Text(kIdTxtPosisi);
    DWORD last_change = pressed;
    std::set<std::string> statuses;
    while (GetTickCount() - last_change < 1000) {
      const std::string now = program_.Text(kIdTxtPosisi);
      if (now != shown) {
        shown = now;
        last_change = GetTickCount();
      }
      statuses.insert(program_.Text(kIdLblPesan));
      Sleep(5);
    }
    EXPECT_LT(last_change - pressed, 500u) << "the walk went on after STOP SCAN";
    EXPECT_TRUE(WaitForScanEnd(5000));
    for (size_t later = pass + 1; later < std::size(kPassStatuses); ++later) {
      EXPECT_EQ(statuses.count(kPassStatuses[later]), 0u) << kPassStatuses[later];
    }
    if (pass < 3) {
      EXPECT_EQ(program_.Text(kIdLblJmlVariant), "") << "the variant pass ran";
    }
    EXPECT_TRUE(program_.Enabled(kIdOptionScan1));
  }
  // After all that, a scan runs to its end. The system area and the
  // registry are left out, so the variant pass counts the folder alone.
  const auto checked = [&](int id) {
    return SendMessageW(GetDlgItem(program_.main_window(), id), BM_GETCHECK, 0, 0) == BST_CHECKED;
  };
  for (int box : {kIdCkSystemScan, kIdCkRegFix}) {
    program_.Click(box);
    ASSERT_TRUE(WaitUntil([&] { return !checked(box); }, 5000)) << box;
  }
  StartFolderScan(tree + "\\folder 0");
  EXPECT_TRUE(WaitForScanEnd());
  EXPECT_EQ(program_.Text(kIdLblJmlVariant), "150");
}

TEST_F(FormAvScanTest, CommandLinePathGetsTheAreaScan) {
  const std::string tree = MakeScratchFolder("D:", "command line");
  WriteTestFilesTo(tree);
  ASSERT_TRUE(program_.Start("\"" + tree + "\""));
  // The scan runs as the program starts (its main window shown or not,
  // as the start-up steps leave it); its end shows in the main window.
  ASSERT_TRUE(WaitForScanEnd());
  const Rows threats = Threats();
  ASSERT_EQ(threats.size(), 1u);
  EXPECT_EQ(threats[0][1], tree + "\\sampled_checksum.exe");
  EXPECT_TRUE(FileThreats().empty()) << "the area scan has no file passes";
  EXPECT_NE(program_.Text(kIdLblJmlVariant), "");
}

TEST_F(FormAvScanTest, HostileTreeIsWalkedToTheEndAndOnlyListed) {
  // Made on the host (hostile_tree.sh): a folder nobody may list holding
  // a threat, and links looping back up.
  const std::string tree = "D:\\hostile tree";
  ASSERT_TRUE(win::IsFolder(tree + "\\a\\b")) << "run through ctest: the host makes the tree";
  // The first byte-pattern signature, made here: the test program must not
  // hold it, or the full scan of C: takes it for a threat and ends it.
  const std::string_view signature = BytePatternSignatures[0];
  const std::string pattern =
      std::string(5000, 'x') + HexToBytes(signature.substr(0, signature.find(':')));
  const std::string word = "a script calling CopyFileA\r\n";
  // Names a command interpreter would take apart.
  ASSERT_TRUE(WriteBytes(tree + "\\a & b.exe", pattern));
  ASSERT_TRUE(WriteBytes(tree + "\\100% sure.txt", word));
  ASSERT_TRUE(WriteBytes(tree + "\\up^caret.exe", pattern));
  // A path past 260 characters.
  std::string deep = tree;
  while (deep.size() < 280) {
    deep += "\\a folder whose name is rather long to make the path long";
    ASSERT_TRUE(win::CreateFolderAt(deep)) << deep.size();
  }
  ASSERT_TRUE(WriteBytes(deep + "\\far away.exe", pattern));
  // Files that vanish while the walk is under way.
  const std::string vanish = tree + "\\vanish";
  ASSERT_TRUE(win::CreateFolderAt(vanish));
  std::vector<std::string> doomed;
  for (int i = 0; i < 400; ++i) {
    doomed.push_back(vanish + "\\v" + std::to_string(i) + ".txt");
    ASSERT_TRUE(WriteBytes(doomed.back(), word + std::string(6000, 'v')));
  }
  const std::set<std::string> links = {"up", "self", "root"};
  std::map<std::string, std::string> before;
  Snapshot(tree, before, links);

  StartAndShow();
  StartFolderScan(tree);
  // Take the files away one by one while the program walks.
  bool ended = false;
  for (int round = 0; round < 24000 && !ended; ++round) {
    if (!doomed.empty()) {
      win::DeleteFileAt(doomed.back());
      doomed.pop_back();
    }
    ended = program_.Text(kIdLblPesan) == kDone &&
            program_.Text(ButtonControlId(FormAvButton::kStartScan)) == "START SCAN";
    Sleep(10);
  }
  ASSERT_TRUE(ended || WaitForScanEnd()) << "the scan did not end";
  EXPECT_TRUE(program_.Running());

  const std::multimap<std::string, std::string> rows = FileThreatsByName();
  EXPECT_EQ(rows.count("a & b.exe"), 1u);
  EXPECT_EQ(rows.count("up^caret.exe"), 1u);
  EXPECT_EQ(rows.count("far away.exe"), 1u);
  EXPECT_EQ(rows.count("100% sure.txt"), 1u);
  EXPECT_EQ(rows.count("inside.exe"), 0u) << "the locked folder was listed";
  bool far_path_listed = false;
  for (const auto& row : FileThreats()) far_path_listed |= row[0] == deep + "\\far away.exe";
  EXPECT_TRUE(far_path_listed) << "the long path was not shown whole";

  // Nothing but the vanished files changed.
  std::map<std::string, std::string> after;
  Snapshot(tree, after, links);
  for (const auto& [path, content] : before) {
    if (path.starts_with(vanish + "\\")) continue;
    auto it = after.find(path);
    ASSERT_NE(it, after.end()) << path << " is gone";
    EXPECT_TRUE(it->second == content) << path << " changed";
  }
}

}  // namespace
}  // namespace karvo::test
