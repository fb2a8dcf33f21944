// The directory monitor's portable side: reading the system's change
// records, the queue of files to check (each once, retried while being
// written) and the walk that makes up for records lost to an overflow;
// and the order of the drive housekeeping passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shield/models/change_queue.h"
#include "shield/models/change_records.h"
#include "shield/models/housekeeping_passes.h"

namespace karvo {
namespace {

constexpr uint32_t kAdded = 1, kRemoved = 2, kModified = 3, kOld = 4, kNew = 5;

TEST(ChangeRecords, ReadsWhatTheSystemWrites) {
  const std::vector<ChangeRecord> records = {
      {kAdded, "test\\a.vbs"},
      {kModified, "test\\a.vbs"},
      {kOld, "x.txt"},
      {kNew, "y.exe"},
      {kAdded, "\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0\\\xF0\x9F\x98\x80.exe"},  // Cyrillic, emoji
      {kAdded, std::string(700, 'n')},  // past the system's 512-unit record copy
  };
  EXPECT_EQ(ParseChangeRecords(BuildChangeRecords(records)), records);
  EXPECT_TRUE(ParseChangeRecords({}).empty());

  // Wine packs its records with no padding: "a.txt" (12 + 10 bytes) then
  // "b.txt" at offset 22.
  std::vector<uint8_t> packed = BuildChangeRecords({{kAdded, "a.txt"}});
  packed.resize(22);
  packed[0] = 22;
  const std::vector<uint8_t> second = BuildChangeRecords({{kModified, "b.txt"}});
  packed.insert(packed.end(), second.begin(), second.end());
  EXPECT_EQ(ParseChangeRecords(packed),
            (std::vector<ChangeRecord>{{kAdded, "a.txt"}, {kModified, "b.txt"}}));
}

TEST(ChangeRecords, ADamagedBufferKeepsTheRecordsBeforeTheDamage) {
  const std::vector<ChangeRecord> two = {{kAdded, "a.txt"}, {kModified, "b.txt"}};
  const std::vector<uint8_t> good = BuildChangeRecords(two);
  const size_t second = good[0];  // the first record's next offset (< 256 here)
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t kept;
  };
  std::vector<Case> cases;
  cases.push_back({"cut inside the second header", {good.begin(), good.begin() + second + 6}, 1});
  cases.push_back({"cut inside the second name", {good.begin(), good.end() - 4}, 1});
  std::vector<uint8_t> long_name = good;
  long_name[second + 8] = 0xFF;  // the second name "reaches" far past the end
  cases.push_back({"name length past the end", long_name, 1});
  std::vector<uint8_t> backwards = good;
  backwards[0] = 4;  // the next record inside this one's header
  cases.push_back({"next offset inside the header", backwards, 1});
  std::vector<uint8_t> overlapping = good;
  overlapping[0] = static_cast<uint8_t>(second - 4);  // "a.txt" ends 2 bytes before the padding
  cases.push_back({"next offset inside the name", overlapping, 1});
  std::vector<uint8_t> beyond = good;
  beyond[3] = 0x7F;  // 2 GB ahead
  cases.push_back({"next offset past the end", beyond, 1});
  cases.push_back({"shorter than a header", {good.begin(), good.begin() + 11}, 0});
  for (const Case& c : cases) {
    const std::vector<ChangeRecord> read = ParseChangeRecords(c.bytes);
    ASSERT_EQ(read.size(), c.kept) << c.what;
    if (c.kept) {
      EXPECT_EQ(read[0], two[0]) << c.what;
    }
  }
}

// Every file the queue hands out now, in order.
std::vector<std::string> DrainDue(ChangeQueue& q, uint64_t now) {
  std::vector<std::string> out;
  while (std::optional<PendingFile> f = q.TakeDue(now)) out.push_back(f->path);
  return out;
}

TEST(ChangeQueue, EachFileOnceInTheOrderFirstNamedAndRemovedOnesNot) {
  ChangeQueue q("C:\\");
  q.Begin(0, 0, false);
  q.AddBatch({{kAdded, "test\\a.vbs"},
              {kModified, "test\\a.vbs"},
              {kOld, "x.txt"},
              {kNew, "y.exe"},
              {kModified, "TEST\\A.VBS"},
              {kAdded, "gone.exe"},
              {kRemoved, "gone.exe"},
              {kRemoved, "never.exe"}},
             10, 1000);
  EXPECT_EQ(DrainDue(q, 10),
            (std::vector<std::string>{"C:\\test\\a.vbs", "C:\\x.txt", "C:\\y.exe"}));
  EXPECT_FALSE(q.NextDueMs().has_value());
}

// A folder whose files come and go (created, checked, renamed, removed) for
// a long time: the memo keeps only what is still there, and so does its
// order, however many names went by.
TEST(ChangeQueue, FilesThatComeAndGoLeaveNothingRemembered) {
  ChangeQueue q("C:\\");
  q.Begin(0, 0, false);
  uint64_t now = 1;
  for (int i = 0; i < 100000; ++i, ++now) {
    const std::string name = "churn\\c" + std::to_string(i) + ".txt";
    const std::string renamed = "churn\\r" + std::to_string(i) + ".txt";
    q.AddBatch({{kAdded, name}}, now, 1000);
    for (const std::string& due : DrainDue(q, now)) q.Checked(due, FileState{1, 1, 1});
    q.AddBatch({{kOld, name}, {kNew, renamed}}, now, 1000);
    // The monitor checks what is there: the old name is gone.
    for (const std::string& due : DrainDue(q, now))
      if (due == "C:\\" + renamed) q.Checked(due, FileState{1, 1, 1});
    q.AddBatch({{kRemoved, renamed}}, now, 1000);
  }
  q.Checked("C:\\kept.txt", FileState{1, 1, 1});
  EXPECT_EQ(q.remembered(), 1u);
  EXPECT_LE(q.remembered_order(), 2 * q.remembered() + 16);
  EXPECT_TRUE(q.CheckedAsIs("C:\\kept.txt", FileState{1, 1, 1}));
}

TEST(ChangeQueue, AFileStillBeingWrittenIsTriedAgainLaterAndSoonerWhenItChanges) {
  ChangeQueueLimits limits;
  limits.first_retry_ms = 20;
  limits.max_retry_ms = 100;
  ChangeQueue q("C:\\", limits);
  q.Begin(0, 0, false);
  q.AddBatch({{kAdded, "slow.bin"}, {kAdded, "quick.bin"}}, 0, 0);
  std::optional<PendingFile> slow = q.TakeDue(0);
  ASSERT_TRUE(slow);
  q.TryLater(*slow, 0);
  EXPECT_EQ(DrainDue(q, 0), (std::vector<std::string>{"C:\\quick.bin"}));
  EXPECT_EQ(q.NextDueMs(), 20u);
  // The waits double up to the cap.
  uint64_t now = 20;
  std::vector<uint64_t> waits;
  for (int i = 0; i < 5; ++i) {
    std::optional<PendingFile> again = q.TakeDue(now);
    ASSERT_TRUE(again);
    q.TryLater(*again, now);
    waits.push_back(*q.NextDueMs() - now);
    now = *q.NextDueMs();
  }
  EXPECT_EQ(waits, (std::vector<uint64_t>{40, 80, 100, 100, 100}));
  // A new record for it: due at once.
  q.AddBatch({{kModified, "slow.bin"}}, now - 50, 0);
  EXPECT_EQ(DrainDue(q, now - 50), (std::vector<std::string>{"C:\\slow.bin"}));
}

// A folder tree the walk lists, keyed by folder (with its trailing "\").
using Tree = std::map<std::string, std::vector<ListedEntry>>;

ListedEntry File(const std::string& name, int64_t time, uint64_t size = 100) {
  return {name, false, {size, time, time}};
}
ListedEntry Folder(const std::string& name, int64_t time) { return {name, true, {0, time, time}}; }

// Runs the walk to its end over `tree`; the folders in the order listed.
std::vector<std::string> Walk(ChangeQueue& q, const Tree& tree) {
  std::vector<std::string> listed;
  while (std::optional<std::string> folder = q.NextFolderToList()) {
    listed.push_back(*folder);
    auto it = tree.find(*folder);
    q.Listed(*folder, it == tree.end() ? std::vector<ListedEntry>{} : it->second);
  }
  return listed;
}

TEST(ChangeQueue, AnOverflowWalksForWhatChangedSinceTheLastBatchRecentFoldersFirst) {
  ChangeQueueLimits limits;
  limits.window_slack = 5;
  ChangeQueue q("C:\\", limits);
  q.Begin(0, 0, false);
  // A batch at file time 100 names a file in "drop"; its check is done.
  q.AddBatch({{kAdded, "drop\\first.exe"}}, 1000, 100);
  ASSERT_EQ(DrainDue(q, 1000), (std::vector<std::string>{"C:\\drop\\first.exe"}));
  q.Checked("C:\\drop\\first.exe", {100, 98, 98});

  const Tree tree = {
      {"C:\\",
       {Folder("drop", 120), Folder("old", 10), Folder("moved", 20), File("root.txt", 10)}},
      // drop: the file checked already, two new ones (one copied with its
      // old times, as a copy under Wine keeps them).
      {"C:\\drop\\",
       {File("first.exe", 98), File("second.exe", 110), File("copied.exe", 3)}},
      // old: untouched except one file written in place after the window
      // opened; a file written before it opened is not looked at.
      {"C:\\old\\", {File("kept.txt", 50), File("rewritten.txt", 96), File("before.txt", 94)}},
      {"C:\\moved\\", {Folder("deep", 20)}},
      {"C:\\moved\\deep\\", {File("deep.exe", 130)}},
  };
  q.Overflow(1500);
  const std::vector<std::string> listed = Walk(q, tree);
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed.front(), "C:\\drop\\");  // the recent folder first
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "C:\\moved\\deep\\"), 1);
  std::vector<std::string> due = DrainDue(q, 1500);
  std::sort(due.begin(), due.end());
  EXPECT_EQ(due, (std::vector<std::string>{"C:\\drop\\copied.exe", "C:\\drop\\second.exe",
                                           "C:\\moved\\deep\\deep.exe", "C:\\old\\rewritten.txt"}));

  // The files are checked; a second overflow hands none of them on again.
  for (const std::string& path : due) {
    for (const auto& [folder, entries] : tree)
      for (const ListedEntry& e : entries)
        if (folder + e.name == path) q.Checked(path, e.stamp);
  }
  q.Overflow(1600);
  Walk(q, tree);
  EXPECT_TRUE(DrainDue(q, 1600).empty());
}

