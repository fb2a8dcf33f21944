// The main window's DELETE and CLEAN buttons over its model: what each row
// says afterwards, the counters and the message, with the file system and
// the registry faked.
#include "shell/models/result_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "scan/registry_repair_rules.h"
#include "scan/startup_entry_rules.h"
#include "shell/models/form_control.h"
#include "shell/models/main_window_reports.h"
#include "shell/models/quarantine_actions.h"

namespace karvo {
namespace {

// Records the text of every message shown, in order, and always answers kMessageOk. Each test can
// then check that a press showed exactly one message and which constant it was.
class RecordingBox final : public MessageBoxPort {
 public:
  std::string Show(const MessageBoxRequest& request) override {
    messages.push_back(request.text);
    return kMessageOk;
  }
  std::vector<std::string> messages;
};

using ValueKey = std::tuple<uint32_t, std::string, std::string>;

// Keeps the disk as a set of path strings and the registry as a map keyed by (root, key, name). A
// test sets up its state by filling these fields and reads the outcome back from them; process
// calls only record the path they were given.
struct FakeSystem final : ResultActionsPort {
  // A path exists only on an exact string match, so "a.exe" and "C:\\a.exe" are different files
  // here.
  bool PathExists(const std::string& path) override { return files.count(path) != 0; }
  void ClearAttributes(const std::string&) override {}
  void EndProcessesOfFile(const std::string& path) override { ended.push_back(path); }
  void RefreshProcessTable() override {}
  void EndProcessesByTitle(const std::string& path) override { ended_by_title.push_back(path); }
  // A locked path is left in place without any error. CleanVirus relies on this and reports
  // success only when the path is gone afterwards.
  void RemoveFile(const std::string& path) override {
    if (!locked.count(path)) files.erase(path);
  }
  // Returns false for a locked path and also for one that was never there. For example,
  // "C:\\gone.exe" is not in files, so erase returns 0 and this returns false.
  bool DeleteFileOrFolder(const std::string& path) override {
    if (locked.count(path)) return false;
    return files.erase(path) != 0;
  }
  // Every attempt is recorded in cleaned before the removal. A test can therefore tell "never
  // tried" (cleaned is empty) apart from "tried but the file stayed".
  bool CleanVirus(const std::string& path) override {
    cleaned.push_back(path);
    RemoveFile(path);
    return !files.count(path);
  }
  void AutorunCleanUp(const std::string& path) override { autorun_cleanups.push_back(path); }
  // An absent triple gives kMissing and leaves value untouched; otherwise the stored type and data
  // are copied out.
  ValueState ReadValue(uint32_t root, const std::string& key, const std::string& name,
                       RegistryValue& value) override {
    auto it = registry.find({root, key, name});
    if (it == registry.end()) return ValueState::kMissing;
    value = it->second;
    return ValueState::kRead;
  }
  // Strings are stored as type 1 with their text. When read_only_registry is set, this write and
  // the two below fail and change nothing.
  bool WriteString(uint32_t root, const std::string& key, const std::string& name,
                   const std::string& text) override {
    if (read_only_registry) return false;
    registry[{root, key, name}] = {1, text};
    return true;
  }
  // Stores type 4 with the number as decimal text, so a fix to 0 leaves the data "0", which the
  // registry test checks.
  bool WriteDword(uint32_t root, const std::string& key, const std::string& name,
                  uint32_t number) override {
    if (read_only_registry) return false;
    registry[{root, key, name}] = {4, std::to_string(number)};
    return true;
  }
  // Fails when the registry is read-only and also when the value is absent.
  bool DeleteValue(uint32_t root, const std::string& key, const std::string& name) override {
    if (read_only_registry) return false;
    return registry.erase({root, key, name}) != 0;
  }
  // With log_fails set, every log line is refused. The "no log line, no repair" case uses this to
  // show that a repair whose line cannot be logged is not made.
  bool Log(const std::string& line) override {
    if (log_fails) return false;
    log.push_back(line);
    return true;
  }

