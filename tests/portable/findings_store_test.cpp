// The findings store and its views: each finding is one row of its list,
// drawn from its state, found again by its id whatever the user or another
// routine did to the list meanwhile.
#include "shell/models/findings_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/models/result_views.h"

namespace karvo {
namespace {

// Builds a file-threats finding with fixed size, date and kind texts, so findings made by it
// differ only in their path and threat.
Finding FileFinding(const std::string& path, const std::string& threat = "Infected File by Worm") {
  Finding f;
  f.list = FindingList::kFileThreats;
  f.path = path;
  f.size_text = "1 Kb";
  f.date_text = "3/10/2013";
  f.kind = "Variant";
  f.threat = threat;
  return f;
}

// Each case gives a finding's list, state, note and suspect flag, with the cells and colour
// RowOfFinding should give. On the file list, a deleted, cleaned or quarantined finding shows the
// state word in the threat column and turns blue, and a listed suspect is green. The other lists
// show their own column sets, ending with a state or note text.
TEST(FindingsStore, EachStateIsDrawnAsItsListDrawsIt) {
  struct Case {
    FindingList list;
    FindingState state;
    const char* note;
    bool suspect;
    std::vector<std::string> cells;
    uint32_t color;
  };
  const Case cases[] = {
      {FindingList::kFileThreats, FindingState::kListed, "", false,
       {"C:\\a.exe", "1 Kb", "3/10/2013", "Variant", "Worm", "C:\\a.exe", "RTP Warning"},
       kRowTextDefault},
      {FindingList::kFileThreats, FindingState::kListed, "", true,
       {"C:\\a.exe", "1 Kb", "3/10/2013", "Variant", "Worm", "C:\\a.exe", "RTP Warning"},
       kRowTextGreen},
      {FindingList::kFileThreats, FindingState::kDeleted, "", true,
       {"C:\\a.exe", "1 Kb", "3/10/2013", "Variant", "Deleted", "C:\\a.exe", "RTP Warning"},
       kRowTextBlue},
      {FindingList::kFileThreats, FindingState::kCleaned, "", false,
       {"C:\\a.exe", "1 Kb", "3/10/2013", "Variant", "Clean", "C:\\a.exe", "RTP Warning"},
       kRowTextBlue},
      {FindingList::kFileThreats, FindingState::kQuarantined, "", false,
       {"C:\\a.exe", "1 Kb", "3/10/2013", "Variant", "Quarantined", "C:\\a.exe", "RTP Warning"},
       kRowTextBlue},
      // A failed action leaves the file list's row as it was.
      {FindingList::kFileThreats, FindingState::kFailed, "why", false,
       {"C:\\a.exe", "1 Kb", "3/10/2013", "Variant", "Worm", "C:\\a.exe", "RTP Warning"},
       kRowTextDefault},
      {FindingList::kThreatList, FindingState::kDeleted, "Deleted", false,
       {"Worm", "C:\\a.exe", "Variant", "Deleted"}, kRowTextDefault},
      {FindingList::kThreatList, FindingState::kQuarantined, "notice", false,
       {"Worm", "C:\\a.exe", "Variant", "Quarantined"}, kRowTextDefault},
      {FindingList::kRegistry, FindingState::kFailed, "Cannot Fixed", false,
       {"Shell", "C:\\a.exe", "Variant", "Cannot Fixed"}, kRowTextDefault},
      {FindingList::kProcesses, FindingState::kListed, "Killed", false,
       {"Worm", "Shell", "8", "Killed"}, kRowTextDefault},
  };
  // Every field is filled in each case, so the expected cells show which fields a list's row
  // drops. The origin fills the file list's last cell, and name and pid fill the process cells.
  for (const Case& c : cases) {
    Finding f;
    f.list = c.list;
    f.path = "C:\\a.exe";
    f.threat = "Worm";
    f.kind = "Variant";
    f.size_text = "1 Kb";
    f.date_text = "3/10/2013";
    f.origin = "RTP Warning";
    f.name = "Shell";
    f.pid = 8;
    f.suspect = c.suspect;
    f.state = c.state;
    f.note = c.note;
    const ListRow row = RowOfFinding(f);
    // The list and state are printed as numbers so a failure names its case.
    EXPECT_EQ(row.cells, c.cells) << static_cast<int>(c.list) << "/" << static_cast<int>(c.state);
    EXPECT_EQ(row.color, c.color) << static_cast<int>(c.list) << "/" << static_cast<int>(c.state);
  }
}

// Three findings are added as c, a and b, so ids keeps that order while the view is sorted
// differently.
TEST(FindingsStore, ARowFollowsItsFindingWhereverTheUserMovedIt) {
  FindingsStore store;
  MainWindowModel window;
  ResultViews views(store, window);
  std::vector<FindingId> ids;
  for (const char* path : {"C:\\c.exe", "C:\\a.exe", "C:\\b.exe"}) {
    Finding f;
    f.list = FindingList::kThreatList;
    f.threat = "Worm";
    f.path = path;
    ids.push_back(store.Add(f));
  }
  // Rows count from 1 here. Row 3 is b.exe, the third added; after sorting by the path column it
  // moves to row 2 and keeps its selection.
  window.LVDetect.SetSelected(3, true);
  window.LVDetect.SortByColumn(1);  // a, b, c
  EXPECT_EQ(views.AllIds(FindingList::kThreatList), (std::vector<FindingId>{ids[1], ids[2], ids[0]}));

  // Changing the state redraws the finding's current row. Column 3 is the threat list's fourth
  // cell, which shows the state.
  store.SetState(ids[2], FindingState::kDeleted, "Deleted");
  EXPECT_EQ(window.LVDetect.Cell(2, 3), "Deleted") << "b.exe's row, now the second";
  EXPECT_TRUE(window.LVDetect.Row(2)->selected) << "the user's selection stays on its row";
  EXPECT_EQ(views.SelectedIds(FindingList::kThreatList), std::vector<FindingId>{ids[2]});

  // Removing a.exe drops its row, so c.exe moves from row 3 to row 2. The removed id no longer
  // resolves and can no longer be changed.
  store.Remove(ids[1]);
  EXPECT_EQ(views.AllIds(FindingList::kThreatList), (std::vector<FindingId>{ids[2], ids[0]}));
  EXPECT_EQ(store.Get(ids[1]), nullptr);
  EXPECT_FALSE(store.SetState(ids[1], FindingState::kDeleted)) << "a removed finding stays gone";
  EXPECT_EQ(views.RowOf(ids[0]), 2u);

  // A new finding gets a new id, never one that was given before.
  Finding again;
  again.list = FindingList::kThreatList;
  again.path = "C:\\a.exe";
  // The removed path is added again, yet its id is greater than ids[2], the largest given so far,
  // so ids are not reused.
  EXPECT_GT(store.Add(again), ids[2]);

  // Clearing a list empties both its view and its count.
  store.Clear(FindingList::kThreatList);
  EXPECT_TRUE(window.LVDetect.empty());
  EXPECT_EQ(store.Count(FindingList::kThreatList), 0u);
}

TEST(FindingsStore, AFileStoredByAnyRoutineMarksEveryFindingOfIt) {
  FindingsStore store;
  MainWindowModel window;
  ResultViews views(store, window);
  const FindingId by_scan = store.Add(FileFinding("E:\\worm.exe"));
  const FindingId deleted = store.Add(FileFinding("E:\\WORM.EXE"));
  store.SetState(deleted, FindingState::kDeleted);
  Finding threat;
  threat.list = FindingList::kThreatList;
  threat.path = "e:\\worm.exe";
  const FindingId in_tab = store.Add(threat);
  Finding value;
  value.list = FindingList::kRegistry;
  value.path = "E:\\worm.exe";  // a location text is never a file
  const FindingId registry = store.Add(value);
  const FindingId other = store.Add(FileFinding("E:\\notes.txt"));

  // The path matches whatever its case across the file and threat lists, giving 2. The registry
  // finding with the same text, the finding already deleted and the other file keep their states.
  EXPECT_EQ(store.MarkQuarantined("E:\\Worm.exe"), 2u);
  EXPECT_EQ(store.Get(by_scan)->state, FindingState::kQuarantined);
  EXPECT_EQ(store.Get(in_tab)->state, FindingState::kQuarantined);
  EXPECT_EQ(store.Get(deleted)->state, FindingState::kDeleted) << "handled before";
  EXPECT_EQ(store.Get(registry)->state, FindingState::kListed);
  EXPECT_EQ(store.Get(other)->state, FindingState::kListed);
  // RowOf gives each finding's current row. The state shows in column 4 of the file list view and
  // in column 3 of the threat list view.
  EXPECT_EQ(window.ListView1.Cell(views.RowOf(by_scan), 4), "Quarantined");
  EXPECT_EQ(window.LVDetect.Cell(views.RowOf(in_tab), 3), "Quarantined");
}

}  // namespace
}  // namespace karvo
