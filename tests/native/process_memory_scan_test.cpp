// The process memory scan over the main window's model: which processes it
// lists, ends and offers to follow with the system area scan, with the
// system's processes faked.
#include "scan/process_memory_scan.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/portable/scan_doubles.h"

namespace karvo {
namespace {

// Fake system behind the process scan. Each override either returns what the test put in the
// public fields below or records the call, so a test fills listing, running, infected and answer
// before Run and reads end_calls, messages, beeps and system_scans afterwards.
struct FakeProcesses : scan::ProcessScanPort {
  explicit FakeProcesses(test::ScanRig& scan_rig) : rig(scan_rig) {}

  // Hands back the listing exactly as written, so the scan sees duplicate paths and case variants
  // as the test set them.
  std::vector<scan::RunningProcessEntry> RunningList() override { return listing; }
  // A path exists unless the test named it in vanished_files.
  bool FileExists(const std::string& path) override { return !vanished_files.count(path); }
  std::string NameThreat(const std::string& path) override {
    auto it = infected.find(path);
    // An empty name means the file is clean; only paths in infected get a threat name.
    return it == infected.end() ? std::string() : it->second;
  }
  // Every attempt is counted, including failed ones. An attempt fails when the pid is not running
  // or is unkillable; a success removes the pid from running, so IsRunning then answers false.
  bool EndProcess(uint32_t pid) override {
    ++end_calls[pid];
    if (!running.count(pid) || unkillable.count(pid)) return false;
    running.erase(pid);
    return true;
  }
  bool IsRunning(uint32_t pid) override { return running.count(pid) != 0; }
  size_t AddProcessRecord(const std::string& threat, const std::string& file_name,
                          uint32_t pid) override {
    // The row goes into the real view model with "C:\\x\\" before the file name, so the name
    // column keeps only the bare file name.
    return AddProcessRow(rig.views, icons, threat, "C:\\x\\" + file_name, pid);
  }
  void SetProcessInformation(size_t row, std::string_view text) override {
    rig.store.SetNote(row, std::string(text));
  }
  void ShowProcessCounters() override {
    ++counter_shows;
    // Counts the call and still updates the model's counters, so the label checks in the tests see
    // real values.
    karvo::ShowProcessCounters(rig.model);
  }
  void DetectionBeep() override { ++beeps; }
  // Every question is kept in order, and the same canned answer is returned whatever it asks.
  std::string Ask(const std::string& text) override {
    messages.push_back(text);
    return answer;
  }
  void SystemAreaScan() override { ++system_scans; }

