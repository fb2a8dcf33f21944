// The detection routines that act, against real files, processes and the
// test session's registry, with recording fakes of their ports: the
// checksum test that ends a file's processes, the byte-pattern and
// checksum-list checks, the suspect reports and the start-up entry watch.
//
// Files are the harmless test files of tools/test_files.h and small ones
// written here; running "threats" are copies of process_probe.exe. Every
// process, file and registry name carries this test's PID.
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/path_text.h"
#include "detect/byte_patterns.h"
#include "detect/crc_list.h"
#include "detect/name_rules.h"
#include "remedy/activity_log.h"
#include "remedy/file_utils.h"
#include "remedy/process_control.h"
#include "remedy/quarantine_store.h"
#include "scan/checksum_kill.h"
#include "scan/file_checks.h"
#include "scan/program_heuristic_actions.h"
#include "scan/startup_entry_watch.h"
#include "scan/suspect_reports.h"
#include "tests/win32/probe_util.h"
#include "tests/win32/win_test_util.h"
#include "tools/test_files.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

using scan::CheckContext;

// Gives this process's id as decimal text. Names built from it differ between test processes that
// run at the same time, so their files, probes and registry values never meet.
std::string Pid() { return std::to_string(GetCurrentProcessId()); }

// ------------------------------------------------------------ fakes

struct ListedRow {
  // Pairs each row a check added with the status text passed beside it, because SuspectListed
  // decides duplicates from both together.
  FileThreatRow row;
  std::string scan_status;
};

// Records every call a check makes on its file report instead of drawing anything, so a test can
// count rows, shown paths, beeps and yields after a single call.
class RecordingFileReport final : public scan::FileThreatReport {
 public:
  void ShowCurrentFile(const std::string& path) override { shown.push_back(path); }
  void AddFileThreat(const FileThreatRow& row, const std::string& scan_status) override {
    rows.push_back({row, scan_status});
  }
  // Answers the duplicate question from the rows recorded so far, through BlocksSuspectReport. A
  // report therefore sees its own earlier rows, including rows added while it was yielding (see
  // the nested-report test).
  bool SuspectListed(SuspectReportKind kind, const std::string& path) override {
    return std::any_of(rows.begin(), rows.end(), [&](const ListedRow& r) {
      return BlocksSuspectReport(kind, path, r.row.file_name, r.scan_status);
    });
  }
  void DetectionBeep() override { ++beeps; }
  // Counted so tests can pin how often a check yields: each pattern check yields exactly once, hit
  // or not.
  void YieldOnce() override { ++yields; }

  std::vector<ListedRow> rows;
  std::vector<std::string> shown;
  int beeps = 0;
  int yields = 0;
};

// Each recorded row keeps the information text set later by row number; it starts empty, and the
// tests read it as "", "Deleted" or "Cannot Deleted".
struct RegistryRow {
  scan::RegistryRecord record;
  std::string information;
};
struct ThreatRow {
  scan::ThreatRecord record;
  std::string information;
};

// Records registry and threat rows plus an ordered trail of row and beep events; the trail lets a
// test check that a finding's beep comes after both of its rows.
class RecordingRegistryReport final : public scan::RegistryReport {
 public:
  // Refuses a second row for a location already listed, comparing with EqualsUpper so case does
  // not matter, and returns 0 for it. Otherwise it returns the new 1-based row number: the first
  // record returns 1, which SetRegistryInformation maps to registry.at(0).
  size_t AddRegistryRecord(const scan::RegistryRecord& record) override {
    for (const RegistryRow& r : registry) {
      if (EqualsUpper(r.record.location, record.location)) return 0;
    }
    registry.push_back({record, ""});
    events.push_back("registry row " + record.value_name);
    return registry.size();
  }
  // Threat rows get no duplicate test; the returned number is 1-based like the registry rows.
  size_t AddThreatRecord(const scan::ThreatRecord& record) override {
    threats.push_back({record, ""});
    events.push_back("threat row " + record.image_path);
    return threats.size();
  }
  // Row numbers are 1-based; .at throws for an unknown row, and for 0 since 0 - 1 wraps to the
  // largest size_t.
  void SetRegistryInformation(size_t row, std::string_view text) override {
    registry.at(row - 1).information = text;
  }
  void SetThreatInformation(size_t row, std::string_view text) override {
    threats.at(row - 1).information = text;
  }
  void CountThreatCleaned() override { ++cleaned; }
  void CountThreatDeleted() override { ++deleted; }
  void ShowRegistryCount() override {}
  void DetectionBeep() override { events.push_back("beep"); }
  void YieldOnce() override { ++yields; }

  // The rows of values whose name holds `mark`.
  std::vector<RegistryRow> RowsOf(const std::string& mark) const {
    std::vector<RegistryRow> out;
    for (const RegistryRow& r : registry) {
      if (r.record.value_name.find(mark) != std::string::npos) out.push_back(r);
    }
    return out;
  }
  const ThreatRow* ThreatOf(const std::string& image_path) const {
    for (const ThreatRow& t : threats) {
      if (t.record.image_path == image_path) return &t;
    }
    return nullptr;
  }
  // Beeps are counted from the event trail rather than a counter, so their position among the rows
  // stays checkable too.
  size_t Beeps() const { return std::count(events.begin(), events.end(), std::string("beep")); }

