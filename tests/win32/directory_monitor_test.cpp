// The directory monitor in this process, watching a folder of the test's
// on D: with a recording per-file check: each changed file checked once,
// none lost to a burst beyond the change buffer, a file being written
// checked once complete, long names, a folder moved in, and the watch
// outliving its folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/long_path.h"
#include "shield/directory_monitor.h"
#include "shield/file_state.h"
#include "tests/win32/win_test_util.h"
#include "winapi/file_api.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

// Fixture that drives a DirectoryMonitor as the program's loop would, through hooks that record
// each per-file check with the size the file had then, count entry housekeeping runs and report
// the shield switch from shield_on_; tests assert on these records.
class DirectoryMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeScratchFolder("D:", "watched");
    ASSERT_FALSE(root_.empty());
    MonitorHooks hooks;
    hooks.entry_housekeeping = [this] { ++entries_; };
    hooks.shield_active = [this] { return shield_on_; };
    // Every path is wanted, so each change the monitor reports reaches check_file.
    hooks.wants = [](const std::string&) { return true; };
    hooks.check_file = [this](const std::string& path) {
      // A file gone by the time of its check has no state and is recorded with size 0, so the
      // check still counts.
      const std::optional<FileState> state = FileStateOf(path);
      checks_.push_back({path, state ? state->size : 0});
    };
    // The tuning is kept in the fixture so a test can change one field and hand it back through
    // SetTuning before Start.
    tuning_.root = root_;
    monitor_ = std::make_unique<DirectoryMonitor>(std::move(hooks), tuning_);
  }

  void TearDown() override { monitor_->StopDirMon(); }

  void Start() {
    std::string path;
    // StartDirMon reports the watched path through its argument; the root is expected back with a
    // trailing backslash.
    monitor_->StartDirMon(path);
    ASSERT_TRUE(monitor_->Running());
    EXPECT_EQ(path, root_ + "\\");
  }

  // The program's loop: waits on the monitor's event and lets it work.
  void RunFor(DWORD ms) {
    const DWORD start = GetTickCount();
    for (DWORD elapsed = 0; elapsed < ms; elapsed = GetTickCount() - start) {
      HANDLE event = monitor_->WaitHandle();
      // Each wait is capped by the monitor's timeout and by the time left; e.g. ms 300, 120
      // elapsed and a 1000 ms timeout gives a 180 ms wait.
      const DWORD wait = std::min<DWORD>(monitor_->WaitTimeoutMs(), ms - elapsed);
      // With no event, as while stopped or after the folder went, the loop sleeps instead, and
      // Service still runs on the timeout.
      const DWORD result = event ? WaitForSingleObject(event, wait) : (Sleep(wait), WAIT_TIMEOUT);
      // Service runs on a signal and on a timeout alike; any other wait result skips it.
      if (result == WAIT_OBJECT_0 || result == WAIT_TIMEOUT) monitor_->Service();
    }
  }
  // Polls done between 20 ms runs of the loop; returns false once more than timeout_ms has passed.
  bool RunUntil(const std::function<bool()>& done, DWORD timeout_ms) {
    const DWORD start = GetTickCount();
    while (!done()) {
      if (GetTickCount() - start > timeout_ms) return false;
      RunFor(20);
    }
    return true;
  }

  // How often each path was checked.
  std::map<std::string, int> CheckCounts() const {
    std::map<std::string, int> counts;
    // Counts every check of a path whatever size it recorded, so a path checked twice shows 2.
    for (const auto& [path, size] : checks_) ++counts[path];
    return counts;
  }
  std::string In(const std::string& name) const { return root_ + "\\" + name; }

  std::string root_;
  bool shield_on_ = true;
  int entries_ = 0;
  std::vector<std::pair<std::string, uint64_t>> checks_;
  MonitorTuning tuning_;
  std::unique_ptr<DirectoryMonitor> monitor_;
};

