// The main window's side of the scan routines' ports: the rows, counters
// and beeps the file checks, the suspect reports and the start-up entry
// watch leave in MainWindowModel.
#include "shell/models/main_window_reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace karvo {
namespace {

// Records every path an icon is asked for and always answers image 7, so a test can check both
// which records asked and that the number lands in the row.
class RecordingIcons final : public IconSource {
 public:
  int IconOf(const std::string& path) override {
    requests.push_back(path);
    return 7;
  }
  std::vector<std::string> requests;
};

class MainWindowReportsTest : public ::testing::Test {
 protected:
  // The date hook returns "date of " plus the path, so the date cell can be matched exactly; the
  // beep and yield hooks only count their calls.
  MainWindowReportHooks Hooks() {
    MainWindowReportHooks hooks;
    hooks.file_date = [](const std::string& path) { return "date of " + path; };
    hooks.detection_beep = [this] { ++beeps_; };
    hooks.yield = [this] { ++yields_; };
    return hooks;
  }

  FindingsStore store_;
  MainWindowModel w_;
  // Declared after store_ and w_ because members are built in declaration order, so both exist
  // before ResultViews takes them.
  ResultViews views_{store_, w_};
  RecordingIcons icons_;
  int beeps_ = 0;
  int yields_ = 0;
};

// The last field (true) makes the row green, and the date comes from the file_date hook.
// ShowCurrentFile only writes txtPosisi and adds no row.
TEST_F(MainWindowReportsTest, FileThreatRowsCarryDateStatusColourAndCount) {
  MainWindowFileReports reports(views_, Hooks());
  FileThreatRow row{"C:\\x\\a.exe", "17.5 Kb", "Variant", "Suspected File", "C:\\x\\a.exe", true};
  reports.AddFileThreat(row, "RTP Warning");
  reports.ShowCurrentFile("C:\\x\\b.exe");
  ASSERT_EQ(w_.ListView1.size(), 1u);
  const ListRow& added = *w_.ListView1.Row(1);
  EXPECT_EQ(added.cells, (std::vector<std::string>{"C:\\x\\a.exe", "17.5 Kb", "date of C:\\x\\a.exe",
                                                   "Variant", "Suspected File", "C:\\x\\a.exe",
                                                   "RTP Warning"}));
  EXPECT_EQ(added.color, kRowTextGreen);
  EXPECT_EQ(w_.LblJmlInf.text, "1");
  EXPECT_EQ(w_.txtPosisi, "C:\\x\\b.exe");
}

TEST_F(MainWindowReportsTest, SuspectDuplicateTestLooksAtFileNameAndScanStatus) {
  MainWindowFileReports reports(views_, Hooks());
  reports.AddFileThreat({"C:\\x\\list.exe", "", "", "", "C:\\x\\list.exe", false}, "");
  reports.AddFileThreat({"C:\\x\\rtp.exe", "", "", "", "C:\\x\\rtp.exe", false}, "RTP Warning");
  struct Case {
    SuspectReportKind kind;
    const char* path;
    bool listed;
  };
  // kList finds only a row whose status cell is empty, and kRtp only one marked "RTP Warning",
  // with the path compared ignoring case. kRtpAlways reports false even for the listed rtp.exe.
  const Case cases[] = {
      {SuspectReportKind::kList, "c:\\X\\LIST.EXE", true},
      {SuspectReportKind::kList, "C:\\x\\rtp.exe", false},
      {SuspectReportKind::kRtp, "C:\\x\\rtp.exe", true},
      {SuspectReportKind::kRtp, "C:\\x\\list.exe", false},
      {SuspectReportKind::kRtpAlways, "C:\\x\\rtp.exe", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reports.SuspectListed(c.kind, c.path), c.listed)
        << static_cast<int>(c.kind) << " " << c.path;
  }
}

TEST_F(MainWindowReportsTest, RegistryRowOncePerLocationWithItsTagIconAndCount) {
  MainWindowRegistryReports reports(views_, icons_, "C:\\WINDOWS\\Regedit.exe", Hooks());
  const scan::RegistryRecord record{
      "Gh|ost", "HKEY_CURRENT_USER\\Software\\Run\\Gh|ost", "Reg Autorun Value",
      "Delete|-2147483647|Software\\Run|Gh|ost"};
  // A new location gives a nonzero key; a location already listed gives 0 and adds no row.
  EXPECT_NE(reports.AddRegistryRecord(record), 0u);
  scan::RegistryRecord again = record;
  again.location = "hkey_current_user\\software\\run\\GH|OST";
  EXPECT_EQ(reports.AddRegistryRecord(again), 0u) << "the same location in another case";
  // The registry counter label is written here, from the one row kept.
  reports.ShowRegistryCount();

  ASSERT_EQ(w_.LVRegDet.size(), 1u);
  const ListRow& row = *w_.LVRegDet.Row(1);
  // A "|" in the value name stays in its cell.
  EXPECT_EQ(row.cells, (std::vector<std::string>{"Gh|ost", "HKEY_CURRENT_USER\\Software\\Run\\Gh|ost",
                                                 "Reg Autorun Value", ""}));
  EXPECT_EQ(row.tag, record.tag);
  EXPECT_EQ(row.icon, 7);
  EXPECT_FALSE(row.selected);
  EXPECT_EQ(icons_.requests, (std::vector<std::string>{"C:\\WINDOWS\\Regedit.exe"}));
  EXPECT_EQ(w_.LblJmlRegInfected.text, "1");
  EXPECT_EQ(beeps_, 0) << "the port beeps only when asked";
}

TEST_F(MainWindowReportsTest, InformationCellsAndCountersOfTheTabs) {
  // With an empty Regedit path, registry rows request no icon, which the last check relies on.
  MainWindowRegistryReports reports(views_, icons_, "", Hooks());
  const size_t reg = reports.AddRegistryRecord({"a", "L\\a", "Reg Autorun Value", "t"});
  const size_t threat = reports.AddThreatRecord({"Reg Autorun", "C:\\gone\\a.exe", "Executable File"});
  reports.SetRegistryInformation(reg, "Cannot Deleted");
  reports.SetThreatInformation(threat, "Deleted");
  reports.CountThreatCleaned();
  reports.CountThreatDeleted();
  reports.CountThreatDeleted();
  // The keys returned by the Add calls are turned into row numbers with RowOfKey before cells are
  // read. Column 3 of Cell is the fourth, "Information", column.
  const size_t reg_row = w_.LVRegDet.RowOfKey(reg), threat_row = w_.LVDetect.RowOfKey(threat);
  EXPECT_EQ(w_.LVRegDet.Cell(reg_row, 3), "Cannot Deleted");
  EXPECT_EQ(w_.LVDetect.Cell(threat_row, 3), "Deleted");
  EXPECT_EQ(w_.LVDetect.Cell(threat_row, 1), "C:\\gone\\a.exe");
  // Adding a threat record raises LblJmlVirusList. The cleaned and deleted counters grow once per
  // call, so two deletions read "2".
  EXPECT_EQ(w_.LblJmlVirusList.text, "1");
  EXPECT_EQ(w_.LblJmlThreatClean.text, "1");
  EXPECT_EQ(w_.LblJmlThreatDel.text, "2");
  // Without a Regedit icon only the threat row asked for one.
  EXPECT_EQ(icons_.requests, (std::vector<std::string>{"C:\\gone\\a.exe"}));
}

}  // namespace
}  // namespace karvo
