// The main window's quarantine actions on its file threat list and the
// quarantine monitor's buttons, with the file work and the message box
// faked: what each row, counter and message says after each outcome, and
// what happens when a timer runs an action inside another's yield.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "quarantine/container_names.h"
#include "shell/models/quarantine_actions.h"
#include "shell/models/quarantine_window_model.h"

namespace karvo {
namespace {

// Drives the main window's QuarantineActions and the quarantine window's FormQuarantineActions
// against the recording classes below, then reads back rows, counters and message texts.
// RecordingBox keeps each message text and answers from its queue only when Cancel is shown, OK
// otherwise. FakeFiles and FakeFolder choose by path or name which file work fails, and they log
// what was done, in order. Findings enter a FindingsStore and ResultViews shows them in the
// window's file threat list. FakeFiles' during_yield hook runs other actions from inside a
// quarantine call, as a timer would during a yield.
class RecordingBox final : public MessageBoxPort {
 public:
  std::vector<std::string> shown;
  std::deque<std::string> answers;  // for boxes with Cancel; OK when none is left
  std::string Show(const MessageBoxRequest& request) override {
    shown.push_back(request.text);
    if (!request.cancel_visible || answers.empty()) return kMessageOk;
    std::string answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// The store and the removal routines as the actions see them: which files
// go into the quarantine and which can be deleted.
class FakeFiles final : public QuarantineActionsPort {
 public:
  std::set<std::string> stuck;       // quarantine fails, the file stays
  std::set<std::string> undeletable;  // the auto-delete cannot remove it
  std::set<std::string> missing;      // not there to be stored
  std::vector<std::string> quarantined, deleted, drives_cleaned;
  std::vector<std::string> threats;
  int dropper_cleanups = 0;
  std::function<void(const std::string& path)> during_yield;  // runs inside the step

  // during_yield runs first, so a hook sees the list as the step left it, and the threat is
  // recorded for every call, failed or not. A stuck path returns the outcome as constructed. Any
  // other path gets stored and removed set, and a container named after its last path component.
  QuarantineOutcome Quarantine(const std::string& path, const std::string& threat) override {
    if (during_yield) during_yield(path);
    threats.push_back(threat);
    QuarantineOutcome outcome;
    if (stuck.count(path)) return outcome;
    quarantined.push_back(path);
    outcome.stored = outcome.removed = true;
    outcome.container = "C:\\KARVO\\quarantine\\" + path.substr(path.find_last_of('\\') + 1);
    return outcome;
  }
  bool FileExists(const std::string& path) override { return !missing.count(path); }
  // Counts calls and reports 0.
  uint64_t CleanDropperAutoruns() override {
    ++dropper_cleanups;
    return 0;
  }
  bool DeleteFoundFile(const std::string& path) override {
    if (undeletable.count(path)) return false;
    deleted.push_back(path);
    return true;
  }
  // Records the path and reports 200, an amount that shows up in the booster list of the
  // auto-delete test.
  uint64_t CleanDrivesOfFind(const std::string& path) override {
    drives_cleaned.push_back(path);
    return 200;
  }
};

// A finding of the file list as a check reports it; a threat text of
// "Deleted" or "Clean" stands for a finding an action handled before.
FindingId AddRow(ResultViews& views, const std::string& path, const std::string& threat,
                 std::string_view status, bool ticked = true) {
  Finding finding;
  finding.path = path;
  finding.size_text = "1 Kb";
  finding.date_text = "01/02/2013";
  finding.kind = "Str File";
  finding.threat = threat;
  finding.origin = status;
  const FindingId id = views.store().Add(finding);
  if (threat == kThreatDeleted) views.store().SetState(id, FindingState::kDeleted);
  if (threat == kThreatClean) views.store().SetState(id, FindingState::kCleaned);
  ResultListModel& list = views.List(FindingList::kFileThreats);
  list.SetChecked(list.RowOfKey(id), ticked);
  return id;
}

// Reads the file-name cell of each row in shown order.
std::vector<std::string> Paths(const MainWindowModel& window) {
  std::vector<std::string> paths;
  for (const ListRow& row : window.ListView1.rows()) paths.push_back(row.cells[kCellFileName]);
  return paths;
}

class QuarantineActionsTest : public ::testing::Test {
 protected:
  // scan_running reads scan_running_, so a test can switch it between calls.
  // refresh_quarantine_list and booster_allocate only count and record, and changed stays empty.
  QuarantineActionsTest()
      : actions_(views_, files_, box_,
                 {.scan_running = [this] { return scan_running_; },
                  .refresh_quarantine_list = [this] { ++list_refreshes_; },
                  .booster_allocate = [this](int64_t n) { booster_.push_back(n); },
                  .changed = {}}) {}

  // Members are built in this order: store_ and window_ before views_ binds them, and actions_
  // last, after every member it refers to.
  FindingsStore store_;
  MainWindowModel window_;
  ResultViews views_{store_, window_};
  FakeFiles files_;
  RecordingBox box_;
  bool scan_running_ = false;
  int list_refreshes_ = 0;
  std::vector<int64_t> booster_;
  QuarantineActions actions_;
};

// Neither action refreshes the quarantine list when there is nothing to store.
TEST_F(QuarantineActionsTest, AnEmptyListHasNothingToQuarantine) {
  actions_.Quarantine_FileStringVirus();
  actions_.Quarantine_AllStringVirus();
  EXPECT_EQ(box_.shown, (std::vector<std::string>{kNothingToQuarantine, kNothingToQuarantine}));
  EXPECT_EQ(list_refreshes_, 0);
}

TEST_F(QuarantineActionsTest, TheSelectedRowGoesOnlyWhenItsFileWent) {
  AddRow(views_, "C:\\a\\one.exe", "Detected Virus One", "");
  AddRow(views_, "C:\\a\\two.exe", "Detected Virus Two", "");
  files_.stuck = {"C:\\a\\two.exe"};

  // Row 2 is current (the last added): its quarantine fails, it stays.
  actions_.Quarantine_FileStringVirus();
  EXPECT_EQ(box_.shown.back(), kQuarantineSealInvalid);
  EXPECT_EQ(Paths(window_), (std::vector<std::string>{"C:\\a\\one.exe", "C:\\a\\two.exe"}));
  EXPECT_EQ(window_.LblJmlQua.Value(), 0);

  // Rows count from 1, so row 1 is one.exe. LblJmlQua rises only when a file is stored, while each
  // attempt, failed or not, refreshes the quarantine list, which gives 2.
  window_.ListView1.SetCurrentRow(1);
  actions_.Quarantine_FileStringVirus();
  EXPECT_EQ(box_.shown.back(), kQuarantineSucceeded);
  EXPECT_EQ(Paths(window_), std::vector<std::string>{"C:\\a\\two.exe"});
  EXPECT_EQ(window_.LblJmlQua.Value(), 1);
  EXPECT_EQ(files_.threats, (std::vector<std::string>{"Detected Virus Two", "Detected Virus One"}))
      << "the log learns what each file was taken for";
  EXPECT_EQ(list_refreshes_, 2);
}

// An unticked current row is no error: nothing is shown and nothing is stored.
TEST_F(QuarantineActionsTest, AnUntickedSelectedRowDoesNothingAndSaysNothing) {
  AddRow(views_, "C:\\a\\one.exe", "Detected", "", /*ticked=*/false);
  actions_.Quarantine_FileStringVirus();
  EXPECT_TRUE(box_.shown.empty());
  EXPECT_TRUE(files_.quarantined.empty());
  EXPECT_EQ(window_.ListView1.size(), 1u);
}

TEST_F(QuarantineActionsTest, QuarantineAllTakesTheTickedRowsLastFirst) {
  struct Case {
    const char* name;
    std::vector<bool> ticked;
    std::set<std::string> stuck;
    std::vector<std::string> quarantined;
    std::vector<std::string> left;
    std::vector<std::string> messages;
  } cases[] = {
      {"AllGo", {true, true, true}, {}, {"C:\\3", "C:\\2", "C:\\1"}, {}, {kQuarantineSucceeded}},
      {"UntickedStay",
       {true, false, true},
       {},
       {"C:\\3", "C:\\1"},
       {"C:\\2"},
       {kQuarantineSucceeded}},
      {"OneFails",
       {true, true, true},
       {"C:\\2"},
       {"C:\\3", "C:\\1"},
       {"C:\\2"},
       {kQuarantineSealInvalid, kQuarantineSomeFailed}},
      // Nothing ticked is nothing done, and no success is claimed.
      {"NoneTicked", {false, false, false}, {}, {}, {"C:\\1", "C:\\2", "C:\\3"},
       {kNothingToQuarantine}},
  };
  // Each case builds its own objects, with QuarantineActions made without callbacks, so counters
  // start at zero. Rows go last first. A failure shows kQuarantineSealInvalid at once and
  // kQuarantineSomeFailed at the end in place of success, and LblJmlQua equals the number stored.
  for (const Case& c : cases) {
    FindingsStore store;
    MainWindowModel window;
    ResultViews views(store, window);
    FakeFiles files;
    files.stuck = c.stuck;
    RecordingBox box;
    QuarantineActions actions(views, files, box);
    for (int i = 0; i < 3; ++i) AddRow(views, "C:\\" + std::to_string(i + 1), "Detected", "", c.ticked[i]);
    actions.Quarantine_AllStringVirus();
    EXPECT_EQ(files.quarantined, c.quarantined) << c.name;
    EXPECT_EQ(Paths(window), c.left) << c.name;
    EXPECT_EQ(box.shown, c.messages) << c.name;
    EXPECT_EQ(window.LblJmlQua.Value(), static_cast<int64_t>(c.quarantined.size())) << c.name;
  }
}

// Only kRtpWarningStatus rows not marked handled are taken, and nothing at all while a scan runs.
// The result goes to LblPesan rather than a message box, and the failed .doc row leaves the list
// even though its file stays.
TEST_F(QuarantineActionsTest, TheShieldsQuarantineTakesOnlyOpenShieldWarnings) {
  AddRow(views_, "C:\\open.exe", "Suspected File", kRtpWarningStatus);
  AddRow(views_, "C:\\deleted.exe", kThreatDeleted, kRtpWarningStatus);
  AddRow(views_, "C:\\clean.exe", kThreatClean, kRtpWarningStatus);
  AddRow(views_, "C:\\on_demand.exe", "Detected", "");
  AddRow(views_, "C:\\stuck.doc", "Suspected file", kRtpWarningStatus);
  files_.stuck = {"C:\\stuck.doc"};

  scan_running_ = true;
  actions_.Quarantine_FileStringVirus_RTP();
  EXPECT_TRUE(files_.threats.empty()) << "an on-demand scan runs";

  scan_running_ = false;
  actions_.Quarantine_FileStringVirus_RTP();
  EXPECT_EQ(files_.quarantined, std::vector<std::string>{"C:\\open.exe"});
  // The failed one goes from the list but its file stays where it was (the
  // auto-delete that follows must not find it).
  EXPECT_EQ(Paths(window_), (std::vector<std::string>{"C:\\deleted.exe", "C:\\clean.exe",
                                                      "C:\\on_demand.exe"}));
  EXPECT_EQ(window_.LblJmlQua.Value(), 1);
  EXPECT_EQ(window_.LblPesan, kQuarantineSucceeded) << "the last handled (first row) went";
  EXPECT_TRUE(box_.shown.empty());
}

TEST_F(QuarantineActionsTest, AutoDeleteSaysDeletedOnlyForFilesThatAreGone) {
  AddRow(views_, "E:\\gone.exe", "Suspected File", kRtpWarningStatus);
  AddRow(views_, "E:\\held.exe", "Suspected File", kRtpWarningStatus);
  AddRow(views_, "E:\\link.lnk", "Detected", kRtpWarningStatus);
  AddRow(views_, "E:\\on_demand.exe", "Detected", "");
  files_.undeletable = {"E:\\held.exe"};

  actions_.DeleteShieldDetections();
  const ResultListModel& list = window_.ListView1;
  EXPECT_EQ(files_.dropper_cleanups, 1);
  // Open shield warnings go last first: the link before gone.exe, with held.exe refused between
  // them. A deleted row shows kThreatDeleted in blue, a refused row keeps its text and default
  // colour, and only the .lnk path goes on to CleanDrivesOfFind.
  EXPECT_EQ(files_.deleted, (std::vector<std::string>{"E:\\link.lnk", "E:\\gone.exe"}));
  struct Expect {
    size_t row;
    const char* threat;
    uint32_t color;
  } expected[] = {{1, kThreatDeleted, kRowTextBlue},
                  {2, "Suspected File", kRowTextDefault},
                  {3, kThreatDeleted, kRowTextBlue},
                  {4, "Detected", kRowTextDefault}};
  for (const Expect& e : expected) {
    EXPECT_EQ(list.Cell(e.row, kCellThreatType), e.threat) << "row " << e.row;
    EXPECT_EQ(list.Row(e.row)->color, e.color) << "row " << e.row;
  }
  EXPECT_EQ(files_.drives_cleaned, std::vector<std::string>{"E:\\link.lnk"});
  // The booster: the shortcut's drive clean, then every row's path length.
  EXPECT_EQ(booster_, (std::vector<int64_t>{16, 200, 11, 11, 11}));
  // The window's intro animation is rewound once by this run.
  EXPECT_EQ(window_.intro_animation.rewinds, 1);

  // The held file's row is still an open warning: the next run tries again.
  files_.undeletable.clear();
  actions_.DeleteShieldDetections();
  EXPECT_EQ(list.Cell(2, kCellThreatType), kThreatDeleted);
}

TEST_F(QuarantineActionsTest, AutoDeleteWaitsForAScanAndAnEmptyList) {
  // Neither an empty list nor a running scan lets the step reach the dropper cleanup or any
  // deletion.
  actions_.DeleteShieldDetections();
  AddRow(views_, "E:\\x.exe", "Detected", kRtpWarningStatus);
  scan_running_ = true;
  actions_.DeleteShieldDetections();
  EXPECT_EQ(files_.dropper_cleanups, 0);
  EXPECT_TRUE(files_.deleted.empty());
}

// A timer runs the shield's actions while a quarantine yields: they return
// at once. The list changes meanwhile (a scan's new row goes first, another
// is removed): the row taken is still the one that goes.
TEST_F(QuarantineActionsTest, ActionsInsideAYieldWaitAndRowsAreFoundAgain) {
  AddRow(views_, "C:\\keep.exe", "Detected", "");
  AddRow(views_, "C:\\target.exe", "Detected", "");
  AddRow(views_, "C:\\rtp.exe", "Suspected File", kRtpWarningStatus);
  window_.ListView1.SetCurrentRow(2);
  // The hook clears itself first, so the nested calls' own quarantines do not re-enter it. The
  // three nested actions do nothing while the outer one is under way. Then keep.exe is removed and
  // new.exe is added and sorted first, so target.exe no longer sits at row 2 and the outer step
  // must find it again by its finding.
  files_.during_yield = [&](const std::string&) {
    files_.during_yield = nullptr;
    actions_.Quarantine_FileStringVirus_RTP();
    actions_.DeleteShieldDetections();
    actions_.Quarantine_AllStringVirus();
    store_.Remove(views_.IdAt(FindingList::kFileThreats, 1));
    AddRow(views_, "C:\\new.exe", "Detected", "");
    window_.ListView1.SortByColumn(kCellFilePath);  // new.exe now comes before target.exe
  };
  actions_.Quarantine_FileStringVirus();
  EXPECT_EQ(files_.quarantined, std::vector<std::string>{"C:\\target.exe"});
  EXPECT_TRUE(files_.deleted.empty());
  EXPECT_EQ(Paths(window_), (std::vector<std::string>{"C:\\new.exe", "C:\\rtp.exe"}));
  EXPECT_EQ(box_.shown, std::vector<std::string>{kQuarantineSucceeded});
}

// After a removable drive's scan stored its threats itself, QUARANTINE ALL
// over their findings stores nothing again and says so, never that a seal
// was invalid; a finding whose file went meanwhile is no failure either.
TEST_F(QuarantineActionsTest, QuarantineAllSaysWhatWasHandledBefore) {
  struct Case {
    const char* name;
    std::vector<std::string> stored_by_scan;  // of E:\1, E:\2, E:\3
    std::set<std::string> missing;
    std::vector<std::string> quarantined;
    std::vector<std::string> messages;
  } cases[] = {
      {"AllStoredBefore", {"E:\\1", "E:\\2", "E:\\3"}, {}, {}, {kQuarantineNothingLeft}},
      {"OneLeft", {"E:\\1", "E:\\3"}, {}, {"E:\\2"}, {kQuarantineSucceeded}},
      {"OneGone", {"E:\\1"}, {"E:\\2"}, {"E:\\3"}, {kQuarantineSucceeded}},
      {"StoredOrGone", {"E:\\1", "E:\\3"}, {"E:\\2"}, {}, {kQuarantineNothingLeft}},
  };
  // MarkQuarantined marks by path what the scan stored. Stored and missing findings count as
  // neither stored nor failed. When nothing is left to store, the message is
  // kQuarantineNothingLeft, and each finding that kept its row ends in a handled state.
  for (const Case& c : cases) {
    FindingsStore store;
    MainWindowModel window;
    ResultViews views(store, window);
    FakeFiles files;
    files.missing = c.missing;
    RecordingBox box;
    QuarantineActions actions(views, files, box);
    std::vector<FindingId> ids;
    for (int i = 1; i <= 3; ++i) ids.push_back(AddRow(views, "E:\\" + std::to_string(i), "Worm", ""));
    for (const std::string& path : c.stored_by_scan) store.MarkQuarantined(path);
    actions.Quarantine_AllStringVirus();
    EXPECT_EQ(files.quarantined, c.quarantined) << c.name;
    EXPECT_EQ(box.shown, c.messages) << c.name;
    for (FindingId id : ids) {
      const Finding* f = store.Get(id);
      if (!f) continue;  // stored now: its row went
      EXPECT_TRUE(IsHandled(f->state)) << c.name << " " << f->path;
    }
  }
}

TEST_F(QuarantineActionsTest, TheSelectedFindingStoredBeforeSaysSo) {
  const FindingId id = AddRow(views_, "E:\\worm.exe", "Worm", "");
  store_.MarkQuarantined("E:\\worm.exe");
  // A finding stored before is not stored again. Its row stays, found through RowOf, with the
  // threat cell reading Quarantined.
  actions_.Quarantine_FileStringVirus();
  EXPECT_TRUE(files_.quarantined.empty());
  EXPECT_EQ(box_.shown, std::vector<std::string>{kQuarantineAlreadyStored});
  EXPECT_EQ(window_.ListView1.Cell(views_.RowOf(id), kCellThreatType), "Quarantined");
}

// The list loses findings while QUARANTINE ALL walks it (the user cleared
// it by a new scan, the shield took one): the walk goes on with what is
// left and stores nothing twice.
TEST_F(QuarantineActionsTest, FindingsRemovedDuringTheWalkAreSkipped) {
  std::vector<FindingId> ids;
  for (int i = 1; i <= 4; ++i) ids.push_back(AddRow(views_, "C:\\" + std::to_string(i), "Worm", ""));
  // The walk starts at C:\4. While that file is stored, C:\3 and C:\1 are removed, so only C:\2
  // follows and no row stays in the list.
  files_.during_yield = [&](const std::string& path) {
    if (path == "C:\\4") {
      store_.Remove(ids[2]);
      store_.Remove(ids[0]);
    }
  };
  actions_.Quarantine_AllStringVirus();
  EXPECT_EQ(files_.quarantined, (std::vector<std::string>{"C:\\4", "C:\\2"}));
  EXPECT_TRUE(window_.ListView1.empty());
  EXPECT_EQ(box_.shown, std::vector<std::string>{kQuarantineSucceeded});
}

// ---- the quarantine monitor ----

class FakeFolder final : public QuarantineFolderPort {
 public:
  std::vector<QuarantineEntry> files;
  std::set<std::string> locked;     // cannot be deleted
  std::set<std::string> damaged;    // does not restore
  std::vector<std::string> log, restored, deletes;

  std::vector<QuarantineEntry> List() override { return files; }
  // Records every attempt but erases only unlocked names, so a locked file stays listed.
  void DeleteOrWarn(const std::string& name) override {
    deletes.push_back(name);
    if (!locked.count(name)) Erase(name);
  }
  // Keeps only the locked entries.
  void DeleteEverything() override {
    std::vector<QuarantineEntry> kept;
    for (const QuarantineEntry& e : files)
      if (locked.count(e.name)) kept.push_back(e);
    files = kept;
  }
  // A damaged name, or one that RestoredName maps to an empty string, fails with a default
  // outcome. Otherwise the restored file is appended with size 10 and the container stays in
  // files, so its removal from the list comes from the actions.
  RestoreOutcome Restore(const std::string& name) override {
    if (damaged.count(name) || RestoredName(name).empty()) return {};
    restored.push_back(name);
    files.push_back({RestoredName(name), 10});
    return {true, "C:\\KARVO\\quarantine\\" + RestoredName(name)};
  }
  void Log(const std::string& text) override { log.push_back(text); }

 private:
  void Erase(const std::string& name) {
    std::erase_if(files, [&](const QuarantineEntry& e) { return e.name == name; });
  }
};

class FormQuarantineTest : public ::testing::Test {
 protected:
  // Starts from three containers read into the list, so every test begins with rows 1 to 3.
  FormQuarantineTest() : actions_(model_, folder_, box_) {
    folder_.files = {{"a.exe.exe.kvo1", 2048}, {"b.doc.doc.kvo2", 100}, {"c.vbs.vbs.kvo3", 5}};
    actions_.RefreshList();
  }
  // Adds rows to the selection without clearing the others.
  void Select(std::initializer_list<size_t> rows) {
    for (size_t r : rows) model_.Qrtna.SetSelected(r, true);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const ListRow& row : model_.Qrtna.rows()) names.push_back(row.cells[0]);
    return names;
  }
  QuarantineWindowModel model_;
  FakeFolder folder_;
  RecordingBox box_;
  FormQuarantineActions actions_;
};

TEST_F(FormQuarantineTest, ListsTheFolderAndKeepsTheSelectionOnRefresh) {
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.exe.exe.kvo1", "b.doc.doc.kvo2",
                                               "c.vbs.vbs.kvo3"}));
  // 2048 bytes shows as "2 Kb".
  EXPECT_EQ(model_.Qrtna.Cell(1, 1), "2 Kb");
  Select({2});
  // The new entry goes first, pushing b.doc.doc.kvo2 from row 2 to row 3. The selection follows
  // the name, not the row number.
  folder_.files.insert(folder_.files.begin(), {"new.exe.exe.kvo4", 1});
  actions_.RefreshList();
  EXPECT_TRUE(model_.Qrtna.Row(3)->selected);
  EXPECT_FALSE(model_.Qrtna.Row(2)->selected);
}

