// The on-demand scan reads each file once: the counting passes only list,
// the first pass that meets a file reads it with every engine a later pass
// asks of it, and the later passes (the signature pass, the area scan's
// checksum-variant pass) take the verdicts kept from that read. A file
// changed between passes is read again; STOP SCAN pressed while a large
// file is read ends that read at its next piece. Real files and real engine
// data, over the main window's model (tests/portable/scan_doubles.h).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/file_bytes.h"
#include "detect/byte_patterns.h"
#include "detect/checksum_tables.h"
#include "detect/crc_list.h"
#include "scan/scan_driver.h"
#include "tests/portable/scan_doubles.h"
#include "tools/test_files.h"

namespace karvo::scan {
namespace {

using test::ScanRig;

class ScanOneReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/karvo_scan_one_read_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    ASSERT_EQ(mkdir(P("tree").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(P("tree/sub").c_str(), 0700), 0);
    std::string error;
    ASSERT_TRUE(testfiles::WriteTestFiles(P("tree"), files_, error)) << error;
    ASSERT_TRUE(testfiles::WriteTestFiles(P("tree/sub"), files_, error)) << error;
    Bytes list;
    ASSERT_EQ(ReadWholeFile(P("tree/") + testfiles::kListFileName, list), FileStatus::kOk);
    list_ = CrcList::Parse(std::string_view(reinterpret_cast<const char*>(list.data()), list.size()));
    LoadChecksumTables();
    rig_.data = ContentScanData{kAllEngines, &list_, nullptr, &LoadedChecksumTables()};
    rig_.settings.program_folder = P("program");
    rig_.chosen_folder = P("tree");
  }
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }

  std::string P(const std::string& rel) const { return root_ + "/" + rel; }

  std::string root_;
  std::vector<testfiles::TestFile> files_;
  CrcList list_;
  ScanRig rig_;
};

TEST_F(ScanOneReadTest, AFolderScanOpensEachFileOnceAndEveryPassGetsItsVerdicts) {
  std::map<std::string, int> opens;
  const FileOpenWatch watch([&](const std::string& path) { ++opens[path]; });
  rig_.PressStartScan();
  ASSERT_EQ(rig_.model.LblPesan, kScanDoneStatus);

  // Every file of the tree (the test files twice over, the two data files
  // twice) was read, each exactly once, though four passes met it.
  std::map<std::string, int> expected;
  for (const std::string folder : {"tree/", "tree/sub/"}) {
    for (const testfiles::TestFile& f : files_) expected[P(folder + f.name)] = 1;
    expected[P(folder + testfiles::kListFileName)] = 1;
    expected[P(folder + testfiles::kDatabaseFileName)] = 1;
  }
  EXPECT_EQ(opens, expected);
  EXPECT_TRUE(rig_.SawStatus(kSignaturePassStatus) && rig_.SawStatus(kVariantPassStatus));

  // The later passes got the engines' verdicts of that one read.
  const std::map<std::string, FileVerdicts>& seen = rig_.checks.verdicts_seen;
  for (const testfiles::TestFile& f : files_) {
    if (f.engine == "patterns") {
      ASSERT_TRUE(seen.count(P("tree/" + f.name))) << f.name;
      EXPECT_EQ(seen.at(P("tree/" + f.name)).pattern.name, f.threat) << f.name;
    }
  }
  EXPECT_EQ(seen.at(P("tree/checksum_list_hit.bin")).crc_listed, testfiles::kCrcListThreat);
  EXPECT_FALSE(seen.at(P("tree/checksum_list_hit.bin")).crc_label.empty());
  EXPECT_EQ(seen.at(P("tree/sampled_checksum.exe")).checksum, files_[0].threat);
  EXPECT_EQ(seen.at(P("tree/clean_program.exe")).checksum, "");
  // And the heuristic pass reported from the same bytes.
  EXPECT_EQ(rig_.actions.ReportedPaths(SuspectReportKind::kList).size(), 2u)
      << "exploit B in both folders";
}

TEST_F(ScanOneReadTest, AFileChangedBetweenPassesIsReadAgain) {
  const std::string path = P("tree/changed.exe");
  ASSERT_TRUE(test::WriteText(path, std::string(300, 'a')));
  bool changed = false;
  rig_.on_yield = [&] {
    if (changed || rig_.model.LblPesan != kSignaturePassStatus) return;
    // After the heuristic pass read it: longer, and now holding a pattern.
    ASSERT_TRUE(test::WriteText(path, "MZ" + std::string(400, 'b') +
                                          HexToBytes("e8b3b6fbff8945f033d2")));
    changed = true;
  };
  std::map<std::string, int> opens;
  const FileOpenWatch watch([&](const std::string& opened) { ++opens[opened]; });
  rig_.PressStartScan();
  ASSERT_TRUE(changed);
  EXPECT_EQ(opens[path], 2) << "read by the heuristic pass, and again once changed";
  EXPECT_EQ(opens[P("tree/pattern1_pure.exe")], 1);
  EXPECT_EQ(rig_.checks.verdicts_seen.at(path).pattern.name, "w32.spooler");
}

TEST_F(ScanOneReadTest, StopScanInsideAOneGibFileEndsItsReadAtTheNextPiece) {
  // A sparse program of 1 GiB: the byte patterns read it through.
  const std::string huge = P("tree/huge.exe");
  const int fd = open(huge.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0);
  close(fd);
  bool inside = false;
  int yields_after_stop = -1;
  int pieces_before_stop = 0;
  const FileOpenWatch watch([&](const std::string& opened) { inside = opened == huge; });
  rig_.on_yield = [&] {
    if (yields_after_stop >= 0) {
      ++yields_after_stop;
    } else if (inside && ++pieces_before_stop == 5) {
      rig_.PressStartScan();  // STOP SCAN, a few pieces into the file
      yields_after_stop = 0;
    }
  };
  rig_.PressStartScan();
  ASSERT_GE(yields_after_stop, 0) << "the scan reached the large file";
  EXPECT_EQ(rig_.model.LblPesan, kScanDoneStatus);
  EXPECT_TRUE(rig_.flags.scan_stopped);
  // The read stopped at once: a handful of yields on the way out, where the
  // 1024 pieces left of the file would have yielded once each.
  EXPECT_LT(yields_after_stop, 10);
  EXPECT_FALSE(rig_.SawStatus(kSignaturePassStatus)) << "the later passes were skipped";
}

}  // namespace
}  // namespace karvo::scan
