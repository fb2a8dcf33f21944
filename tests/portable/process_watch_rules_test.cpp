// The process watchers' decisions: started and ended programs, second
// instances, the module sweep's reading, one process-watcher tick and the
// Explorer location watcher's use of the folder it read.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shield/models/process_watch_rules.h"
#include "shield/models/refresh_gate.h"

namespace karvo {
namespace {

using Snap = std::vector<ProcessSnapshotEntry>;

// Checks the watchers' pure decisions. CompareProcessLists finds started and ended processes
// between two snapshots. CountOtherInstances and LastInstanceIndex search one snapshot by name.
// PlanNewProcesses turns the comparison, the current table and the program's own pid into what to
// hold, check and sweep. Other tests cover ModulesToRead, whose caller-owned set remembers modules
// across sweeps, the per-tick plans of the process and Explorer watchers, and RefreshGate's
// timing. Pids reduces a snapshot to its pids so results compare as plain vectors.
std::vector<uint32_t> Pids(const Snap& s) {
  std::vector<uint32_t> out;
  for (const auto& e : s) out.push_back(e.pid);
  return out;
}

TEST(ProcessWatch, ComparisonFindsStartedAndEndedByIdentifier) {
  const Snap before = {{8, "explorer.exe"}, {12, "notepad.exe"}, {16, "calc.exe"}};
  struct Case {
    const char* what;
    Snap now;
    std::vector<uint32_t> started, ended;
  };
  const Case cases[] = {
      {"nothing changed", before, {}, {}},
      {"name case differs only", {{8, "EXPLORER.EXE"}, {12, "Notepad.exe"}, {16, "calc.exe"}}, {}, {}},
      // A second notepad is new although a notepad ran before: matching by
      // name alone would pair it with the first.
      {"second instance", {{8, "explorer.exe"}, {12, "notepad.exe"}, {16, "calc.exe"}, {20, "notepad.exe"}},
       {20}, {}},
      {"one of two ends", {{8, "explorer.exe"}, {16, "calc.exe"}}, {}, {12}},
      // An identifier reused by another program in one tick: one ended, one started.
      {"identifier reused", {{8, "explorer.exe"}, {12, "evil.exe"}, {16, "calc.exe"}}, {12}, {12}},
  };
  for (const Case& c : cases) {
    const ProcessListChanges changes = CompareProcessLists(before, c.now);
    EXPECT_EQ(Pids(changes.started), c.started) << c.what;
    EXPECT_EQ(Pids(changes.ended), c.ended) << c.what;
  }
}

// CountOtherInstances skips the entry with the given pid and ignores case: of the two notepads,
// one other remains for pid 12. LastInstanceIndex gives the zero-based slot of the last match as
// an optional, empty when none matches, so slot 0 and "none" stay apart.
TEST(ProcessWatch, InstancesCompareNamesOneWayAndNoneIsDistinct) {
  const Snap table = {{4, "NOTEPAD.EXE"}, {8, "calc.exe"}, {12, "notepad.exe"}};
  EXPECT_EQ(CountOtherInstances(table, "Notepad.exe", 12), 1);
  EXPECT_EQ(CountOtherInstances(table, "calc.exe", 8), 0);
  EXPECT_EQ(LastInstanceIndex(table, "notepad.EXE"), 2u);
  EXPECT_EQ(LastInstanceIndex(table, "NOTEPAD.exe").value_or(99), 2u);
  // Slot 0 holds the only one: it is found as slot 0, and "none" differs.
  EXPECT_EQ(LastInstanceIndex({{4, "a.exe"}, {8, "b.exe"}}, "A.EXE"), 0u);
  EXPECT_FALSE(LastInstanceIndex(table, "absent.exe").has_value());
}

// PlanNewProcesses takes {started, ended}, the table and the own pid. In these cases a started
// process with a same-named other in the table is held and its modules swept. svchost.exe,
// explorer.exe, System and the own pid are exceptions, and svchost.exe alone also loses the full
// check.
TEST(ProcessWatch, SecondInstancesAreHeldWhateverTheirNameExceptTheProgramItself) {
  constexpr uint32_t kSelf = 40;
  struct Case {
    const char* what;
    Snap table;
    ProcessSnapshotEntry started;
    bool held, full_check;
  };
  const Case cases[] = {
      {"first instance", {{8, "tool.exe"}}, {8, "tool.exe"}, false, true},
      {"second instance", {{8, "tool.exe"}, {9, "TOOL.EXE"}}, {9, "TOOL.EXE"}, true, true},
      {"svchost", {{8, "svchost.exe"}, {9, "svchost.exe"}}, {9, "svchost.exe"}, false, false},
      {"session process", {{8, "explorer.exe"}, {9, "explorer.exe"}}, {9, "explorer.exe"}, false, true},
      // Held by name like any program: the deny list spares the real ones by
      // place when they would be suspended.
      {"a second csrss.exe", {{8, "csrss.exe"}, {9, "csrss.exe"}}, {9, "csrss.exe"}, true, true},
      {"a second services.exe", {{8, "services.exe"}, {9, "services.exe"}}, {9, "services.exe"}, true, true},
      {"the program's name", {{8, "KARVO_AV.exe"}, {9, "karvo_av.exe"}}, {9, "karvo_av.exe"}, true, true},
      {"the program itself", {{8, "copy.exe"}, {kSelf, "copy.exe"}}, {kSelf, "copy.exe"}, false, true},
      {"the kernel's System", {{8, "System"}, {4, "System"}}, {4, "System"}, false, true},
  };
  for (const Case& c : cases) {
    const NewProcessPlan plan = PlanNewProcesses({{c.started}, {}}, c.table, kSelf);
    EXPECT_EQ(plan.hold.size(), c.held ? 1u : 0u) << c.what;
    if (c.held) {
      EXPECT_EQ(plan.hold[0].pid, c.started.pid) << c.what;
    }
    EXPECT_EQ(plan.full_check, c.full_check) << c.what;
    EXPECT_EQ(plan.sweep_modules, c.held) << c.what;
    EXPECT_EQ(plan.quarantine_runs, 1) << c.what;
  }
}

// Both repeats, a.exe and b.exe, are held in table order, and quarantine_runs is 3 for these three
// started processes.
TEST(ProcessWatch, EverySecondInstanceOfATickIsHeldNotOnlyTheFirst) {
  const Snap table = {{8, "a.exe"}, {9, "b.exe"}, {10, "a.exe"}, {11, "b.exe"}, {12, "c.exe"}};
  const NewProcessPlan plan = PlanNewProcesses({{{10, "a.exe"}, {11, "b.exe"}, {12, "c.exe"}}, {}}, table, 1);
  EXPECT_EQ(Pids(plan.hold), (std::vector<uint32_t>{10, 11}));
  EXPECT_EQ(plan.quarantine_runs, 3);
}

// With only an ended process, modules are swept unless that process is svchost.exe.
TEST(ProcessWatch, EndedProgramsSweepModulesUnlessSvchost) {
  EXPECT_TRUE(PlanNewProcesses({{}, {{8, "tool.exe"}}}, {}, 1).sweep_modules);
  const NewProcessPlan svchost = PlanNewProcesses({{}, {{8, "svchost.exe"}}}, {}, 1);
  EXPECT_FALSE(svchost.sweep_modules);
  EXPECT_FALSE(svchost.list_processes_once);
  EXPECT_EQ(svchost.quarantine_runs, 1);
}

// Only kThreat ends the process. A clean file, a missing file or a failed check each resume it.
TEST(ProcessWatch, HeldInstanceIsResumedUnlessFoundAThreat) {
  EXPECT_EQ(DecideHeldInstance(InstanceCheck::kThreat), HeldInstanceOutcome::kEnd);
  for (InstanceCheck c : {InstanceCheck::kClean, InstanceCheck::kFileMissing, InstanceCheck::kCheckFailed})
    EXPECT_EQ(DecideHeldInstance(c), HeldInstanceOutcome::kResume);
}

// Trailing spaces are cut and blank entries dropped. Duplicates match ignoring case, and the first
// spelling is kept. seen keeps what was read, so the second call returns only E:\x.dll and skips
// the differently cased K32.dll.
TEST(ProcessWatch, ModuleSweepReadsEachDistinctModuleOnce) {
  std::set<std::string> seen;
  const std::vector<std::string> first = {"C:\\a\\p.exe", "C:\\w\\k32.dll    ", "",
                                          "c:\\W\\K32.DLL", "C:\\b\\q.exe", "   "};
  EXPECT_EQ(ModulesToRead(first, seen),
            (std::vector<std::string>{"C:\\a\\p.exe", "C:\\w\\k32.dll", "C:\\b\\q.exe"}));
  // The next sweep: only what was not loaded before.
  EXPECT_EQ(ModulesToRead({"C:\\a\\p.exe", "C:\\w\\K32.dll", "E:\\x.dll"}, seen),
            (std::vector<std::string>{"E:\\x.dll"}));
}

// Traced over the rows: quarantine_rows follows box, and delete_detections needs box and autoqua
// "1". end_startup_phase follows startup, and startup_delete_detections needs startup and autoqua
// "1". A beep of −1 or 1 raises warning_popup.
TEST(ProcessWatch, TickQuarantinesAndDeletesOnlyAsTheOptionsSay) {
  struct Case {
    bool box;
    const char* autoqua;
    bool startup;
    int beep;
    ProcRefPlan plan;
  };
  const Case cases[] = {
      {false, "1", false, 0, {false, false, false, false, false}},
      {true, "0", false, 0, {true, false, false, false, false}},
      {true, "1", false, 0, {true, true, false, false, false}},
      {false, "0", true, 0, {false, false, true, false, false}},
      {false, "1", true, 0, {false, false, true, true, false}},
      {false, "", false, -1, {false, false, false, false, true}},  // the alert sets true (-1)
      {false, "", false, 1, {false, false, false, false, true}},
  };
  for (const Case& c : cases) {
    const ProcRefPlan p = PlanProcRefTick({c.box, c.autoqua, c.startup, c.beep});
    EXPECT_EQ(p.quarantine_rows, c.plan.quarantine_rows);
    EXPECT_EQ(p.delete_detections, c.plan.delete_detections);
    EXPECT_EQ(p.end_startup_phase, c.plan.end_startup_phase);
    EXPECT_EQ(p.startup_delete_detections, c.plan.startup_delete_detections);
    EXPECT_EQ(p.warning_popup, c.plan.warning_popup);
  }
}

// The string is built with length 9, so the NUL and the junk after "E:\" stay in it and ShownPath
// must cut them. FolderFromBreadcrumb drops a leading label such as "Address: " and gives an empty
// string when no drive or UNC path is left.
TEST(ExplorerWatch, AddressTextAndBreadcrumb) {
  EXPECT_EQ(ShownPath(std::string("E:\\\0junk", 9)), "E:\\");
  EXPECT_EQ(ShownPath(""), "");
  EXPECT_EQ(FolderFromBreadcrumb("Address: E:\\USB\\Photos"), "E:\\USB\\Photos");
  EXPECT_EQ(FolderFromBreadcrumb("Adresse : E:\\Daten"), "E:\\Daten");
  EXPECT_EQ(FolderFromBreadcrumb("C:\\Data"), "C:\\Data");
  EXPECT_EQ(FolderFromBreadcrumb("Address: \\\\srv\\share"), "\\\\srv\\share");
  EXPECT_EQ(FolderFromBreadcrumb("Address: Libraries"), "");  // a virtual folder
}

// The plan is {read, housekeeping, check_folder}, and read follows the first input. In these cases
// housekeeping is on only with a path and the fourth input false. check_folder is off for the
// previous folder again (compared ignoring case), for a long last component, and when the fifth or
// sixth input is false or the seventh true.
TEST(ExplorerWatch, TickChecksANewFolderOnceAndKeepsHousekeepingOffWithoutAPath) {
  struct Case {
    const char* what;
    ExplorerTickInput in;
    ExplorerTickPlan plan;
  };
  const Case cases[] = {
      {"shield off", {false, "E:\\", "", false}, {false, false, false}},
      {"no Explorer in front", {true, "", "", false}, {true, false, false}},
      {"removable root", {true, "E:\\", "", false}, {true, true, true}},
      {"same folder again", {true, "E:\\", "e:\\", false}, {true, true, false}},
      {"fixed folder", {true, "C:\\Data", "", true}, {true, false, true}},
      {"long last component", {true, "C:\\Documents and Settings", "", true}, {true, false, false}},
      {"not watched", {true, "D:\\Data", "", true, false}, {true, false, false}},
      {"too big", {true, "E:\\a.exe", "", false, true, false}, {true, true, false}},
      {"own file", {true, "C:\\K\\KARVO_AV.exe", "", true, true, true, true}, {true, false, false}},
  };
  for (const Case& c : cases) {
    const ExplorerTickPlan p = PlanExplorerTick(c.in);
    EXPECT_EQ(p.read, c.plan.read) << c.what;
    EXPECT_EQ(p.housekeeping, c.plan.housekeeping) << c.what;
    EXPECT_EQ(p.check_folder, c.plan.check_folder) << c.what;
  }
}

// The tick's steps over rarely changing things run on the first tick, on a
// change, and once the longest interval passed, also across the wrap of
// the millisecond count.
TEST(RefreshGate, RunsFirstOnAChangeAndAfterTheLongestInterval) {
  struct Step {
    bool changed;
    uint32_t now;
    bool due;
  };
  const struct {
    const char* what;
    uint32_t start;
  } starts[] = {{"from zero", 0}, {"across the wrap", 0xFFFFFF00u}};
  // Due is true on the first call, on a change, and once 500 ms have passed since the last run. At
  // 550 only 450 have passed since the run at 100; at 600 it is 500. Starting from 0xFFFFFF00, the
  // times pass the top of uint32_t and wrap, and the same answers hold.
  for (const auto& start : starts) {
    RefreshGate gate(500);
    const Step steps[] = {
        {false, 0, true},     // the first look
        {false, 50, false},   // nothing changed, interval not over
        {true, 100, true},    // a change
        {false, 550, false},  // counted from the change's run
        {false, 600, true},   // the interval over
        {false, 650, false},
    };
    for (const Step& step : steps)
      EXPECT_EQ(gate.Due(step.changed, start.start + step.now), step.due)
          << start.what << " at " << step.now;
  }
}

}  // namespace
}  // namespace karvo