  std::vector<RegistryRow> registry;
  std::vector<ThreatRow> threats;
  std::vector<std::string> events;
  int cleaned = 0;
  int deleted = 0;
  int yields = 0;
};

// Keeps each warning text and each start-up entry handed to the shield, in call order, for the
// tests to filter by value name.
class RecordingShield final : public scan::ShieldWarnings {
 public:
  void ShowFileWarning(const SuspectWarningTexts& texts) override { files.push_back(texts); }
  void ShowRegistryWarning(const scan::RegistryWarningTexts& texts) override {
    registry.push_back(texts);
  }
  void CheckStartupEntry(const std::string& data) override { entries.push_back(data); }

  std::vector<SuspectWarningTexts> files;
  std::vector<scan::RegistryWarningTexts> registry;
  std::vector<std::string> entries;
};

// ------------------------------------------------------------ helpers

bool CopyTo(const std::string& from, const std::string& to) {
  // FALSE lets the copy overwrite an existing target.
  return CopyFileW(win::Wide(from).c_str(), win::Wide(to).c_str(), FALSE) != 0;
}

// Bytes with no delimiter of the embedded-pattern test: the label of such
// a file is its checksum.
std::string NoDelimiters(size_t n, unsigned char salt) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(1 + (i * 7 + salt) % 31);
  return s;
}

// Computes the list key with the same function the checksum-list check uses, so the list file
// written below names these exact contents.
std::string CrcKeyOf(const std::string& content) {
  return CrcListKeyOfBytes(
      std::span(reinterpret_cast<const uint8_t*>(content.data()), content.size()));
}

// Three scratch folders: folder_ holds the test files, other_ holds namesakes that run under the
// same titles elsewhere, and program_ stands in as the program's own folder, whose files the
// checks never list.
class RoutinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeScratchFolder("D:", "routines");
    other_ = MakeScratchFolder("D:", "routines other");
    program_ = MakeScratchFolder("D:", "routines program");
    ASSERT_FALSE(folder_.empty() || other_.empty() || program_.empty());
    std::string error;
    ASSERT_TRUE(testfiles::WriteTestFiles(folder_, files_, error)) << error;
    // The checksum list is read from this folder (CrcListPath(program_)), and README.RTF here
    // counts as the program's own file.
    context_.program_folder = program_;
    context_.work_folder = folder_;
  }

  std::string In(const std::string& name) const { return folder_ + "\\" + name; }
  // Looks up a written test file by name. A missing name fails the test yet still returns the
  // first entry, so the caller always gets a reference back.
  const testfiles::TestFile& Listed(const std::string& name) const {
    for (const testfiles::TestFile& f : files_) {
      if (f.name == name) return f;
    }
    ADD_FAILURE() << "no test file " << name;
    return files_.front();
  }

  std::string folder_, other_, program_;
  std::vector<testfiles::TestFile> files_;
  CheckContext context_;
  RecordingFileReport report_;
  ProbeSet probes_;
};

// ------------------------------------------------------------ checksum

TEST_F(RoutinesTest, ChecksumAndKillEndsTheNamedFilesProcessesOnly) {
  // A copy of the signed file and a clean copy, named so that probes with the same titles can run
  // in other_.
  const std::string named = In("sig-" + Pid() + ".exe");
  const std::string clean = In("clean-" + Pid() + ".exe");
  ASSERT_TRUE(CopyTo(In("sampled_checksum.exe"), named));
  ASSERT_TRUE(CopyTo(In("clean_program.exe"), clean));
  // Hidden and read-only are set here so the test can show that a hit clears both attributes
  // (checked below).
  SetFileAttributesW(win::Wide(named).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
  // Programs running under the same titles elsewhere.
  ProbeSet::Probe* named_run = probes_.Start(other_ + "\\sig-" + Pid() + ".exe");
  ProbeSet::Probe* clean_run = probes_.Start(other_ + "\\clean-" + Pid() + ".exe");
  ASSERT_NE(named_run, nullptr);
  ASSERT_NE(clean_run, nullptr);

  // A clean file must cause no yield and return ""; a hit yields once and returns the threat name
  // of the test file.
  int yields = 0;
  const auto yield = [&] { ++yields; };
  EXPECT_EQ(scan::DetectByChecksumAndKill(clean, yield), "");
  EXPECT_EQ(yields, 0);
  EXPECT_TRUE(MakesProgress(*clean_run));

  EXPECT_EQ(scan::DetectByChecksumAndKill(named, yield),
            Listed("sampled_checksum.exe").threat);
  EXPECT_EQ(yields, 1);
  EXPECT_EQ(Attributes(named) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), 0u);
  EXPECT_TRUE(HasEnded(*named_run));
  EXPECT_TRUE(MakesProgress(*clean_run));
}

// ------------------------------------------------------------ byte patterns