TEST_F(DirectoryMonitorTest, EachChangedFileIsCheckedOnceAndRemovedOnesNot) {
  Start();
  // Start alone has run the housekeeping once.
  EXPECT_EQ(entries_, 1) << "the entry housekeeping runs first";
  ASSERT_TRUE(win::CreateFolderAt(In("test")));
  ASSERT_TRUE(WriteBytes(In("test\\a.vbs"), "WScript.Echo 1"));
  ASSERT_TRUE(WriteBytes(In("x.txt"), "to be renamed"));
  ASSERT_TRUE(WriteBytes(In("z.txt"), "to be deleted"));
  // Three files written; the folder test itself is not among the checks.
  ASSERT_TRUE(RunUntil([&] { return CheckCounts().size() == 3; }, 5000));
  ASSERT_TRUE(win::MoveFileTo(In("x.txt"), In("y.exe"), 0));
  ASSERT_TRUE(DeleteFileW(win::WidePath(In("z.txt")).c_str()));
  const bool renamed_seen = RunUntil([&] { return CheckCounts().count(In("y.exe")) != 0; }, 5000);
  ASSERT_TRUE(renamed_seen);
  // A further 300 ms gives any late or repeated check time to land before the exact comparison.
  RunFor(300);
  // x.txt and z.txt keep the one check from when they were written; the rename adds only y.exe and
  // the delete adds nothing.
  EXPECT_EQ(CheckCounts(), (std::map<std::string, int>{
                               {In("test\\a.vbs"), 1}, {In("x.txt"), 1}, {In("y.exe"), 1},
                               {In("z.txt"), 1}}));
  // A second start while it runs only runs the housekeeping again.
  std::string path;
  monitor_->StartDirMon(path);
  EXPECT_EQ(entries_, 2);
  EXPECT_TRUE(monitor_->Running());
}

TEST_F(DirectoryMonitorTest, ABurstBeyondTheChangeBufferLosesNoFile) {
  // 125 files per burst against a 1024-byte buffer, with no read in between, forces an overflow.
  tuning_.buffer_bytes = 1024;  // about twenty records
  monitor_->SetTuning(tuning_);
  Start();
  ASSERT_TRUE(win::CreateFolderAt(In("drop")));
  RunFor(100);
  std::set<std::string> written;
  // Four bursts of 125 make 500 distinct files, numbered burst * 125 + i from 0 to 499.
  for (int burst = 0; burst < 4; ++burst) {
    // Written with no chance for the monitor to read in between.
    for (int i = 0; i < 125; ++i) {
      const std::string path = In("drop\\file " + std::to_string(burst * 125 + i) + ".txt");
      ASSERT_TRUE(WriteBytes(path, "burst " + std::to_string(i)));
      written.insert(path);
    }
    RunFor(50);
  }
  ASSERT_TRUE(RunUntil([&] { return CheckCounts().size() >= written.size(); }, 60000))
      << CheckCounts().size() << " of " << written.size() << " checked";
  RunFor(500);
  // Without an overflow the test would not have exercised the recovery it is meant to check.
  EXPECT_GE(monitor_->stats().overflows, 1u) << "the burst did not go beyond the buffer";
  const std::map<std::string, int> counts = CheckCounts();
  for (const std::string& path : written) {
    auto it = counts.find(path);
    ASSERT_NE(it, counts.end()) << path << " was lost";
    // Recovery after an overflow must neither lose a file nor check one twice.
    EXPECT_EQ(it->second, 1) << path;
  }
}

TEST_F(DirectoryMonitorTest, AFileStillBeingWrittenIsCheckedOnceItIsComplete) {
  Start();
  const std::string path = In("slow.bin");
  // The file stays open for writing, shared for reading only, while pieces are added.
  HANDLE file = CreateFileW(win::WidePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const std::string piece(1000, 'p');
  for (int i = 0; i < 3; ++i) {
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, piece.data(), static_cast<DWORD>(piece.size()), &written, nullptr));
    // Running the loop between pieces gives the monitor every chance to check too early.
    RunFor(300);
  }
  EXPECT_TRUE(checks_.empty()) << "checked while still being written";
  CloseHandle(file);
  ASSERT_TRUE(RunUntil([&] { return !checks_.empty(); }, 5000));
  RunFor(300);
  ASSERT_EQ(checks_.size(), 1u);
  // Three pieces of 1000 bytes: the one check must see all 3000.
  EXPECT_EQ(checks_[0].second, 3000u) << "checked before it was complete";
}