TEST(ChangeQueue, AFolderThatAppearsHandsOnEveryFileBelowIt) {
  ChangeQueue q("C:\\");
  q.Begin(0, 1000, false);
  q.FolderAppeared("C:\\moved in");
  const Tree tree = {
      {"C:\\moved in\\", {File("a.exe", 1), Folder("sub", 1)}},
      {"C:\\moved in\\sub\\", {File("b.lnk", 1)}},
  };
  EXPECT_EQ(Walk(q, tree), (std::vector<std::string>{"C:\\moved in\\", "C:\\moved in\\sub\\"}));
  EXPECT_EQ(DrainDue(q, 0),
            (std::vector<std::string>{"C:\\moved in\\a.exe", "C:\\moved in\\sub\\b.lnk"}));
}

TEST(ChangeQueue, TheFirstWalkOpensEveryFolderAndHandsOnOnlyWhatChangesFromNow) {
  ChangeQueue q("C:\\");
  q.Begin(0, 500, true);
  const Tree tree = {
      {"C:\\", {Folder("windows", 10), File("boot.ini", 10)}},
      {"C:\\windows\\", {File("old.dll", 10), File("fresh.tmp", 600)}},
  };
  EXPECT_EQ(Walk(q, tree), (std::vector<std::string>{"C:\\", "C:\\windows\\"}));
  EXPECT_EQ(DrainDue(q, 0), (std::vector<std::string>{"C:\\windows\\fresh.tmp"}));
}