TEST_F(RoutinesTest, PatternCheckListsForeignHitsWithTheirThreatText) {
  // A pattern file copied into the program folder under an own-file name, to show that a matching
  // own file still gets no row.
  ASSERT_TRUE(CopyTo(In("pattern1_pure.exe"), program_ + "\\README.RTF"));
  struct Case {
    std::string folder, name;
    const char* threat;  // nullptr: no row
  };
  const Case cases[] = {
      {folder_ + "\\", "pattern1_pure.exe", "Detected"},  // 17920 bytes, the pure file
      {folder_ + "\\", "pattern1_in_host.exe", "Infected File by w32.service.exe"},
      {folder_ + "\\", "clean_program.exe", nullptr},
      {program_ + "\\", "README.RTF", nullptr},  // an own file is never listed
  };
  // A fresh report for each case keeps its counts to that one call.
  for (const Case& c : cases) {
    RecordingFileReport report;
    scan::CEK_DENGAN_STRING(c.folder, c.name, context_, report);
    const std::string path = c.folder + c.name;
    // Every call shows its path and yields once, whether it finds anything or not.
    EXPECT_EQ(report.shown, std::vector<std::string>{path}) << path;
    EXPECT_EQ(report.yields, 1) << path;
    if (!c.threat) {
      EXPECT_TRUE(report.rows.empty()) << path;
      EXPECT_EQ(report.beeps, 0) << path;
      continue;
    }
    ASSERT_EQ(report.rows.size(), 1u) << path;
    const FileThreatRow& row = report.rows[0].row;
    EXPECT_EQ(row.path, path);
    // The file name column holds the full path as well, not just the name.
    EXPECT_EQ(row.file_name, path);
    EXPECT_EQ(row.scanning_type, "Variant");
    EXPECT_EQ(row.threat_type, c.threat);
    EXPECT_FALSE(row.green);
    EXPECT_EQ(report.rows[0].scan_status, "");
    EXPECT_EQ(report.beeps, 1);
  }
  std::string pure;
  ASSERT_TRUE(ReadBytes(In("pattern1_pure.exe"), pure));
  EXPECT_EQ(pure.size(), 17920u);
}

TEST_F(RoutinesTest, PatternCheckEndsTheProcessOfThatVeryFile) {
  const std::string name = "infected-" + Pid() + ".exe";
  const std::string pattern = HexToBytes("CA68A137541AED769C3F");
  ProbeSet::Probe* infected = probes_.Start(folder_ + "\\" + name, "", pattern);
  // The namesake has the same file name but runs from other_ without the pattern; only the process
  // of the checked file itself may end.
  ProbeSet::Probe* namesake = probes_.Start(other_ + "\\" + name);
  ASSERT_NE(infected, nullptr);
  ASSERT_NE(namesake, nullptr);
  // The process table holds the path as the system reports it.
  const std::string reported = ProcessPathById(infected->pid);
  // The check takes folder and name separately, so the path the system reports for the process is
  // split back into those two parts.
  scan::CEK_DENGAN_STRING(FolderPart(reported), FileNamePart(reported), context_, report_);
  ASSERT_EQ(report_.rows.size(), 1u);
  EXPECT_EQ(report_.rows[0].row.threat_type, "Infected File by w32.service.exe");
  EXPECT_TRUE(HasEnded(*infected));
  EXPECT_TRUE(MakesProgress(*namesake));
}

// ------------------------------------------------------------ checksum list