TEST_F(FormQuarantineTest, EachActionWantsASelection) {
  actions_.DeleteSelected();
  actions_.DeleteAll();
  actions_.Restore();
  EXPECT_EQ(box_.shown,
            (std::vector<std::string>{kNoFileToDelete, kNoFileToDeleteAll, kNoFileToRestore}));
  EXPECT_EQ(folder_.files.size(), 3u);
  EXPECT_TRUE(folder_.log.empty());
}

TEST_F(FormQuarantineTest, DeleteSelectedLogsAndDeletesEachSelectedFile) {
  Select({1, 3});
  actions_.DeleteSelected();
  EXPECT_EQ(folder_.deletes, (std::vector<std::string>{"a.exe.exe.kvo1", "c.vbs.vbs.kvo3"}));
  // Each log line is the container name followed by a fixed phrase, trailing spaces included.
  EXPECT_EQ(folder_.log, (std::vector<std::string>{"a.exe.exe.kvo1Clean from quarantine folder   ",
                                                   "c.vbs.vbs.kvo3Clean from quarantine folder   "}));
  EXPECT_EQ(Names(), std::vector<std::string>{"b.doc.doc.kvo2"});
}

TEST_F(FormQuarantineTest, DeleteAllAsksAndTellsOnlyWhatIsTrue) {
  Select({1});
  // DeleteAll needs a selected row and asks kConfirmDeleteAll first, and Cancel changes nothing. A
  // locked file stays and turns the closing message into kQuarantineFileStays, and only the two
  // files that went are logged.
  box_.answers = {kMessageCancel};
  actions_.DeleteAll();
  EXPECT_EQ(folder_.files.size(), 3u) << "cancelled";

  folder_.locked = {"b.doc.doc.kvo2"};
  actions_.DeleteAll();
  EXPECT_EQ(Names(), std::vector<std::string>{"b.doc.doc.kvo2"});
  EXPECT_EQ(box_.shown.back(), kQuarantineFileStays);
  EXPECT_EQ(folder_.log.size(), 2u) << "the files that went";

  folder_.locked.clear();
  Select({1});
  actions_.DeleteAll();
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(box_.shown.back(), kAllDeleted);
  EXPECT_EQ(box_.shown[0], kConfirmDeleteAll);
}

