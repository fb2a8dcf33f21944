// The scan driver over the main window's model: START SCAN with a folder
// or every drive root, the order of the passes, STOP SCAN in each pass
// (pressed from inside the walkers' yields, as the message loop delivers
// it), a second START SCAN while a stopped scan unwinds, the cancelled
// dialog, an empty folder and the command line's area scan.
#include "scan/scan_driver.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "scan/yield_pacer.h"
#include "tests/portable/scan_doubles.h"

namespace karvo::scan {
namespace {

using test::ScanRig;

class ScanDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/karvo_driver_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    rig_.settings.program_folder = root_ + "/program";
    rig_.settings.random = MakeUniformSource(3);
    Folder("tree");
    Folder("tree/sub");
    File("tree/word.txt", "this one calls CopyFileA");
    File("tree/prog.exe", std::string(200000, 'p'));
    File("tree/sub/big.dll", std::string(9000, 'd'));
    File("tree/sub/note.txt", "a note");
  }
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }

  std::string P(const std::string& rel) const { return root_ + "/" + rel; }
  void Folder(const std::string& rel) { ASSERT_EQ(mkdir(P(rel).c_str(), 0700), 0) << rel; }
  void File(const std::string& rel, const std::string& bytes) {
    ASSERT_TRUE(test::WriteText(P(rel), bytes)) << rel;
  }

  // The window and the flags of an idle scan after the end of one.
  void ExpectIdleAfterAScan() {
    const MainWindowModel& m = rig_.model;
    EXPECT_EQ(m.LblPesan, kScanDoneStatus);
    EXPECT_EQ(m.remembered_status, kScanDoneStatus);
    EXPECT_EQ(m.Button(FormAvButton::kStartScan).caption, "START SCAN");
    EXPECT_EQ(m.cmdCari.caption, "Mulai Pencarian");
    EXPECT_TRUE(m.options_enabled);
    EXPECT_FALSE(m.FlashIdle.visible);
    EXPECT_FALSE(m.FlashMuter.visible);
    EXPECT_FALSE(m.PBMain.visible);
    EXPECT_EQ(m.PBMain.value, 0);
    EXPECT_FALSE(m.parent_path_visible);
    EXPECT_TRUE(rig_.flags.scan_stopped);
    EXPECT_FALSE(rig_.flags.scan_running);
    EXPECT_TRUE(rig_.flags.area_scan_finished);
  }

  // True when `wanted` appear in this order among the statuses seen.
  bool SawInOrder(const std::vector<std::string>& wanted) const {
    auto at = rig_.statuses.begin();
    for (const std::string& status : wanted) {
      at = std::find(at, rig_.statuses.end(), status);
      if (at == rig_.statuses.end()) return false;
    }
    return true;
  }

  std::string root_;
  ScanRig rig_;
};

TEST_F(ScanDriverTest, FolderScanRunsEveryPassInOrderAndEndsIdle) {
  rig_.chosen_folder = P("tree");
  bool scanning_look_seen = false;
  rig_.on_yield = [this, &scanning_look_seen] {
    const MainWindowModel& m = rig_.model;
    scanning_look_seen |= m.Button(FormAvButton::kStartScan).caption == "STOP SCAN" &&
                          !m.options_enabled && m.FlashIdle.visible && m.parent_path_visible &&
                          rig_.flags.scan_running && m.txtKata == "CopyFileA";
  };
  rig_.PressStartScan();

  EXPECT_TRUE(scanning_look_seen);
  EXPECT_TRUE(SawInOrder({kAnalyzeStatus, kHeuristicPassStatus, kSignaturePassStatus,
                          kVariantPassStatus}));
  ExpectIdleAfterAScan();
  EXPECT_EQ(rig_.model.LblFolder, P("tree"));
  EXPECT_EQ(rig_.flags.scan_folder_list, P("tree"));
  // The heuristic pass listed the word file; the signature pass gave the
  // program and every small file to their tests; the variant pass checked
  // the files of 5121 bytes or more.
  EXPECT_EQ(rig_.ListedPaths(), (std::vector<std::string>{P("tree/word.txt")}));
  EXPECT_EQ(rig_.checks.Count("pattern"), 1u);
  EXPECT_EQ(rig_.checks.Count("crc"), 4u);
  EXPECT_EQ(rig_.checks.Count("checksum"), 2u);
  EXPECT_EQ(rig_.model.LblJmlVariant.Value(), 2);
  // 4 files and a sub-folder, counted before the passes and again before
  // the variant pass.
  EXPECT_EQ(rig_.model.Label59.Value(), 10);
  EXPECT_EQ(rig_.area_steps, (std::vector<std::string>{"process", "system area", "registry"}));
  EXPECT_EQ(rig_.virus_list_fills, 1);
  EXPECT_EQ(rig_.monitor_starts, 1);
}