TEST_F(RoutinesTest, ChecksumListHitsAreShownByTheirLabel) {
  // A label that is the file's checksum (a random name), and one that is an
  // embedded name with a dot.
  const std::string random_content = NoDelimiters(3000, 3);
  // ";w32.Named;" is 11 bytes, so both files are exactly 3000 bytes. 3000 / 1024 ≈ 2.93, which
  // matches the "2.93 Kb" each hit row must show.
  const std::string named_content = ";w32.Named;" + NoDelimiters(3000 - 11, 5);
  const std::string random_key = CrcKeyOf(random_content);
  // The random-label case only applies if the content's checksum reads as a random name; otherwise
  // its row would not be "Suspected File".
  ASSERT_TRUE(IsRandomName(random_key)) << random_key;
  ASSERT_TRUE(WriteBytes(In("crc_random.bin"), random_content));
  ASSERT_TRUE(WriteBytes(In("crc_named.bin"), named_content));
  // An empty file: even with a "0" entry in the list, the case below expects no row for it.
  ASSERT_TRUE(WriteBytes(In("crc_empty.bin"), ""));
  // Own file with content the list names: it must still get no row.
  ASSERT_TRUE(WriteBytes(program_ + "\\README.RTF", random_content));
  // Fields of the list; "0" would name every empty or unreadable file.
  ASSERT_TRUE(WriteBytes(scan::CrcListPath(program_),
                         random_key + ":KARVO.Test.Random\r\n" + CrcKeyOf(named_content) +
                             ":KARVO.Test.Named\r\n0:KARVO.Test.Empty\r\nSelesai:Selesai\r\n"));
  int keys_checked = 0;
  // Counts the label's start-up key checks; each hit must make exactly 7 of them before its row is
  // added.
  context_.label.startup_check = [&](const StartupKeyRef&) { ++keys_checked; };

  struct Case {
    std::string folder, name;
    const char* threat;  // nullptr: no row
    bool green;
  };
  // The named file's threat text comes from the list's name, not from the name embedded in its
  // bytes. Only the random-label row is green.
  const Case cases[] = {
      {folder_ + "\\", "crc_random.bin", "Suspected File", true},
      {folder_ + "\\", "crc_named.bin", "Detected Virus KARVO.Test.Named", false},
      {folder_ + "\\", "crc_empty.bin", nullptr, false},
      {folder_ + "\\", "clean_text.txt", nullptr, false},
      {program_ + "\\", "README.RTF", nullptr, false},
  };
  for (const Case& c : cases) {
    RecordingFileReport report;
    // Reset so the count of 7 is per file.
    keys_checked = 0;
    scan::CEK_DENGAN_CRC(c.folder, c.name, context_, report);
    const std::string path = c.folder + c.name;
    if (!c.threat) {
      EXPECT_TRUE(report.rows.empty()) << path;
      EXPECT_EQ(report.beeps, 0) << path;
      continue;
    }
    ASSERT_EQ(report.rows.size(), 1u) << path;
    const FileThreatRow& row = report.rows[0].row;
    EXPECT_EQ(row.path, path);
    EXPECT_EQ(row.scanning_type, "Variant");
    EXPECT_EQ(row.threat_type, c.threat);
    EXPECT_EQ(row.green, c.green) << path;
    EXPECT_EQ(row.size_text, "2.93 Kb") << path;
    EXPECT_EQ(report.beeps, 1);
    EXPECT_EQ(keys_checked, 7) << "the label checks the start-up keys first";
  }
}

// ------------------------------------------------------------ suspect reports

TEST_F(RoutinesTest, SuspectReportsKeepTheirOwnDuplicates) {
  // A 1000-byte suspect; its namesake runs from other_ and must be ended by the reports.
  const std::string path = In("suspect-" + Pid() + ".exe");
  ASSERT_TRUE(WriteBytes(path, NoDelimiters(1000, 1)));
  ProbeSet::Probe* namesake = probes_.Start(other_ + "\\suspect-" + Pid() + ".exe");
  ASSERT_NE(namesake, nullptr);

  using Report = void (*)(const std::string&, std::string&, const CheckContext&,
                          scan::FileThreatReport&);
  struct Step {
    Report report;
    const char* what;
    size_t rows_after;
  };
  // Row counts trace 1, 1, 2, 2, 3. The second on-demand report finds its own row, and the second
  // real-time one finds the "RTP Warning" row. The last report skips the duplicate test and adds a
  // third row anyway.
  const Step steps[] = {
      {scan::ReportSuspect, "first on-demand report", 1},
      {scan::ReportSuspect, "the path is listed", 1},
      {scan::ReportSuspectRtp, "first real-time report", 2},
      {scan::ReportSuspectRtp, "listed with RTP Warning", 2},
      {scan::ReportSuspectRtpAlways, "no duplicate test", 3},
  };
  for (const Step& s : steps) {
    // A new text for every step, because a report consumes the text it is given (see the label
    // case below).
    std::string text = ";w32.Sus;rest";
    s.report(path, text, context_, report_);
    EXPECT_EQ(report_.rows.size(), s.rows_after) << s.what;
    // Beeps always equal rows, so a skipped duplicate also stays silent.
    EXPECT_EQ(report_.beeps, static_cast<int>(s.rows_after)) << s.what;
  }
  EXPECT_TRUE(HasEnded(*namesake)) << "a report ends the processes of the file's title";
  // The on-demand row carries no status; both real-time rows carry "RTP Warning".
  const std::vector<std::string> statuses = {"", "RTP Warning", "RTP Warning"};
  for (size_t i = 0; i < report_.rows.size(); ++i) {
    const FileThreatRow& row = report_.rows[i].row;
    EXPECT_EQ(report_.rows[i].scan_status, statuses[i]);
    EXPECT_EQ(row.scanning_type, "exploit File");
    EXPECT_EQ(row.threat_type, "w32.Sus");
    EXPECT_FALSE(row.green);
  }
}

// The label's start-up check yields; a timer may report the same file then.
TEST_F(RoutinesTest, AReportMadeWhileTheLabelYieldsIsNotMadeTwice) {
  // The inner report, made from the first start-up check, lists the file first. The outer report,
  // resuming after its label, then finds the path listed and adds nothing, so only w32.Inner shows
  // and one beep sounds.
  const std::string path = In("nested.exe");
  ASSERT_TRUE(WriteBytes(path, NoDelimiters(1000, 4)));
  int nested = 0;
  context_.label.startup_check = [&](const StartupKeyRef&) {
    // Only the first start-up check nests a report; later checks, including those the inner report
    // makes, return at once.
    if (nested++ > 0) return;
    std::string text = ";w32.Inner;";
    scan::ReportSuspect(path, text, context_, report_);
  };
  std::string text = ";w32.Outer;";
  scan::ReportSuspect(path, text, context_, report_);
  ASSERT_EQ(report_.rows.size(), 1u);
  EXPECT_EQ(report_.rows[0].row.threat_type, "w32.Inner");
  EXPECT_EQ(report_.beeps, 1);
}