  test::ScanRig& rig;
  NoIcons icons;
  std::vector<scan::RunningProcessEntry> listing;
  std::set<uint32_t> running;
  std::set<uint32_t> unkillable;
  std::set<std::string> vanished_files;
  std::map<std::string, std::string> infected;
  std::map<uint32_t, int> end_calls;
  // In the cases table, "6" is the only answer that leads to the system area scan; "7", "4" and ""
  // do not.
  std::string answer = "6";
  std::vector<std::string> messages;
  int system_scans = 0;
  int beeps = 0;
  int counter_shows = 0;
};

// Model rows are numbered from 1, so the loop runs from 1 to size inclusive.
std::vector<std::string> Column(const ResultListModel& list, size_t cell) {
  std::vector<std::string> out;
  for (size_t row = 1; row <= list.size(); ++row) out.push_back(list.Cell(row, cell));
  return out;
}

TEST(ProcessMemoryScan, InfectedProcessesAreListedOnceEndedAndTheSystemScanOffered) {
  test::ScanRig rig;
  FakeProcesses system(rig);
  // WORM.EXE is worm.exe in another case. It gets no second row, yet its process 16 is still
  // ended, so only the clean pid 12 keeps running.
  system.listing = {{"C:\\x\\worm.exe", 8}, {"C:\\x\\clean.exe", 12}, {"C:\\x\\WORM.EXE", 16},
                    {"C:\\x\\other.exe", 20}};
  system.running = {8, 12, 16, 20};
  system.infected = {{"C:\\x\\worm.exe", "Sality"}, {"C:\\x\\WORM.EXE", "Sality"},
                     {"C:\\x\\other.exe", "Sality"}};
  scan::ProcessMemoryScan(rig.view, system).Run();

  EXPECT_EQ(Column(rig.model.LVProcDet, 1), (std::vector<std::string>{"worm.exe", "other.exe"}));
  EXPECT_EQ(Column(rig.model.LVProcDet, 3), (std::vector<std::string>{"Killed", "Killed"}));
  EXPECT_EQ(Column(rig.model.LVDetect, 1),
            (std::vector<std::string>{"C:\\x\\worm.exe", "C:\\x\\other.exe"}));
  EXPECT_EQ(Column(rig.model.LVDetect, 2),
            (std::vector<std::string>{"Process File", "Process File"}));
  EXPECT_EQ(system.beeps, 2);  // one a file
  EXPECT_EQ(system.running, (std::set<uint32_t>{12}));  // the clean program runs on
  EXPECT_EQ(system.end_calls.count(12), 0u);
  EXPECT_EQ(system.messages,
            (std::vector<std::string>{"System was infected by Sality Virus! KARVO will scan your "
                                      "system"}));
  EXPECT_EQ(system.system_scans, 1);
  // Two rows, one per distinct infected file, so both counters read 2 although three processes
  // were ended.
  EXPECT_EQ(rig.model.LblJmlVirusProc.text, "2");
  EXPECT_EQ(rig.model.LblJmlVirusList.text, "2");
}

TEST(ProcessMemoryScan, SaysItExaminesProcessMemoryWhileItJudgesTheFiles) {
  test::ScanRig rig;
  struct Watching final : FakeProcesses {
    using FakeProcesses::FakeProcesses;
    std::string NameThreat(const std::string& path) override {
      kinds.push_back(rig.flags.scan_kind);
      return FakeProcesses::NameThreat(path);
    }
    std::vector<std::string> kinds;
  } system(rig);
  system.listing = {{"C:\\x\\a.exe", 8}, {"C:\\x\\b.exe", 12}};
  system.running = {8, 12};
  // The flags start at the registry-fix kind. Each lookup still sees the process-memory kind, so
  // Run must switch the kind before it judges any file.
  rig.flags.scan_kind = scan::kScanKindFixRegistry;
  scan::ProcessMemoryScan(rig.view, system, &rig.flags).Run();
  EXPECT_EQ(system.kinds,
            (std::vector<std::string>{scan::kScanKindProcessMemory, scan::kScanKindProcessMemory}));
}

TEST(ProcessMemoryScan, AnswersAndOutcomesOfEachProcess) {
  struct Case {
    const char* what;
    std::set<uint32_t> unkillable;
    std::set<uint32_t> running;  // at the time of ending (8 is infected)
    std::set<std::string> vanished;
    std::string answer;
    std::string information;  // LVProcDet row 1, "-" for no row
    int system_scans;
    bool message;
    bool not_all_ended;
    int counter_shows;
  };
  // counter_shows is 2 when a box was shown and answered, and 1 when no box could be shown or no
  // question was asked.
  const Case cases[] = {
      {"ok", {}, {8}, {}, "6", "Killed", 1, true, false, 2},
      {"cancel skips the system scan", {}, {8}, {}, "7", "Killed", 0, true, false, 2},
      {"closed box", {}, {8}, {}, "4", "Killed", 0, true, false, 2},
      {"no box could be shown", {}, {8}, {}, "", "Killed", 0, true, false, 1},
      {"exited before its end", {}, {}, {}, "7", "Exited", 0, true, false, 2},
      {"cannot be ended", {8}, {8}, {}, "7", "Cannot Killed", 0, true, true, 2},
      {"file gone since the listing", {}, {8}, {"C:\\x\\worm.exe"}, "6", "-", 0, false, false, 1},
  };
  for (const Case& c : cases) {
    test::ScanRig rig;
    FakeProcesses system(rig);
    system.listing = {{"C:\\x\\worm.exe", 8}};
    system.infected = {{"C:\\x\\worm.exe", "Virut"}};
    // An empty set means pid 8 already exited. EndProcess fails and IsRunning is false, so the row
    // reads "Exited", not "Cannot Killed".
    system.running = c.running;
    system.unkillable = c.unkillable;
    system.vanished_files = c.vanished;
    system.answer = c.answer;
    scan::ProcessMemoryScan(rig.view, system).Run();
    // An empty list means no row was added, recorded as "-".
    EXPECT_EQ(rig.model.LVProcDet.empty() ? "-" : rig.model.LVProcDet.Cell(1, 3), c.information)
        << c.what;
    EXPECT_EQ(system.system_scans, c.system_scans) << c.what;
    ASSERT_EQ(system.messages.size(), c.message ? 1u : 0u) << c.what;
    if (c.message) {
      // rfind with position 0 is a prefix test. Only the unkillable case makes the message begin
      // with kNotAllEndedMessage.
      EXPECT_EQ(system.messages[0].rfind(scan::kNotAllEndedMessage, 0) == 0, c.not_all_ended)
          << c.what;
    }
    EXPECT_EQ(system.counter_shows, c.counter_shows) << c.what;
    // However stubborn a process is, the ending is bounded.
    EXPECT_LE(system.end_calls[8], scan::kMaxEndRounds) << c.what;
  }
}

}  // namespace
}  // namespace karvo