TEST_F(ScanDriverTest, CancelledDialogLeavesTheWindowIdleAndScansNothing) {
  rig_.chosen_folder.reset();
  rig_.model.LblFolder = "old";
  rig_.PressStartScan();
  const MainWindowModel& m = rig_.model;
  EXPECT_EQ(m.LblPesan, "");
  EXPECT_EQ(m.remembered_status, "");
  EXPECT_EQ(m.LblFolder, "");
  EXPECT_TRUE(m.options_enabled);
  EXPECT_EQ(m.Button(FormAvButton::kStartScan).caption, "START SCAN");
  EXPECT_TRUE(rig_.flags.scan_stopped);
  EXPECT_FALSE(rig_.flags.scan_running);
  EXPECT_TRUE(rig_.checks.calls.empty());
  EXPECT_EQ(rig_.monitor_starts, 0);
}

TEST_F(ScanDriverTest, StopInEachPassSkipsTheLaterPasses) {
  struct Case {
    const char* pass_status;
    // What the later passes would have done.
    bool heuristic_rows_allowed, pattern_calls_allowed, checksum_calls_allowed;
  };
  const Case cases[] = {
      {kAnalyzeStatus, false, false, false},
      {kHeuristicPassStatus, true, false, false},
      {kSignaturePassStatus, true, true, false},
      {kVariantPassStatus, true, true, true},
  };
  for (const Case& c : cases) {
    ScanRig rig;
    rig.settings = rig_.settings;
    rig.chosen_folder = P("tree");
    size_t calls_at_stop = 0;
    bool pressed = false;
    std::vector<std::string> statuses_after_stop;
    rig.on_yield = [&] {
      if (pressed) {
        statuses_after_stop.push_back(rig.model.LblPesan);
        return;
      }
      if (rig.model.LblPesan != c.pass_status) return;
      pressed = true;
      calls_at_stop = rig.checks.calls.size();
      rig.PressStartScan();  // reads STOP SCAN now
      // The window is idle at once, before the passes have unwound.
      EXPECT_EQ(rig.model.Button(FormAvButton::kStartScan).caption, "START SCAN");
      EXPECT_TRUE(rig.model.options_enabled);
      EXPECT_EQ(rig.model.LblPesan, kScanDoneStatus);
    };
    rig.PressStartScan();
    SCOPED_TRACE(c.pass_status);
    ASSERT_TRUE(pressed);
    // Nothing of the running pass goes on past the entry being examined,
    // and no later pass starts.
    EXPECT_LE(rig.checks.calls.size(), calls_at_stop + 2);
    if (!c.heuristic_rows_allowed) {
      EXPECT_TRUE(rig.ListedPaths().empty());
    }
    if (!c.pattern_calls_allowed) {
      EXPECT_EQ(rig.checks.Count("pattern"), 0u);
    }
    if (!c.checksum_calls_allowed) {
      EXPECT_EQ(rig.checks.Count("checksum"), 0u);
    }
    for (const std::string& status : statuses_after_stop) {
      EXPECT_EQ(status, kScanDoneStatus);
    }
    EXPECT_EQ(rig.model.LblPesan, kScanDoneStatus);
    EXPECT_TRUE(rig.flags.scan_stopped);
    EXPECT_FALSE(rig.flags.scan_running);
    EXPECT_TRUE(rig.flags.area_scan_finished);
    EXPECT_EQ(rig.model.cmdCari.caption, "Mulai Pencarian");
    // The stop and the end of the start each start the monitor again.
    EXPECT_EQ(rig.monitor_starts, 2);
  }
}

TEST_F(ScanDriverTest, SecondStartWhileAStoppedScanUnwindsRunsAFreshScanThatStands) {
  Folder("other");
  File("other/second.txt", "CopyFileA here too");
  rig_.chosen_folder = P("tree");
  int presses = 0;
  rig_.on_yield = [&] {
    if (presses > 0 || rig_.model.LblPesan != kHeuristicPassStatus) return;
    presses = 1;
    rig_.PressStartScan();  // STOP
    rig_.chosen_folder = P("other");
    presses = 2;
    rig_.PressStartScan();  // START again, inside the stopped scan's yield
  };
  rig_.PressStartScan();
  EXPECT_EQ(presses, 2);
  // The second scan's findings stand; the first scan left nothing after it.
  EXPECT_EQ(rig_.ListedPaths(), (std::vector<std::string>{P("other/second.txt")}));
  EXPECT_EQ(rig_.model.LblFolder, P("other"));
  ExpectIdleAfterAScan();
  EXPECT_EQ(rig_.checks.Count("pattern " + P("tree")), 0u);
}