TEST_F(RoutinesTest, SuspectReportFirstByteRuleLabelAndExclusion) {
  const std::string path = In("label.exe");
  ASSERT_TRUE(WriteBytes(path, NoDelimiters(1000, 2)));
  // Precondition for the last case: without a random-name checksum it would not get the green
  // "Suspected file" label.
  ASSERT_TRUE(IsRandomName(CrcKeyOf(NoDelimiters(1000, 2))));
  const std::string own = program_ + "\\README.RTF";
  ASSERT_TRUE(WriteBytes(own, NoDelimiters(1000, 2)));
  struct Case {
    std::string path;
    std::string text;
    const char* threat;  // nullptr: no row
    bool green;
  };
  // A first byte of 0 or of 63 gives no row, and neither does the own file. The two-argument
  // string keeps the leading NUL that a plain char* constructor would stop at.
  const Case cases[] = {
      {path, std::string("\0w32.Sus", 8), nullptr, false},  // a first byte of 0
      {path, std::string("?;w32.Sus;", 10), nullptr, false},  // 63
      {own, ";w32.Sus;", nullptr, false},
      // No name in the text: the label is the file's checksum, a random name.
      {path, "plain", "Suspected file", true},
  };
  for (const Case& c : cases) {
    RecordingFileReport report;
    std::string text = c.text;
    scan::ReportSuspectRtpAlways(c.path, text, context_, report);
    if (!c.threat) {
      EXPECT_TRUE(report.rows.empty()) << c.text;
      EXPECT_EQ(report.beeps, 0) << c.text;
      continue;
    }
    ASSERT_EQ(report.rows.size(), 1u);
    EXPECT_EQ(report.rows[0].row.threat_type, c.threat);
    EXPECT_EQ(report.rows[0].row.green, c.green);
    EXPECT_EQ(text, "") << "the label uses the text up";
  }
}

// After each heuristic file check the program folder's "SYSTEM" file, when
// there is one, goes to the quarantine through the program's step; a
// folder of that name stays, and with none nothing is asked.
TEST_F(RoutinesTest, TheProgramFoldersSystemFileGoesToTheQuarantine) {
  scan::ShieldWarnings no_shield;
  std::vector<std::string> asked;
  // Built with a context getter, the report, a default shield, empty and null extras and the
  // quarantine step. The step runs the real QuarantineFile and reports success only if the file
  // was both stored and removed.
  scan::ProgramHeuristicActions actions(
      [this] { return context_; }, report_, no_shield, {}, nullptr,
      [&](const std::string& path, const std::string& threat) {
        asked.push_back(path);
        EXPECT_EQ(threat, scan::kProgramFolderSystemFileThreat);
        QuarantineSteps steps;
        steps.end_namesakes = false;
        const QuarantineOutcome outcome = QuarantineFile(program_, path, threat, steps);
        return outcome.stored && outcome.removed;
      });
  const std::string system = program_ + "\\SYSTEM";
  actions.TakeProgramFolderSystemFile();
  // Called first with no SYSTEM file at all, so the step must not be asked.
  EXPECT_TRUE(asked.empty()) << "no file, nothing to take";

  ASSERT_TRUE(WriteBytes(system, "dropped beside the program"));
  actions.TakeProgramFolderSystemFile();
  EXPECT_EQ(asked, std::vector<std::string>{system});
  // INVALID_FILE_ATTRIBUTES means nothing remains at the old path.
  EXPECT_EQ(Attributes(system), INVALID_FILE_ATTRIBUTES);
  const std::vector<std::string> stored = QuarantineFileNames(program_);
  ASSERT_EQ(stored.size(), 1u);
  // Restoring and comparing the bytes proves the quarantine kept the content whole.
  const RestoreOutcome restored = RestoreQuarantined(program_, stored.front());
  ASSERT_TRUE(restored.restored);
  std::string back;
  ASSERT_TRUE(ReadBytes(restored.target, back));
  EXPECT_EQ(back, "dropped beside the program");

  asked.clear();
  // A folder with the same name must not be handed to the step.
  ASSERT_TRUE(CreateDirectoryW(win::Wide(system).c_str(), nullptr));
  actions.TakeProgramFolderSystemFile();
  EXPECT_TRUE(asked.empty()) << "a folder named SYSTEM was taken";
}