  std::set<std::string> files;
  std::set<std::string> locked;  // cannot be deleted
  std::map<ValueKey, RegistryValue> registry;
  bool read_only_registry = false;
  bool log_fails = false;
  // Paths passed to the process and clean-up calls, plus the log lines, kept in call order.
  std::vector<std::string> ended, ended_by_title, cleaned, autorun_cleanups, log;
};

// Members are built in declaration order, and the constructor hands views, system and box to
// actions. views must stay after store and model, and actions last; otherwise ResultActions would
// receive objects not yet constructed.
struct Rig {
  Rig() : actions(views, system, box) {}
  // Adds a file finding through the views, then ticks or unticks its row in ListView1 and returns
  // that row. The first file added lands on row 1.
  size_t AddFile(const std::string& path, const std::string& threat = "Infected File by Worm",
                 bool checked = true) {
    const size_t row =
        model.ListView1.RowOfKey(AddFileThreat(views, {path, "1 Kb", "Variant", threat, path}, ""));
    model.ListView1.SetChecked(row, checked);
    return row;
  }
  // Column the buttons overwrite with "Deleted" or "Clean"; it is otherwise left at the threat
  // text the row was added with.
  std::string ThreatType(size_t row) const { return model.ListView1.Cell(row, kCellThreatType); }