TEST_F(ScanDriverTest, FullScanWalksEveryRootInOrderAndCountsThemTwice) {
  Folder("a");
  Folder("b");
  Folder("b/inner");
  File("a/one.exe", std::string(160000, '1'));
  File("b/two.exe", std::string(160000, '2'));
  File("b/inner/three.exe", std::string(160000, '3'));
  rig_.drive_roots = P("a") + "|" + P("b");
  rig_.model.ChooseScanOption(true);
  rig_.model.CkSubFolder.checked = false;  // a full scan has it ticked
  rig_.model.ChooseScanOption(true);
  rig_.chosen_folder = P("tree");  // never asked for

  rig_.PressStartScan();

  ExpectIdleAfterAScan();
  std::vector<std::string> patterns;
  for (const std::string& call : rig_.checks.calls) {
    if (call.starts_with("pattern")) patterns.push_back(call);
  }
  EXPECT_EQ(patterns, (std::vector<std::string>{"pattern " + P("a/one.exe"),
                                                "pattern " + P("b/two.exe"),
                                                "pattern " + P("b/inner/three.exe")}));
  // Counted for the heuristic pass, again for the signature pass, and again
  // for the variant pass: 3 files and a sub-folder each time.
  EXPECT_EQ(rig_.model.Label59.Value(), 12);
  EXPECT_EQ(rig_.flags.scan_folder_list, P("a") + "|" + P("b"));
  EXPECT_EQ(rig_.checks.Count("checksum"), 3u);
}

TEST_F(ScanDriverTest, EmptyFolderScansToTheEndWithAFiniteProgress) {
  Folder("empty");
  rig_.chosen_folder = P("empty");
  double highest = 0;
  rig_.on_yield = [&] { highest = std::max(highest, rig_.model.PBMain.value); };
  rig_.PressStartScan();
  ExpectIdleAfterAScan();
  EXPECT_TRUE(std::isfinite(highest));
  EXPECT_EQ(rig_.model.Label59.Value(), 0);
}

TEST_F(ScanDriverTest, AreaScanStepsFollowTheOptions) {
  rig_.chosen_folder = P("tree");
  rig_.model.CkSystemScan.checked = false;
  rig_.model.CkRegFix.checked = false;
  rig_.PressStartScan();
  // The processes and the folder list are checked whatever the boxes say.
  EXPECT_EQ(rig_.area_steps, (std::vector<std::string>{"process"}));
  EXPECT_EQ(rig_.checks.Count("checksum"), 2u);
}

TEST_F(ScanDriverTest, CommandLineTargetIsScannedAsGivenAndCanBeStopped) {
  rig_.driver.ScanCommandLineTarget("", P("tree/sub/big.dll"));
  EXPECT_EQ(rig_.checks.calls, (std::vector<std::string>{"checksum " + P("tree/sub/big.dll")}));
  ExpectIdleAfterAScan();
  EXPECT_EQ(rig_.monitor_starts, 1);

  // A folder named there: the variant pass walks it; STOP SCAN ends it.
  rig_.checks.calls.clear();
  rig_.on_yield = [this] {
    if (rig_.checks.Count("checksum") == 1 &&
        rig_.model.Button(FormAvButton::kStartScan).caption == "STOP SCAN") {
      rig_.PressStartScan();
    }
  };
  rig_.driver.ScanCommandLineTarget(P("tree"), "");
  EXPECT_EQ(rig_.checks.Count("checksum"), 1u);
  ExpectIdleAfterAScan();
}

}  // namespace
}  // namespace karvo::scan

namespace karvo::scan {
namespace {

TEST(YieldPacer, RunsTheMessageLoopOnceAnIntervalAtMostAlsoAcrossTheClocksWrap) {
  uint32_t now = 0xFFFFFFF0u;  // 16 ms before the clock wraps
  int loops = 0;
  uint32_t handler_ms = 0;  // how long a pass of the loop takes
  YieldPacer pacer([&] { ++loops, now += handler_ms; }, [&] { return now; }, 10);
  struct Step {
    uint32_t advance;  // ms before the yield
    int loops;         // passes of the loop so far
  };
  const Step steps[] = {
      {0, 1},   // the first yield runs it
      {9, 1},   {0, 1},  // 9 ms later: not yet
      {1, 2},   // 10 ms since the last: again
      {5, 2},   {5, 3},  // across the wrap
      {100, 4}, {1, 4},
  };
  for (const Step& s : steps) {
    now += s.advance;
    pacer.MaybeYield();
    EXPECT_EQ(loops, s.loops) << "at " << now;
  }
  // A pass that took long counts from its end.
  handler_ms = 50;
  now += 10;
  pacer.MaybeYield();
  EXPECT_EQ(loops, 5);
  now += 9;
  pacer.MaybeYield();
  EXPECT_EQ(loops, 5);
}

}  // namespace
}  // namespace karvo::scan