TEST_F(RoutinesTest, WarningReportHandsTheShieldItsTextsAfterOneYield) {
  const std::string path = In("warned.exe");
  ASSERT_TRUE(WriteBytes(path, "MZ anything"));
  RecordingShield shield;
  std::vector<std::string> order;
  std::string chunk = ":w32.Warned:tail";
  context_.label.level = ProtectionLevel::kBasic;
  scan::ReportSuspectWarning(
      path, chunk, context_, [&] { order.push_back("yield " + std::to_string(shield.files.size())); },
      shield);
  ASSERT_EQ(shield.files.size(), 1u);
  EXPECT_EQ(order, std::vector<std::string>{"yield 0"});
  EXPECT_EQ(shield.files[0].headline, "Virus found!");
  EXPECT_EQ(shield.files[0].detail, "w32.Warned");
  // The detail is the name between the ':' marks, while the threat keeps the whole chunk; the
  // chunk is empty afterwards.
  EXPECT_EQ(shield.files[0].threat, ":w32.Warned:tail");
  EXPECT_EQ(shield.files[0].location, path);
  EXPECT_EQ(chunk, "");
}

// ------------------------------------------------------------ start-up entries

constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Stores UTF-16 data, creating the key if needed. The size counts the terminating wchar_t, so "ab"
// is written as 3 * 2 = 6 bytes. The type may be REG_SZ or REG_EXPAND_SZ.
bool SetValue(const std::string& key, const std::string& name, DWORD type,
              const std::string& data) {
  HKEY k = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, win::Wide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                      nullptr, &k, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const std::wstring wide = win::Wide(data);
  const LONG status =
      RegSetValueExW(k, win::Wide(name).c_str(), 0, type, reinterpret_cast<const BYTE*>(wide.c_str()),
                     static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(k);
  return status == ERROR_SUCCESS;
}

bool SetDword(const std::string& key, const std::string& name, DWORD value) {
  HKEY k = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, win::Wide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                      nullptr, &k, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const LONG status = RegSetValueExW(k, win::Wide(name).c_str(), 0, REG_DWORD,
                                     reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(k);
  return status == ERROR_SUCCESS;
}

// False both when the key cannot be opened and when the value is absent.
bool HasValue(const std::string& key, const std::string& name) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, win::Wide(key).c_str(), 0, KEY_QUERY_VALUE, &k) !=
      ERROR_SUCCESS) {
    return false;
  }
  const bool found =
      RegQueryValueExW(k, win::Wide(name).c_str(), nullptr, nullptr, nullptr, nullptr) ==
      ERROR_SUCCESS;
  RegCloseKey(k);
  return found;
}

// Does nothing when the key does not open, so cleanup of a value never written is harmless.
void DeleteValue(const std::string& key, const std::string& name) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, win::Wide(key).c_str(), 0, KEY_SET_VALUE, &k) ==
      ERROR_SUCCESS) {
    RegDeleteValueW(k, win::Wide(name).c_str());
    RegCloseKey(k);
  }
}

// Run values get the mark_ prefix and are deleted one by one in TearDown. own_key_ is a private
// subtree, removed whole with SHDeleteKeyW.
class StartupWatchTest : public RoutinesTest {
 protected:
  void SetUp() override {
    RoutinesTest::SetUp();
    mark_ = "KarvoTest" + Pid();
    own_key_ = "Software\\KARVO-tests\\watch-" + Pid();
  }
  void TearDown() override {
    for (const std::string& name : run_values_) DeleteValue(kRunKey, name);
    SHDeleteKeyW(HKEY_CURRENT_USER, win::Wide(own_key_).c_str());
  }

  // The name is recorded for cleanup even if writing failed, since the failure is only an EXPECT.
  std::string RunValue(const std::string& stem, DWORD type, const std::string& data) {
    const std::string name = mark_ + stem;
    EXPECT_TRUE(SetValue(kRunKey, name, type, data)) << name;
    run_values_.push_back(name);
    return name;
  }

  // Program folder, then warmess and autoqua as "0"/"1". In these tests warmess "1" turns findings
  // into shield warnings, and autoqua "1" deletes listed values.
  scan::StartupWatchSettings Settings(const std::string& warmess, const std::string& autoqua) {
    return {program_, warmess, autoqua, false};
  }

  std::string mark_, own_key_;
  std::vector<std::string> run_values_;
  RecordingRegistryReport registry_;
  RecordingShield shield_;
};

