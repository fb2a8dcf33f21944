// The heuristic scans on real files: the harmless test files (each named by
// the engine it is made for, the clean ones by none) and small crafted
// files, walked by the on-demand search over the main window's model, with
// the suspect reports and process acts recorded.
#include "scan/heuristic_scans.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/portable/scan_doubles.h"
#include "tools/test_files.h"

namespace karvo::scan {
namespace {

using namespace std::string_literals;
using test::ScanRig;

// A shortcut (the 76-byte header, "L" first) carrying the byte runs of
// exploit kind A or B.
std::string Shortcut(bool kind_a) {
  std::string lnk = "L\0\0\0\x01\x14\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x46\x81\0\0\0"s;
  lnk.resize(76, '\x11');
  if (kind_a) {
    lnk += "\x50\xE0\x4F\xD0\x20\xEA\x3A\x69\x10\xA2\xD8\x08\x00\x2B\x30\x30\x9D"s;
    lnk += "\x11\xEC\x21\xEA\x3A\x69\x10\xA2\xDD\x11\x00\x00\x00\x6A"s;
  } else {
    lnk += "\xEC\x21\xEA\x3A\x69\x10\xA2\xDD\x08\x00\x2B\x30\x30\x9D"s;
    lnk += "S\0T\0O\0R\0A\0G\0E"s;
  }
  return lnk + std::string(40, '\x11');
}

class HeuristicScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/karvo_heuristics_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    rig_.settings.program_folder = root_ + "/program";
    rig_.settings.random = MakeUniformSource(7);
    rig_.flags.scan_stopped = false;
    rig_.flags.scan_running = true;
    rig_.flags.search_running = true;
    rig_.model.txtKata = "CopyFileA";
    rig_.view.AddCountedItems(1000);
  }
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }

  std::string P(const std::string& rel) const { return root_ + "/" + rel; }
  void Folder(const std::string& rel) { ASSERT_EQ(mkdir(P(rel).c_str(), 0700), 0) << rel; }
  void Write(const std::string& rel, const std::string& bytes) {
    ASSERT_TRUE(test::WriteText(P(rel), bytes)) << rel;
  }
  std::vector<std::string> Reported(SuspectReportKind kind) const {
    std::vector<std::string> paths = rig_.actions.ReportedPaths(kind);
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  std::string root_;
  ScanRig rig_;
};

TEST_F(HeuristicScanTest, SearchNamesTheHeuristicTestFilesAndNoCleanOne) {
  std::vector<testfiles::TestFile> files;
  std::string error;
  ASSERT_TRUE(testfiles::WriteTestFiles(root_, files, error)) << error;

  rig_.heuristics.SearchHeuristics(root_);

  // The word check lists the file naming the copy call, and only it.
  ASSERT_EQ(rig_.model.ListView1.size(), 1u);
  const ListRow& row = rig_.model.ListView1.rows()[0];
  EXPECT_EQ(row.cells[0], P("copyfile_word.txt"));
  EXPECT_EQ(row.cells[3], "Str File");
  EXPECT_EQ(row.cells[6], "");
  EXPECT_EQ(rig_.model.LblJmlInf.Value(), 1);
  // Exploit A is reported as a real-time find, exploit B as an on-demand one;
  // their processes were suspended first.
  EXPECT_EQ(Reported(SuspectReportKind::kRtp),
            (std::vector<std::string>{P("shortcut_exploit_a.lnk")}));
  EXPECT_EQ(Reported(SuspectReportKind::kList),
            (std::vector<std::string>{P("shortcut_exploit_b.lnk")}));
  std::vector<std::string> suspended = rig_.actions.suspended;
  std::sort(suspended.begin(), suspended.end());
  EXPECT_EQ(suspended,
            (std::vector<std::string>{P("shortcut_exploit_a.lnk"), P("shortcut_exploit_b.lnk")}));
  // Every entry was counted: the test files, the two data files.
  EXPECT_EQ(rig_.model.LblJmlString.Value(), static_cast<int64_t>(files.size() + 2));
  EXPECT_EQ(rig_.model.txtPosisi.substr(0, root_.size()), root_);
}

TEST_F(HeuristicScanTest, EmbeddedPatternIsReportedUnlessTheChunkStartsAsAProgram) {
  // Before ";" the hexadecimal of "AB", which the file holds; the name
  // between the two ";" is "Worm".
  Write("script.txt", "4142;Worm;AB");
  Write("program.exe", "MZ4142;Worm;AB");
  Write("archive.zip", "PK4142;Worm;AB");
  // The prefix's bytes ("\xAB\xCD") are nowhere in the file.
  Write("miss.txt", "ABCD;Worm;xx");
  rig_.heuristics.SearchHeuristics(root_);
  EXPECT_EQ(Reported(SuspectReportKind::kList), (std::vector<std::string>{P("script.txt")}));
  EXPECT_EQ(rig_.actions.reports[0].text.substr(0, 12), "4142;Worm;AB")
      << "the chunk the pattern was found in is reported";
  EXPECT_TRUE(rig_.actions.suspended.empty()) << "no shortcut exploit, nothing suspended";
}