TEST(ChangeQueue, AFolderLinkLoopEndsAtTheDepthLimit) {
  ChangeQueueLimits limits;
  limits.max_walk_depth = 3;
  ChangeQueue q("C:\\", limits);
  q.Begin(0, 0, false);
  q.FolderAppeared("C:\\loop");
  // Every folder lists a folder "loop" again (a junction to itself).
  size_t listed = 0;
  while (std::optional<std::string> folder = q.NextFolderToList()) {
    ASSERT_LT(++listed, 100u);
    q.Listed(*folder, {Folder("loop", 1), File("f.txt", 1)});
  }
  EXPECT_EQ(listed, 4u);
}

// The housekeeping passes over recorded steps. D: is fixed, E: removable,
// the others absent; C: holds an autorun.inf, the system drive is C: and
// the program's drive D:.
class RecordedSteps : public HousekeepingSteps {
 public:
  std::string DriveType(const std::string& drive) override {
    if (drive == "C:" || drive == "D:") return "Fixed";
    if (drive == "E:") return "Removable";
    return "";
  }
  bool AutorunPresent(const std::string& drive) override { return drive == "C:"; }
  void OwnFilesReadOnly() override { Add("own read-only"); }
  void CopyKarvoToProgramFiles() override { Add("KARVO to Program Files"); }
  void BoosterPass() override { Add("booster"); }
  void ProgramFolderStrays() override { Add("strays"); }
  void ProgramFilesGuard(bool x86) override { Add(x86 ? "PF guard x86" : "PF guard"); }
  void AutorunRemovalAt(const std::string& drive) override { Add("autorun " + drive); }
  void FixedDriveAutorunRemoval(const std::string& drive, bool shell) override {
    Add("fixed autorun " + drive + (shell ? " +shell" : ""));
  }
  void DriveGuard(const std::string& drive) override { Add("guard " + drive); }
  void WatermarkRemovalInFolder(bool x86) override { Add(x86 ? "watermark x86" : "watermark"); }
  void WatermarkRemovalAtDrive(const std::string& drive) override { Add("watermark " + drive); }
  void SystemAreaCheck(const std::string& path) override { Add("check " + path); }
  void WormPiecesAt(const std::string& drive) override { Add("worm " + drive); }