TEST_F(StartupWatchTest, RunValueWithoutItsProgramIsListedOnceWithItsTag) {
  const std::string missing = "C:\\missing-" + Pid() + "\\ghost.exe";
  // The data holds quotes and an argument; the threat row keeps the whole string, not just the
  // path.
  const std::string ghost = RunValue("Ghost", REG_SZ, "\"" + missing + "\" /start");
  // Found as Windows finds them: by the search path, and expanded.
  RunValue("Rundll", REG_SZ, "RUNDLL32.EXE shell32.dll,Control_RunDLL");
  RunValue("Expand", REG_EXPAND_SZ, "%SystemRoot%\\system32\\rundll32.exe");
  scan::StartupEntryWatch watch([&] { return Settings("0", "0"); }, registry_, shield_);

  watch.CheckKey({kRootCurrentUser, kRunKey});
  // RowsOf(mark_) ignores rows for Run values the test did not write.
  const std::vector<RegistryRow> rows = registry_.RowsOf(mark_);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].record.value_name, ghost);
  EXPECT_EQ(rows[0].record.location,
            "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\" + ghost);
  EXPECT_EQ(rows[0].record.type, "Reg Autorun Value");
  // The tag joins an action, the root as a number, the key path and the value name with '|'.
  EXPECT_EQ(rows[0].record.tag,
            "Delete|-2147483647|Software\\Microsoft\\Windows\\CurrentVersion\\Run|" + ghost);
  EXPECT_EQ(rows[0].information, "");
  const ThreatRow* threat = registry_.ThreatOf("\"" + missing + "\" /start");
  ASSERT_NE(threat, nullptr);
  EXPECT_EQ(threat->record.threat_name, "Reg Autorun");
  EXPECT_EQ(threat->record.type, "Executable File");
  EXPECT_EQ(threat->information, "");
  EXPECT_TRUE(HasValue(kRunKey, ghost)) << "autoqua 0 deletes nothing";
  // One beep per new finding, after its rows.
  const auto ghost_row = std::find(registry_.events.begin(), registry_.events.end(),
                                   "registry row " + ghost);
  ASSERT_NE(ghost_row, registry_.events.end());
  ASSERT_GE(registry_.events.end() - ghost_row, 3);
  EXPECT_EQ(*(ghost_row + 1), "threat row \"" + missing + "\" /start");
  EXPECT_EQ(*(ghost_row + 2), "beep");
  // One beep per registry row across the whole pass, not only this test's values.
  EXPECT_EQ(registry_.Beeps(), registry_.registry.size());
  EXPECT_GT(registry_.yields, 0);

  // The value stays: the second run adds no row and sounds no beep.
  const size_t events = registry_.events.size();
  // The value is still there, so the watch must treat it as known: no rows, beeps or other events.
  watch.CheckKey({kRootCurrentUser, kRunKey});
  EXPECT_EQ(registry_.events.size(), events);
}

TEST_F(StartupWatchTest, WarningsShowOnceWhileTheValueStays) {
  const std::string ghost = RunValue("Ghost", REG_SZ, "C:\\missing-" + Pid() + "\\ghost.exe");
  // Two passes over an unchanged value must give one warning, and no row.
  scan::StartupEntryWatch watch([&] { return Settings("1", "0"); }, registry_, shield_);
  watch.CheckKey({kRootCurrentUser, kRunKey});
  watch.CheckKey({kRootCurrentUser, kRunKey});
  std::vector<scan::RegistryWarningTexts> mine;
  for (const scan::RegistryWarningTexts& w : shield_.registry) {
    if (w.value_name == ghost) mine.push_back(w);
  }
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0].root, kRootCurrentUser);
  EXPECT_EQ(mine[0].heading, "Registry Virus found!");
  EXPECT_EQ(mine[0].key_path, kRunKey);
  EXPECT_TRUE(registry_.RowsOf(mark_).empty()) << "a warning lists nothing";
  EXPECT_TRUE(HasValue(kRunKey, ghost));

  // Gone and back: a new finding.
  DeleteValue(kRunKey, ghost);
  watch.CheckKey({kRootCurrentUser, kRunKey});
  RunValue("Ghost", REG_SZ, "C:\\missing-" + Pid() + "\\ghost.exe");
  watch.CheckKey({kRootCurrentUser, kRunKey});
  EXPECT_EQ(std::count_if(shield_.registry.begin(), shield_.registry.end(),
                          [&](const scan::RegistryWarningTexts& w) { return w.value_name == ghost; }),
            2);
}