TEST_F(HeuristicScanTest, ExploitInAProgramChunkIsNeitherReportedNorSuspended) {
  std::string program = "MZ" + Shortcut(false).substr(1);
  Write("a.bin", program);
  Write("b.bin", "X" + Shortcut(false).substr(1));
  rig_.heuristics.SearchHeuristics(root_);
  EXPECT_EQ(Reported(SuspectReportKind::kList), (std::vector<std::string>{P("b.bin")}));
  EXPECT_EQ(rig_.actions.suspended, (std::vector<std::string>{P("b.bin")}));
}

TEST_F(HeuristicScanTest, LargeFilesAndTheSubFolderSwitch) {
  Folder("sub");
  const std::string word = "a note on CopyFileA\r\n";
  Write("sub/deep.txt", word);
  Write("top.txt", word);
  // Over 750 KB: still word-checked, but no file check.
  Write("big.lnk", Shortcut(true) + std::string(800 * 1024, ' '));
  rig_.model.CkSubFolder.checked = false;
  rig_.heuristics.SearchHeuristics(root_);
  EXPECT_EQ(rig_.ListedPaths(), (std::vector<std::string>{P("top.txt")}));
  EXPECT_TRUE(rig_.actions.reports.empty());

  rig_.store.Clear(FindingList::kFileThreats);
  rig_.model.CkSubFolder.checked = true;
  rig_.heuristics.SearchHeuristics(root_);
  std::vector<std::string> listed = rig_.ListedPaths();
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{P("sub/deep.txt"), P("top.txt")}));

  // Each file is listed once however often the search meets it.
  rig_.heuristics.SearchHeuristics(root_);
  EXPECT_EQ(rig_.model.ListView1.size(), 2u);
}

// Each sample a check reads takes the memory booster's allocation step with
// its length; each file check ends by taking the program folder's "SYSTEM"
// file (a file too large for the file check has none).
TEST_F(HeuristicScanTest, SamplesTakeTheAllocationStepAndFileChecksTakeTheSystemFile) {
  Write("a.txt", "a note.");
  rig_.model.CkSubFolder.checked = false;
  rig_.heuristics.SearchHeuristics(root_);
  // The word check's sample, then the content check's.
  const size_t sample = ReadHeuristicSample(P("a.txt"), rig_.settings.level).size();
  ASSERT_GT(sample, 0u);
  EXPECT_EQ(rig_.actions.allocations, (std::vector<size_t>{sample, sample}));
  EXPECT_EQ(rig_.actions.system_file_takes, 1);

  Write("big.txt", std::string(800 * 1024, 'x'));
  rig_.actions.allocations.clear();
  rig_.actions.system_file_takes = 0;
  rig_.heuristics.SearchHeuristics(root_);
  EXPECT_EQ(rig_.actions.system_file_takes, 1) << "the large file got a file check";
  EXPECT_EQ(rig_.actions.allocations.size(), 3u);
}

TEST_F(HeuristicScanTest, SearchEndsWhenStoppedAndDoesNothingWhileIdle) {
  for (int i = 0; i < 10; ++i) Write("w" + std::to_string(i) + ".txt", "uses CopyFileA");
  rig_.on_yield = [this] {
    if (rig_.model.ListView1.size() == 3) rig_.flags.scan_stopped = true;
  };
  rig_.heuristics.SearchHeuristics(root_);
  EXPECT_EQ(rig_.model.ListView1.size(), 3u);

  rig_.on_yield = nullptr;
  rig_.flags.scan_stopped = false;
  rig_.store.Clear(FindingList::kFileThreats);
  rig_.flags.search_running = false;
  rig_.heuristics.SearchHeuristics(root_);
  EXPECT_TRUE(rig_.model.ListView1.empty()) << "no search runs";
}

TEST_F(HeuristicScanTest, WordChecksOfTheSweepListOrWarn) {
  Write("word.txt", "this one calls CopyFileA");
  Write("word.exe", "MZ calls CopyFileA too");
  Write("nul.txt", "\0 CopyFileA"s);
  rig_.heuristics.WordCheckSweep(P("word.txt"), "CopyFileA");
  rig_.heuristics.WordCheckSweep(P("nul.txt"), "CopyFileA");
  ASSERT_EQ(rig_.model.ListView1.size(), 1u);
  EXPECT_EQ(rig_.model.ListView1.rows()[0].cells[6], "RTP Warning");

  rig_.heuristics.WordCheckWarn(P("word.txt"), "CopyFileA");
  rig_.heuristics.WordCheckWarn(P("word.exe"), "CopyFileA");
  EXPECT_EQ(rig_.actions.released, (std::vector<std::string>{P("word.txt"), P("word.exe")}));
  ASSERT_EQ(rig_.actions.warnings.size(), 1u) << "a program is not shown";
  EXPECT_EQ(rig_.actions.warnings[0].headline, "Virus found!");
  EXPECT_EQ(rig_.actions.warnings[0].detail, "Str File");
  EXPECT_EQ(rig_.actions.warnings[0].location, P("word.txt"));
  EXPECT_TRUE(rig_.actions.rtp_halt);
}

}  // namespace
}  // namespace karvo::scan