  FindingsStore store;
  MainWindowModel model;
  ResultViews views{store, model};
  NoIcons icons;
  FakeSystem system;
  RecordingBox box;
  ResultActions actions;
};

// The fake registry compares key text exactly, so seeded values and repair tags must use these
// same constants. Note the differing "Software"/"SOFTWARE" case between the two keys.
const std::string kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kWinlogon = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";

// Each case presses one button over the same three rows, then checks every row, both counters and
// the single message. A locked file shows what happens when deletion or cleaning leaves it in
// place.
TEST(ResultActions, FileListButtonsMarkOnlyWhatHappened) {
  struct Case {
    const char* what;
    // The button under test, called through a pointer to member so one loop serves all four.
    void (ResultActions::*press)();
    std::set<std::string> locked;
    std::vector<std::string> threat_types;  // after the press, rows 1 to 3
    std::string del, clean;                 // LblJmlDel, LblJmlClean
    std::string message;
  };
  // Rows: 1 C:\a.exe (ticked, current), 2 C:\b.exe (ticked), 3 C:\c.exe
  // (unticked); "C:\b.exe" is locked where the case says so.
  const Case cases[] = {
      {"delete selected", &ResultActions::DeleteSelectedFileThreat, {},
       {"Deleted", "Infected File by Worm", "Infected File by Worm"}, "1", "",
       kVirusDeletedMessage},
      {"delete selected, file stays", &ResultActions::DeleteSelectedFileThreat, {"C:\\a.exe"},
       {"Infected File by Worm", "Infected File by Worm", "Infected File by Worm"}, "", "",
       kVirusNotDeletedMessage},
      {"delete all: ticked rows", &ResultActions::DeleteAllFileThreats, {},
       {"Deleted", "Deleted", "Infected File by Worm"}, "2", "", kAllDeletedMessage},
      {"delete all, one stays", &ResultActions::DeleteAllFileThreats, {"C:\\b.exe"},
       {"Deleted", "Infected File by Worm", "Infected File by Worm"}, "1", "",
       kSomeNotDeletedMessage},
      {"clean selected", &ResultActions::CleanSelectedFileThreat, {},
       {"Clean", "Infected File by Worm", "Infected File by Worm"}, "", "1",
       kVirusCleanedMessage},
      {"clean selected, file stays", &ResultActions::CleanSelectedFileThreat, {"C:\\a.exe"},
       {"Infected File by Worm", "Infected File by Worm", "Infected File by Worm"}, "", "",
       kVirusNotCleanedMessage},
      {"clean all", &ResultActions::CleanAllFileThreats, {},
       {"Clean", "Clean", "Infected File by Worm"}, "", "2", kAllCleanedMessage},
      {"clean all, one stays", &ResultActions::CleanAllFileThreats, {"C:\\b.exe"},
       {"Clean", "Infected File by Worm", "Infected File by Worm"}, "", "1",
       kSomeNotCleanedMessage},
  };
  // A fresh Rig per case, so counters, colours and messages never carry over from an earlier case.
  for (const Case& c : cases) {
    Rig rig;
    for (const char* path : {"C:\\a.exe", "C:\\b.exe", "C:\\c.exe"}) rig.system.files.insert(path);
    rig.system.locked = c.locked;
    rig.AddFile("C:\\a.exe");
    rig.AddFile("C:\\b.exe");
    rig.AddFile("C:\\c.exe", "Infected File by Worm", false);
    // Row 1 becomes the target of the "selected" buttons. The "all" buttons instead act on ticked
    // rows, here rows 1 and 2.
    rig.model.ListView1.SetCurrentRow(1);
    (rig.actions.*c.press)();
    for (size_t row = 1; row <= 3; ++row) {
      EXPECT_EQ(rig.ThreatType(row), c.threat_types[row - 1]) << c.what << " row " << row;
      // A row counts as handled only when its text became "Deleted" or "Clean"; exactly those rows
      // must turn blue.
      const bool handled = c.threat_types[row - 1] == "Deleted" || c.threat_types[row - 1] == "Clean";
      EXPECT_EQ(rig.model.ListView1.Row(row)->color == kRowTextBlue, handled) << c.what;
    }
    // Row 3 is unticked and not current, so no button may remove its file.
    EXPECT_TRUE(rig.system.files.count("C:\\c.exe")) << c.what << ": the unticked file stays";
    EXPECT_EQ(rig.model.LblJmlDel.text, c.del) << c.what;
    EXPECT_EQ(rig.model.LblJmlClean.text, c.clean) << c.what;
    ASSERT_EQ(rig.box.messages.size(), 1u) << c.what;
    EXPECT_EQ(rig.box.messages[0], c.message) << c.what;
  }
}

// With no rows, or with no current row, each press only shows the message listed in the table and
// the file on disk is kept.
TEST(ResultActions, FileListButtonsOnAnEmptyListOrWithoutSelection) {
  struct Case {
    void (ResultActions::*press)();
    bool empty;
    std::string message;
  };
  const Case cases[] = {
      {&ResultActions::DeleteSelectedFileThreat, true, kNoFileThreatToDelete},
      {&ResultActions::DeleteAllFileThreats, true, kNoFileThreatToDelete},
      {&ResultActions::CleanSelectedFileThreat, true, kNoFileThreatToDelete},
      {&ResultActions::CleanAllFileThreats, true, kNoFileThreatToClean},
      {&ResultActions::DeleteSelectedFileThreat, false, kSelectFileToDelete},
      {&ResultActions::CleanSelectedFileThreat, false, kSelectFileToClean},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.system.files.insert("C:\\a.exe");
    // The file exists on disk in every case, but in the empty cases no row refers to it.
    if (!c.empty) {
      rig.AddFile("C:\\a.exe");
      // Findings start at row 1, so current row 0 points at no file and the press must ask the
      // user to choose one.
      rig.model.ListView1.SetCurrentRow(0);
    }
    (rig.actions.*c.press)();
    EXPECT_EQ(rig.box.messages, std::vector<std::string>{c.message});
    EXPECT_TRUE(rig.system.files.count("C:\\a.exe"));
  }
}

TEST(ResultActions, RandomNamedAndGoneFilesAndShortcuts) {
  Rig rig;
  // A threat type ending in an 8-character random-looking name (a checksum
  // label) is never cleaned.
  rig.system.files = {"C:\\x.exe"};
  // The threat text ends in an 8-character label. The test expects the not-cleaned message, no
  // CleanVirus call at all, and the row text unchanged.
  rig.AddFile("C:\\x.exe", "Suspected file 1A2B3C4D");
  rig.actions.CleanSelectedFileThreat();
  EXPECT_EQ(rig.box.messages.back(), kVirusNotCleanedMessage);
  EXPECT_TRUE(rig.system.cleaned.empty());
  EXPECT_EQ(rig.ThreatType(1), "Suspected file 1A2B3C4D");

  // A row whose file is gone already: nothing left, the row says so.
  Rig gone;
  // "C:\\gone.exe" is never put into files, yet the row still becomes "Deleted": a file already
  // missing counts as removed.
  gone.AddFile("C:\\gone.exe");
  gone.actions.DeleteSelectedFileThreat();
  EXPECT_EQ(gone.ThreatType(1), "Deleted");

  // A deleted shortcut runs the autorun clean-up.
  Rig lnk;
  // After the shortcut is deleted, its path must reach AutorunCleanUp exactly once.
  lnk.system.files = {"E:\\Photos.lnk"};
  lnk.AddFile("E:\\Photos.lnk");
  lnk.actions.DeleteSelectedFileThreat();
  EXPECT_EQ(lnk.system.autorun_cleanups, std::vector<std::string>{"E:\\Photos.lnk"});
}


// What a worm hid and the program gave back is listed for the user to see;
// the tabs' DELETE ALL leaves it where it is, beside the worm's piece it
// deletes.
TEST(ResultActions, AUsersGivenBackItemIsNeverDeleted) {
  // The threat list holds the worm's shortcut at row 1 and the folder given back to the user at
  // row 2.
  Rig rig;
  rig.system.files = {"E:\\Photos", "E:\\Photos.lnk"};
  AddThreatListFinding(rig.views, rig.icons, "Worm Shortcut", "E:\\Photos.lnk", "Shortcut", "");
  // A folder record whose row is labelled "Restored" just below, through the registry reports' own
  // row API.
  scan::ThreatRecord given_back{"Hidden by worm", "E:\\Photos", "Folder", true};
  MainWindowRegistryReports rows(rig.views, rig.icons, "", {});
  rows.SetThreatInformation(rows.AddThreatRecord(given_back), "Restored");
  rig.model.SwitchTab(kTabThreatList);
  // DELETE ALL on the threat-list tab must remove the shortcut but leave the given-back folder and
  // its "Restored" text.
  rig.actions.TabDeleteAll();
  EXPECT_TRUE(rig.system.files.count("E:\\Photos"));
  EXPECT_FALSE(rig.system.files.count("E:\\Photos.lnk"));
  EXPECT_EQ(rig.model.LVDetect.Cell(2, 3), "Restored");
}

// A registry finding as the start-up scan reports it, selected or not.
// After a scan that named one threat and listed five suspects, DELETE ALL
// removes the named threat only, and says how many suspects it left.
TEST(ResultActions, DeleteAllActsOnNamedThreatsUnlessTheUserTicksSuspects) {
  // One named threat plus five suspects, each suspect added with its last field set to true. The
  // suspect counter shows 5 before any button is pressed.
  Rig rig;
  rig.system.files = {"C:\\worm.exe"};
  AddFileThreat(rig.views, {"C:\\worm.exe", "1 Kb", "Variant", "Infected File by Worm",
                            "C:\\worm.exe"}, "");
  for (int i = 1; i <= 5; ++i) {
    const std::string path = "C:\\small" + std::to_string(i) + ".exe";
    rig.system.files.insert(path);
    AddFileThreat(rig.views, {path, "1 Kb", "exploit File", "Suspected file", path, true}, "");
  }
  EXPECT_EQ(rig.model.LblJmlSuspect.text, "5");
  // Only the named worm goes; the message adds how many suspects were left unticked.
  rig.actions.DeleteAllFileThreats();
  EXPECT_FALSE(rig.system.files.count("C:\\worm.exe"));
  EXPECT_EQ(rig.system.files.size(), 5u) << "no suspect was deleted";
  EXPECT_EQ(rig.box.messages,
            std::vector<std::string>{std::string(kAllDeletedMessage) +
                                     " 5 suspected files are left unticked for you to judge."});

  // The user ticks one suspect: it goes too, and four are left.
  rig.model.ListView1.SetChecked(2, true);
  rig.actions.DeleteAllFileThreats();
  EXPECT_EQ(rig.system.files.size(), 4u);
  EXPECT_EQ(rig.model.LblJmlSuspect.text, "4");
  EXPECT_EQ(rig.box.messages.back(), std::string(kAllDeletedMessage) +
                                         " 4 suspected files are left unticked for you to judge.");
}

// A finding whose file another routine stored is left as it is by the ALL
// buttons: no "Deleted" for a file kept in the quarantine, no failure.
TEST(ResultActions, FindingsStoredElsewhereAreLeftAsTheyAre) {
  // Both ALL buttons are run against a row whose file the store already marks as quarantined.
  for (void (ResultActions::*press)() :
       {&ResultActions::DeleteAllFileThreats, &ResultActions::CleanAllFileThreats}) {
    Rig rig;
    rig.system.files = {"E:\\a.exe"};
    rig.AddFile("E:\\a.exe");
    // "E:\\stored.exe" is not on the fake disk; the quarantine mark alone must keep it from
    // turning into "Deleted" or a failure.
    rig.AddFile("E:\\stored.exe");
    rig.store.MarkQuarantined("E:\\stored.exe");
    (rig.actions.*press)();
    EXPECT_EQ(rig.ThreatType(2), "Quarantined");
    // Neither the end-process nor the clean call may be given the quarantined path.
    for (const std::vector<std::string>* touched : {&rig.system.ended, &rig.system.cleaned})
      EXPECT_EQ(std::count(touched->begin(), touched->end(), "E:\\stored.exe"), 0);
    EXPECT_EQ(rig.box.messages.size(), 1u);
    // Skipping the quarantined row still counts as full success, so the message is the all-done
    // one for whichever button was pressed.
    EXPECT_TRUE(rig.box.messages[0] == kAllDeletedMessage || rig.box.messages[0] == kAllCleanedMessage)
        << rig.box.messages[0];
  }
}

// Puts a registry finding with the given repair tag into the store. It then sets the selection of
// its row in the registry list and returns that row.
size_t AddRegRow(ResultViews& views, const std::string& name, const std::string& location,
                 const std::string& tag, bool selected) {
  Finding finding;
  finding.list = FindingList::kRegistry;
  finding.name = name;
  finding.path = location;
  finding.kind = "Suspected String Value";
  finding.repair_tag = tag;
  ResultListModel& list = views.List(FindingList::kRegistry);
  const size_t row = list.RowOfKey(views.store().Add(finding));
  list.SetSelected(row, selected);
  return row;
}

// Each case seeds the same four values and three rows, presses one tab button, then checks each
// row's information cell, the neighbour value "a", the message and, where repairs ran, the new
// data and the log.
TEST(ResultActions, RegistryRowsAreRepairedByTheirTagsAndLoggedFirst) {
  struct Case {
    const char* what;
    void (ResultActions::*press)();
    bool read_only = false;
    bool log_fails = false;
    std::vector<std::string> information;  // rows 1 to 3
    std::string message;
  };
  // Row 1: Run value "a|b" to delete (selected); row 2: Winlogon Shell to
  // rewrite; row 3: HideFileExt to rewrite; a value "a" beside "a|b" must
  // survive every repair.
  const Case cases[] = {
      {"clean all", &ResultActions::TabCleanAll, false, false, {"Cleaned", "Fixed", "Fixed"},
       kTabCleanedMessage},
      {"clean selected", &ResultActions::TabCleanSelected, false, false, {"Cleaned", "", ""},
       kTabCleanedMessage},
      {"registry refuses", &ResultActions::TabCleanAll, true, false,
       {"Cannot Deleted", "Cannot Fixed", "Cannot Fixed"}, kSomeNotCleanedMessage},
      {"no log line, no repair", &ResultActions::TabCleanAll, false, true,
       {"Cannot Deleted", "Cannot Fixed", "Cannot Fixed"}, kSomeNotCleanedMessage},
      {"delete all", &ResultActions::TabDeleteAll, false, false, {"Cleaned", "Fixed", "Fixed"},
       kTabDeletedMessage},
  };
  const std::string hide_ext =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\Folder\\HideFileExt";
  for (const Case& c : cases) {
    Rig rig;
    // "a" sits beside "a|b" under the same key, so a repair that split the name at "|" would
    // delete the wrong value.
    rig.system.registry = {
        {{scan::kRootCurrentUser, kRun, "a|b"}, {1, "C:\\gone\\x.exe"}},
        {{scan::kRootCurrentUser, kRun, "a"}, {1, "C:\\app\\ok.exe"}},
        {{scan::kRootLocalMachine, kWinlogon, "Shell"}, {1, "Explorer.exe C:\\w.exe"}},
        {{scan::kRootLocalMachine, hide_ext, "UncheckedValue"}, {4, "01000000"}},
    };
    rig.system.read_only_registry = c.read_only;
    rig.system.log_fails = c.log_fails;
    rig.model.SwitchTab(kTabRegisterInfected);
    // Only this row is selected, which is why "clean selected" fills row 1 alone and leaves rows 2
    // and 3 blank.
    AddRegRow(rig.views, "a|b", scan::LocationText(scan::kRootCurrentUser, kRun, "a|b"),
              scan::DeleteTag(scan::kRootCurrentUser, kRun, "a|b"), true);
    AddRegRow(rig.views, "Shell", scan::LocationText(scan::kRootLocalMachine, kWinlogon, "Shell"),
              scan::FixStringTag(scan::kRootLocalMachine, kWinlogon, "Shell", "Explorer.exe"),
              false);
    AddRegRow(rig.views, "UncheckedValue",
              scan::LocationText(scan::kRootLocalMachine, hide_ext, "UncheckedValue"),
              scan::FixDwordTag(scan::kRootLocalMachine, hide_ext, "UncheckedValue", 0), false);
    (rig.actions.*c.press)();
    for (size_t row = 1; row <= 3; ++row) {
      EXPECT_EQ(rig.model.LVRegDet.Cell(row, 3), c.information[row - 1]) << c.what << " " << row;
    }
    EXPECT_TRUE(rig.system.registry.count({scan::kRootCurrentUser, kRun, "a"})) << c.what;
    EXPECT_EQ(rig.box.messages, std::vector<std::string>{c.message}) << c.what;
    // Cases whose row 2 reads "Fixed" are the ones where all three repairs succeeded.
    const bool all = c.information[1] == "Fixed";
    if (all) {
      EXPECT_EQ(rig.system.registry.at({scan::kRootLocalMachine, kWinlogon, "Shell"}).data,
                "Explorer.exe");
      EXPECT_EQ(rig.system.registry.at({scan::kRootLocalMachine, hide_ext, "UncheckedValue"}).data,
                "0");
      // One log line per repaired row. The Shell line records the data as it was before the
      // rewrite, so the old value can be read back from the log.
      ASSERT_EQ(rig.system.log.size(), 3u) << c.what;
      EXPECT_EQ(rig.system.log[1],
                "Rewriting registry value: key HKEY_LOCAL_MACHINE\\" + kWinlogon +
                    ", name \"Shell\", type REG_SZ, data \"Explorer.exe C:\\w.exe\"");
    }
    // When the registry refuses writes, or the log refuses the line, Shell must keep its original
    // data.
    if (c.read_only || c.log_fails) {
      EXPECT_EQ(rig.system.registry.at({scan::kRootLocalMachine, kWinlogon, "Shell"}).data,
                "Explorer.exe C:\\w.exe")
          << c.what;
    }
  }
}

// A repair must not create a value that is gone, nor act on a value other than its row's.
TEST(ResultActions, VanishedValuesAndForeignTagsGiveADefinedOutcome) {
  Rig rig;
  rig.model.SwitchTab(kTabRegisterInfected);
  // The value went before the repair: nothing is written where none is.
  AddRegRow(rig.views, "Ghost", scan::LocationText(scan::kRootCurrentUser, kRun, "Ghost"),
            scan::DeleteTag(scan::kRootCurrentUser, kRun, "Ghost"), false);
  AddRegRow(rig.views, "Shell", scan::LocationText(scan::kRootCurrentUser, kWinlogon, "Shell"),
            scan::FixStringTag(scan::kRootCurrentUser, kWinlogon, "Shell", "Explorer.exe"), false);
  // A tag that names another value than its row's.
  rig.system.registry[{scan::kRootCurrentUser, kRun, "a"}] = {1, "x"};
  // A hand-written tag whose value name is "a" while its row names "a|b"; the row must read
  // kInfoNotDeleted and "a" must survive.
  AddRegRow(rig.views, "a|b", scan::LocationText(scan::kRootCurrentUser, kRun, "a|b"),
            "Delete|-2147483647|" + kRun + "|a", false);
  rig.actions.TabCleanAll();
  EXPECT_EQ(rig.model.LVRegDet.Cell(1, 3), kInfoValueGone);
  EXPECT_EQ(rig.model.LVRegDet.Cell(2, 3), kInfoValueGone);
  EXPECT_EQ(rig.model.LVRegDet.Cell(3, 3), kInfoNotDeleted);
  EXPECT_FALSE(rig.system.registry.count({scan::kRootCurrentUser, kWinlogon, "Shell"}));
  EXPECT_TRUE(rig.system.registry.count({scan::kRootCurrentUser, kRun, "a"}));
}

// The threat list has a removable file, a missing file and a locked file. The process list has one
// row for an image whose bare name also exists as a relative path on the fake disk.
TEST(ResultActions, TabDeleteRemovesTheFilesOfTheShownList) {
  struct Case {
    const char* what;
    int tab;
    void (ResultActions::*press)();
    std::vector<std::string> information;
    std::string message;
  };
  // LVDetect: 1 C:\a.exe (selected), 2 C:\gone.exe, 3 C:\locked.exe.
  // LVProcDet: a bare file name, never looked up in the current folder.
  const Case cases[] = {
      {"threat list, all", kTabThreatList, &ResultActions::TabDeleteAll,
       {"Deleted", "Deleted", "Cannot Deleted"}, kSomeNotDeletedMessage},
      {"threat list, selected", kTabThreatList, &ResultActions::TabDeleteSelected,
       {"Deleted", "", ""}, kTabDeletedMessage},
      {"process list, all", kTabScanProcess, &ResultActions::TabDeleteAll, {"", "", ""},
       kTabDeletedMessage},
  };
  for (const Case& c : cases) {
    Rig rig;
    int sweeps = 0;
    ResultActionHooks hooks;
    // Counts calls to the sweep hook. DELETE ALL must run it exactly once and DELETE SELECTED
    // never.
    hooks.run_sweep = [&] { ++sweeps; };
    // Built with the hooks, so these cases press this instance rather than rig.actions.
    ResultActions actions(rig.views, rig.system, rig.box, hooks);
    // A bare "a.exe" exists, so deleting by the process row's shown name would remove it; the
    // checks below require it to stay.
    rig.system.files = {"C:\\a.exe", "C:\\locked.exe", "a.exe"};
    rig.system.locked = {"C:\\locked.exe"};
    for (const char* path : {"C:\\a.exe", "C:\\gone.exe", "C:\\locked.exe"})
      AddThreatListFinding(rig.views, rig.icons, "Worm", path, "Executable File", "");
    rig.model.LVDetect.SetSelected(1, true);
    // The process list shows the image's bare file name.
    AddProcessRow(rig.views, rig.icons, "Worm", "C:\\x\\a.exe", 8);
    rig.model.LVProcDet.SetSelected(1, true);
    rig.model.SwitchTab(c.tab);
    (actions.*c.press)();
    if (c.tab == kTabThreatList) {
      for (size_t row = 1; row <= 3; ++row) {
        EXPECT_EQ(rig.model.LVDetect.Cell(row, 3), c.information[row - 1]) << c.what << row;
      }
    } else {
      // On the process tab, DELETE ALL leaves the row's information empty and still reports the
      // tab as deleted.
      EXPECT_EQ(rig.model.LVProcDet.Cell(1, 3), "") << c.what;
    }
    EXPECT_TRUE(rig.system.files.count("a.exe")) << c.what;
    EXPECT_TRUE(rig.system.files.count("C:\\locked.exe")) << c.what;
    EXPECT_EQ(rig.box.messages, std::vector<std::string>{c.message}) << c.what;
    EXPECT_EQ(sweeps, c.press == &ResultActions::TabDeleteAll ? 1 : 0) << c.what;
  }
}

TEST(ResultActions, FullPathsOnly) {
  struct Case {
    const char* path;
    bool full;
  };
  // Only a drive letter with a backslash, or a path starting with two backslashes, counts as full.
  // A bare name, a drive-relative path, a root-relative path, an empty string and registry-style
  // text do not.
  const Case cases[] = {{"C:\\a.exe", true}, {"z:\\", true},      {"\\\\srv\\s\\a", true},
                        {"a.exe", false},    {"C:a.exe", false},  {"\\a.exe", false},
                        {"", false},         {"HKEY_CURRENT_USER\\Software\\Run\\x", false}};
  for (const Case& c : cases) EXPECT_EQ(IsFullPath(c.path), c.full) << c.path;
}

}  // namespace
}  // namespace karvo