TEST_F(StartupWatchTest, AutoquaDeletesLoggedValuesAndKeepsWhatTheyName) {
  const std::string missing = "C:\\missing-" + Pid() + "\\ghost.exe";
  ASSERT_TRUE(SetValue(own_key_, "Ghost", REG_SZ, missing + " -x"));
  ASSERT_TRUE(SetValue(own_key_, "Folder", REG_SZ, other_));  // an existing folder
  ASSERT_TRUE(SetValue(own_key_ + "\\Deeper\\Deepest", "Deep", REG_EXPAND_SZ, "%TEMP%\\gone.exe"));
  // Never judged, or not read: an option, a number, data longer than read.
  ASSERT_TRUE(SetValue(own_key_, "tsmg", REG_SZ, missing));
  ASSERT_TRUE(SetDword(own_key_, "Number", 1));
  ASSERT_TRUE(SetValue(own_key_, "Huge", REG_SZ, std::string(2100, 'x')));
  scan::StartupEntryWatch watch([&] { return Settings("0", "1"); }, registry_, shield_);

  // A single check of the key also reaches values two subkeys deep.
  watch.CheckKey({kRootCurrentUser, own_key_});

  std::map<std::string, RegistryRow> rows;
  for (const RegistryRow& r : registry_.registry) rows[r.record.value_name] = r;
  // Exactly three findings: Ghost, Folder and Deep.
  ASSERT_EQ(rows.size(), 3u);
  for (const char* name : {"Ghost", "Folder", "Deep"}) {
    EXPECT_EQ(rows[name].information, "Deleted") << name;
  }
  EXPECT_EQ(rows["Deep"].record.tag,
            "Delete|-2147483647|" + own_key_ + "\\Deeper\\Deepest|Deep");
  EXPECT_FALSE(HasValue(own_key_, "Ghost"));
  EXPECT_FALSE(HasValue(own_key_, "Folder"));
  EXPECT_FALSE(HasValue(own_key_ + "\\Deeper\\Deepest", "Deep"));
  for (const char* kept : {"tsmg", "Number", "Huge"}) EXPECT_TRUE(HasValue(own_key_, kept)) << kept;
  // cleaned counts the three deleted values. deleted counts only the two threats whose named file
  // does not exist, because the folder still does.
  EXPECT_EQ(registry_.cleaned, 3);

  // Nothing on disk behind the deleted values; the folder one names stays.
  ASSERT_NE(registry_.ThreatOf(missing + " -x"), nullptr);
  EXPECT_EQ(registry_.ThreatOf(missing + " -x")->information, "Deleted");
  ASSERT_NE(registry_.ThreatOf(other_), nullptr);
  EXPECT_EQ(registry_.ThreatOf(other_)->information, "");
  EXPECT_NE(Attributes(other_), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(registry_.deleted, 2);

  // Each deleted value went to the log first, whole.
  std::string log;
  ASSERT_TRUE(ReadBytes(ActivityLogPath(program_), log));
  const std::string tail = "Deleting start-up value: key HKEY_CURRENT_USER\\" + own_key_ +
                           ", name \"Ghost\", type REG_SZ, data \"" + missing + " -x\"\r\n";
  // Six spaces sit before the text, as in every log line (see the log test below).
  EXPECT_NE(log.find("      " + tail), std::string::npos) << log;
  EXPECT_NE(log.find("Deeper\\Deepest, name \"Deep\", type REG_EXPAND_SZ, data \"%TEMP%\\gone.exe\""),
            std::string::npos)
      << log;
  // Three line ends: one line per deleted value and nothing else.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3);

  // Deleted values are not found again.
  const size_t events = registry_.events.size();
  // Deleted values are absent from the key, so a second pass adds no events.
  watch.CheckKey({kRootCurrentUser, own_key_});
  EXPECT_EQ(registry_.events.size(), events);
}

TEST_F(StartupWatchTest, NoLogLineNoDeletion) {
  // "Log" is a file here: the log cannot be written.
  const std::string blocked = MakeScratchFolder("D:", "routines blocked");
  ASSERT_TRUE(WriteBytes(blocked + "\\Log", "not a folder"));
  ASSERT_TRUE(SetValue(own_key_, "Ghost", REG_SZ, "C:\\missing-" + Pid() + "\\ghost.exe"));
  // Settings built directly so the program folder is the blocked one.
  scan::StartupEntryWatch watch([&] { return scan::StartupWatchSettings{blocked, "0", "1", false}; },
                                registry_, shield_);
  watch.CheckKey({kRootCurrentUser, own_key_});
  ASSERT_EQ(registry_.registry.size(), 1u);
  EXPECT_EQ(registry_.registry[0].information, "Cannot Deleted");
  ASSERT_EQ(registry_.threats.size(), 1u);
  EXPECT_EQ(registry_.threats[0].information, "Cannot Deleted");
  EXPECT_EQ(registry_.cleaned + registry_.deleted, 0);
  EXPECT_TRUE(HasValue(own_key_, "Ghost"));
}

// Writes two lines and checks the layout and that the UTF-8 bytes come back unchanged.
TEST(ActivityLog, AppendsDatedLinesAndKeepsUtf8Exactly) {
  const std::string folder = MakeScratchFolder("D:", "routines log");
  ASSERT_FALSE(folder.empty());
  const std::string text = "Restore D:\\\xC3\xBC\xC3\xA7\\\xE6\xBC\xA2\xE5\xAD\x97.exe";
  ASSERT_TRUE(WriteActivityLog(folder, text));
  ASSERT_TRUE(WriteActivityLog(folder, "second"));
  std::string log;
  ASSERT_TRUE(ReadBytes(ActivityLogPath(folder), log));
  // Lines end with "\r\n"; the first one is taken alone.
  const size_t first_end = log.find("\r\n");
  ASSERT_NE(first_end, std::string::npos);
  const std::string first = log.substr(0, first_end);
  // date, six spaces, time, six spaces, text
  const size_t gap1 = first.find("      ");
  ASSERT_NE(gap1, std::string::npos);
  const size_t gap2 = first.find("      ", gap1 + 6);
  ASSERT_NE(gap2, std::string::npos);
  // Both the date and the time fields must be non-empty.
  EXPECT_GT(gap1, 0u);
  EXPECT_GT(gap2, gap1 + 6);
  EXPECT_EQ(first.substr(gap2 + 6), text);
  EXPECT_TRUE(log.ends_with("      second\r\n"));
  // Exactly two lines, so each call appends one line and keeps the lines before it.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
}

}  // namespace
}  // namespace karvo::test