TEST_F(DirectoryMonitorTest, NamesPastMaxPathAndFoldersMovedInAreChecked) {
  Start();
  // A path of more than 300 characters.
  std::string deep = root_;
  // Each level is created before the next is named, until the path reaches 300 characters.
  for (int i = 0; deep.size() < 300; ++i) {
    deep += "\\folder number " + std::to_string(i) + " of a long path";
    ASSERT_TRUE(win::CreateFolderAt(deep));
  }
  const std::string long_file = deep + "\\deep.txt";
  ASSERT_TRUE(WriteBytes(long_file, "far down"));

  // A folder with files, made elsewhere and moved in whole.
  const std::string outside = MakeScratchFolder("D:", "outside");
  ASSERT_TRUE(win::CreateFolderAt(outside + "\\sub"));
  ASSERT_TRUE(WriteBytes(outside + "\\one.exe", "1"));
  ASSERT_TRUE(WriteBytes(outside + "\\two.lnk", "2"));
  ASSERT_TRUE(WriteBytes(outside + "\\sub\\three.txt", "3"));
  // The loop runs before the move so the files reach the watched tree only through the move.
  RunFor(200);
  ASSERT_TRUE(win::MoveFileTo(outside, In("moved in"), 0));

  // The moved folder's files, one of them in a subfolder, are expected without any write inside
  // the watched tree after the move.
  const std::vector<std::string> expected = {long_file, In("moved in\\one.exe"),
                                             In("moved in\\two.lnk"),
                                             In("moved in\\sub\\three.txt")};
  ASSERT_TRUE(RunUntil(
      [&] {
        const std::map<std::string, int> counts = CheckCounts();
        return std::all_of(expected.begin(), expected.end(),
                           [&](const std::string& p) { return counts.count(p) != 0; });
      },
      10000))
      << checks_.size() << " checks";
}

TEST_F(DirectoryMonitorTest, TheWatchOutlivesItsFolderGoingAndComingBack) {
  // With reopen_ms 200, the 600 ms run below spans several reopen attempts.
  tuning_.reopen_ms = 200;
  monitor_->SetTuning(tuning_);
  Start();
  // Moved away, as a drive letter that stops resolving: a folder with the
  // watch's handle open could not be removed until the handle closes.
  ASSERT_TRUE(win::MoveFileTo(root_, root_ + " away", 0));
  RunFor(600);
  // A null wait handle means no watch is held on the moved folder.
  EXPECT_EQ(monitor_->WaitHandle(), nullptr) << "still waiting on a watch of a folder gone";
  ASSERT_TRUE(win::CreateFolderAt(root_));
  ASSERT_TRUE(WriteBytes(In("back.txt"), "after the folder came back"));
  ASSERT_TRUE(RunUntil([&] { return CheckCounts().count(In("back.txt")) != 0; }, 10000));
  // The lost watch is counted, and the monitor still reports running.
  EXPECT_GE(monitor_->stats().watch_lost, 1u);
  EXPECT_TRUE(monitor_->Running());
}

TEST_F(DirectoryMonitorTest, AStopChecksNothingAndAStartCatchesUpInFoldersMadeBefore) {
  // As the switch off and on, and the scan driver's restart after a scan.
  ASSERT_TRUE(win::CreateFolderAt(In("before")));
  ASSERT_TRUE(win::CreateFolderAt(In("before\\deeper")));
  Start();
  const std::string one = In("before\\deeper\\one.txt");
  ASSERT_TRUE(WriteBytes(one, "1"));
  ASSERT_TRUE(RunUntil([&] { return CheckCounts().count(one) != 0; }, 5000));
  monitor_->StopDirMon();
  EXPECT_EQ(monitor_->WaitHandle(), nullptr);
  const std::string meanwhile = In("before\\deeper\\meanwhile.txt");
  ASSERT_TRUE(WriteBytes(meanwhile, "changed while stopped"));
  RunFor(300);
  // Nothing is checked while stopped.
  EXPECT_EQ(CheckCounts().count(meanwhile), 0u) << "checked while stopped";
  Start();
  const std::string two = In("before\\deeper\\two.txt");
  ASSERT_TRUE(WriteBytes(two, "2"));
  ASSERT_TRUE(RunUntil([&] { return CheckCounts().count(two) != 0; }, 5000))
      << "a folder watched before the stop is not watched after the start";
  RunFor(300);
  // meanwhile.txt shows exactly one check: the restart caught up on the file changed while
  // stopped.
  EXPECT_EQ(CheckCounts(), (std::map<std::string, int>{{one, 1}, {meanwhile, 1}, {two, 1}}));
}

TEST_F(DirectoryMonitorTest, StartingWithTheShieldOffStopsTheMonitor) {
  Start();
  shield_on_ = false;
  std::string path;
  // A start while the shield reads off stops the monitor instead of restarting it.
  monitor_->StartDirMon(path);
  EXPECT_FALSE(monitor_->Running());
  EXPECT_EQ(monitor_->WaitHandle(), nullptr);
  ASSERT_TRUE(WriteBytes(In("unseen.txt"), "x"));
  RunFor(300);
  EXPECT_TRUE(checks_.empty());
}

}  // namespace
}  // namespace karvo::test