  std::vector<std::string> steps;

 private:
  void Add(std::string s) { steps.push_back(std::move(s)); }
};

// Nine absent drives F: to N: each give one Program Files guard.
std::vector<std::string> WithAbsentDrives(std::vector<std::string> steps, const std::string& guard) {
  for (int i = 0; i < 9; ++i) steps.push_back(guard);
  return steps;
}

TEST(HousekeepingPasses, RunTheirStepsInTheirOrders) {
  const HousekeepingPlaces places{"C:", "D:", true};
  const std::vector<std::string> watcher_checks = {
      "check C:\\Windows\\System32\\Config\\Security.LOG", "check C:\\Windows\\System32\\ctfmon.exe",
      "check C:\\Windows\\System32\\alg.exe", "check C:\\Windows\\System32\\wuauclt.exe"};
  auto concat = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };

  RecordedSteps entry;
  RunEntryPass(entry, places);
  EXPECT_EQ(entry.steps,
            concat(WithAbsentDrives({"own read-only", "KARVO to Program Files", "booster", "strays",
                                     "PF guard", "autorun C:",
                                     "fixed autorun C: +shell", "guard C:",
                                     "check C:\\System Volume Information\\",
                                     "fixed autorun D: +shell", "guard D:",
                                     "check D:\\System Volume Information\\", "PF guard"},
                                    "PF guard"),
                   {"check C:\\Windows\\System32\\Config\\Security.LOG",
                    "check C:\\Windows\\System32\\Config\\", "check C:\\Windows\\System32\\drivers\\"}));

  RecordedSteps file_check;
  RunFileCheckPass(file_check, places, "E:");
  EXPECT_EQ(file_check.steps,
            concat(WithAbsentDrives({"PF guard x86", "watermark x86", "watermark E:", "worm E:",
                                     "autorun E:",
                                     "autorun C:", "autorun D:", "fixed autorun C:", "guard C:",
                                     "fixed autorun D:", "guard D:", "PF guard x86"},
                                    "PF guard x86"),
                   watcher_checks));

  RecordedSteps explorer;
  RunExplorerPass(explorer, places, "E:");
  EXPECT_EQ(explorer.steps,
            concat(WithAbsentDrives({"PF guard x86", "worm E:", "autorun E:", "autorun C:", "autorun D:",
                                     "watermark", "watermark E:", "fixed autorun C:", "guard C:",
                                     "fixed autorun D:", "guard D:", "PF guard x86"},
                                    "PF guard x86"),
                   watcher_checks));

  RecordedSteps watcher;
  RunProcessWatcherPass(watcher, places);
  std::vector<std::string> expected = {"autorun C:", "autorun D:"};
  for (std::string_view d : kHousekeepingDrives) {
    expected.push_back("worm " + std::string(d));
    expected.push_back("fixed autorun " + std::string(d) + " +shell");
  }
  EXPECT_EQ(watcher.steps, expected);
}

}  // namespace
}  // namespace karvo