TEST_F(FormQuarantineTest, RestoreDecodesLogsAndDeletesTheContainer) {
  Select({1});
  box_.answers = {kMessageCancel};
  actions_.Restore();
  EXPECT_TRUE(folder_.restored.empty());

  // The second confirmation is answered OK, since the queue is empty. The container then leaves
  // the list, and the restored file appears last, where FakeFolder appended it.
  actions_.Restore();
  EXPECT_EQ(folder_.restored, std::vector<std::string>{"a.exe.exe.kvo1"});
  EXPECT_EQ(folder_.log, std::vector<std::string>{"a.exe.exe.kvo1Restore from quarantine folder  "});
  EXPECT_EQ(Names(), (std::vector<std::string>{"b.doc.doc.kvo2", "c.vbs.vbs.kvo3", "a.exe.exe"}));
  EXPECT_EQ(box_.shown, (std::vector<std::string>{kConfirmRestore, kConfirmRestore}));
}

TEST_F(FormQuarantineTest, ADamagedContainerOrAPlainFileIsReportedAndKept) {
  folder_.damaged = {"b.doc.doc.kvo2"};
  folder_.files.push_back({"restored.txt", 3});
  actions_.RefreshList();
  // Row 2 is the damaged container and row 4 the plain file, and each pass selects one row only.
  // Both answer kRestoreSealInvalid after the confirmation, with nothing deleted or logged.
  for (size_t row : {2u, 4u}) {
    for (size_t r = 1; r <= model_.Qrtna.size(); ++r) model_.Qrtna.SetSelected(r, r == row);
    box_.shown.clear();
    actions_.Restore();
    EXPECT_EQ(box_.shown, (std::vector<std::string>{kConfirmRestore, kRestoreSealInvalid}))
        << "row " << row;
  }
  EXPECT_TRUE(folder_.deletes.empty());
  EXPECT_TRUE(folder_.log.empty());
  EXPECT_EQ(folder_.files.size(), 4u);
}

}  // namespace
}  // namespace karvo
