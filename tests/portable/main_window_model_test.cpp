// The main window's model: the list helpers (duplicate check, cells,
// selected and all values, sorting), counters, tabs, the known-virus list,
// the title and the status bar texts.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/utf8.h"
#include "shell/models/form_control.h"
#include "shell/models/main_window_reports.h"
#include "shell/models/main_window_model.h"

namespace karvo {
namespace {

// Hands out image numbers like an image list: one new image per call,
// counting from 1; paths listed in `none` give no icon.
class CountingIcons final : public IconSource {
 public:
  int IconOf(const std::string& path) override {
    requests.push_back(path);
    return path == "none" ? 0 : static_cast<int>(requests.size());
  }
  std::vector<std::string> requests;
};

class FormControlTest : public ::testing::Test {
 protected:
  // A threat record as the checksum-variant walker adds it.
  bool AddThreat(const std::string& name, const std::string& path, bool selected = false) {
    return AddRecord(w_, "LVDetect", name + "|" + path + "|Executable File|", icons_, 1, "",
                     selected, 2, "");
  }

  MainWindowModel w_;
  CountingIcons icons_;
};

TEST_F(FormControlTest, AddRecordSkipsAPathAlreadyListedIgnoringCase) {
  EXPECT_TRUE(AddThreat("W32.Alpha", "C:\\Temp\\evil.exe"));
  EXPECT_FALSE(AddThreat("W32.Other", "c:\\TEMP\\EVIL.EXE"));
  EXPECT_TRUE(AddThreat("W32.Alpha", "C:\\Temp\\evil2.exe"));
  ASSERT_EQ(w_.LVDetect.size(), 2u);
  EXPECT_EQ(GetCell(w_, "LVDetect", 1, 1), "W32.Alpha");
  EXPECT_EQ(GetCell(w_, "LVDetect", 1, 2), "C:\\Temp\\evil.exe");
  // The skipped record asked for no icon.
  EXPECT_EQ(icons_.requests, (std::vector<std::string>{"C:\\Temp\\evil.exe",
                                                        "C:\\Temp\\evil2.exe"}));
}

TEST_F(FormControlTest, AddRecordFillsCellsIconTagAndCurrentRow) {
  // A registry record: icon from a given file, tag, duplicate check on the
  // location column.
  const std::string tag = "Delete|-2147483647|Software\\Microsoft\\Windows\\CurrentVersion\\Run|x";
  ASSERT_TRUE(AddRecord(w_, "LVRegDet", "x|HKCU\\...\\Run\\x|W32.Alpha Value", icons_, 0,
                        "C:\\WINDOWS\\Regedit.exe", true, 2, tag));
  const ListRow& row = *w_.LVRegDet.Row(1);
  EXPECT_EQ(row.cells, (std::vector<std::string>{"x", "HKCU\\...\\Run\\x", "W32.Alpha Value", ""}));
  EXPECT_EQ(row.tag, tag);
  EXPECT_EQ(row.icon, 1);
  EXPECT_TRUE(row.selected);
  EXPECT_EQ(icons_.requests, (std::vector<std::string>{"C:\\WINDOWS\\Regedit.exe"}));
  EXPECT_EQ(w_.LVRegDet.current_row(), 1u);

  // Duplicate column 0: no check. Extra fields past the last column are
  // dropped; the new row becomes current, the earlier keeps its selection.
  ASSERT_TRUE(AddRecord(w_, "LVRegDet", "x|HKCU\\...\\Run\\x|T|I|extra", icons_, 5, "", false, 0,
                        ""));
  EXPECT_EQ(w_.LVRegDet.Row(2)->cells.size(), 4u);
  EXPECT_EQ(w_.LVRegDet.Row(2)->icon, 0);  // field 5 does not exist
  EXPECT_EQ(w_.LVRegDet.current_row(), 2u);
  EXPECT_TRUE(w_.LVRegDet.Row(1)->selected);
}

TEST_F(FormControlTest, UnknownListNamesDoNothing) {
  for (const char* name : {"ListView1", "lvdetect", "", "LVDetect "}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(AddRecord(w_, name, "a|b", icons_, 1, "", false, 2, ""));
    EXPECT_FALSE(IsListed(w_, name, 1, ""));
    EXPECT_EQ(GetCell(w_, name, 1, 1), "");
    SetCell(w_, name, 1, 0, "x");
    EXPECT_EQ(SelectedValues(w_, name, 0, 0), "");
    SortByColumn(w_, name, 1);
  }
  EXPECT_TRUE(w_.ListView1.empty());
  EXPECT_TRUE(icons_.requests.empty());
}

TEST_F(FormControlTest, CellsCountColumnsFromOneButSetCellCountsSubItems) {
  AddThreat("W32.Alpha", "C:\\a.exe");
  // SetCell 3 is the fourth column, "Information"; GetCell 4 reads it back.
  SetCell(w_, "LVDetect", 1, 3, "Deleted");
  EXPECT_EQ(GetCell(w_, "LVDetect", 1, 4), "Deleted");
  SetCell(w_, "LVDetect", 1, 0, "renamed");
  EXPECT_EQ(GetCell(w_, "LVDetect", 1, 1), "renamed");
  // Outside the rows or columns: nothing happens, reads give "".
  SetCell(w_, "LVDetect", 2, 0, "x");
  SetCell(w_, "LVDetect", 1, 4, "x");
  SetCell(w_, "LVDetect", 0, 0, "x");
  EXPECT_EQ(w_.LVDetect.size(), 1u);
  EXPECT_EQ(w_.LVDetect.Row(1)->cells, (std::vector<std::string>{"renamed", "C:\\a.exe",
                                                                 "Executable File", "Deleted"}));
  EXPECT_EQ(GetCell(w_, "LVDetect", 1, 5), "");
  EXPECT_EQ(GetCell(w_, "LVDetect", 1, 0), "");
  EXPECT_EQ(GetCell(w_, "LVDetect", 2, 1), "");
  EXPECT_FALSE(IsListed(w_, "LVDetect", 0, "renamed"));
  EXPECT_TRUE(IsListed(w_, "LVDetect", 1, "RENAMED"));
}

TEST_F(FormControlTest, SelectedAndAllValues) {
  AddThreat("A", "C:\\a.exe", true);
  AddThreat("B", "C:\\b.exe", false);
  AddThreat("C", "C:\\c.exe", true);
  EXPECT_EQ(SelectedValues(w_, "LVDetect", 1, 0), "C:\\a.exe|C:\\c.exe");
  EXPECT_EQ(SelectedValues(w_, "LVDetect", 0, 0), "A|C");
  EXPECT_EQ(SelectedValues(w_, "LVDetect", 0, 1), "1|3");
  EXPECT_EQ(AllValues(w_, "LVDetect", 0, 0), "A|B|C");
  EXPECT_EQ(AllValues(w_, "LVDetect", 3, 0), "||");  // blank "Information" cells
  EXPECT_EQ(AllValues(w_, "LVDetect", 2, 1), "1|2|3");

  w_.LVDetect.SelectOnly(0);
  EXPECT_EQ(SelectedValues(w_, "LVDetect", 0, 0), "");
  EXPECT_EQ(SelectedValues(w_, "LVDetect", 0, 1), "");
  EXPECT_EQ(AllValues(w_, "LVProcDet", 0, 1), "");
}

TEST_F(FormControlTest, SortFlipsAtEveryClickAndKeepsTheCurrentRow) {
  AddThreat("beta", "C:\\2.exe");
  AddThreat("Alpha", "C:\\3.exe");
  AddThreat("gamma", "C:\\1.exe");
  w_.LVDetect.SetCurrentRow(1);  // "beta"
  auto names = [&] { return AllValues(w_, "LVDetect", 0, 0); };

  ColumnClick(w_, "LVDetect", 1);
  EXPECT_EQ(names(), "Alpha|beta|gamma");  // case ignored
  EXPECT_EQ(GetCell(w_, "LVDetect", static_cast<int>(w_.LVDetect.current_row()), 1), "beta");
  ColumnClick(w_, "LVDetect", 1);
  EXPECT_EQ(names(), "gamma|beta|Alpha");
  // The order flips whichever column is clicked.
  ColumnClick(w_, "LVDetect", 2);
  EXPECT_EQ(AllValues(w_, "LVDetect", 1, 0), "C:\\1.exe|C:\\2.exe|C:\\3.exe");
  ColumnClick(w_, "LVDetect", 2);
  EXPECT_EQ(AllValues(w_, "LVDetect", 1, 0), "C:\\3.exe|C:\\2.exe|C:\\1.exe");
  EXPECT_EQ(w_.LVDetect.sort_key(), 1u);
  // Rows keep their cells, tags and icons together.
  EXPECT_EQ(w_.LVDetect.Row(1)->icon, 2);
}

TEST_F(FormControlTest, ColumnClickSortsOnlyTheThreatAndProcessLists) {
  for (const char* list : {"LVProcDet", "LVRegDet"}) {
    AddRecord(w_, list, "b|1", icons_, -1, "", false, 0, "");
    AddRecord(w_, list, "a|2", icons_, -1, "", false, 0, "");
    ColumnClick(w_, list, 1);
  }
  EXPECT_EQ(AllValues(w_, "LVProcDet", 0, 0), "a|b");
  EXPECT_EQ(AllValues(w_, "LVRegDet", 0, 0), "b|a");
  // The helper itself sorts any named list; a header outside does nothing.
  SortByColumn(w_, "LVRegDet", 1);
  EXPECT_EQ(AllValues(w_, "LVRegDet", 0, 0), "a|b");
  SortByColumn(w_, "LVRegDet", 9);
  EXPECT_EQ(AllValues(w_, "LVRegDet", 0, 0), "a|b");
}

TEST(CounterLabelTest, ReadsAddsAndWritesBack) {
  const std::vector<std::pair<std::string, int64_t>> cases = {
      {"", 0}, {"0", 0}, {"41", 41}, {"  7", 7}, {"12 Kb", 12}, {"-3", -3}, {"abc", 0},
      {"99999999999999999999999", INT64_MAX}};
  for (const auto& [text, value] : cases) {
    CounterLabel label{text};
    EXPECT_EQ(label.Value(), value) << '"' << text << '"';
  }
  CounterLabel label;
  label.Add();
  label.Add();
  EXPECT_EQ(label.text, "2");
  label.Clear();
  EXPECT_EQ(label.text, "");
  label.Add(5);
  EXPECT_EQ(label.text, "5");
  CounterLabel full{"9223372036854775807"};
  full.Add();
  EXPECT_EQ(full.Value(), INT64_MAX);
}

TEST(MainWindowModelTest, FileThreatRowsCountAndColour) {
  FindingsStore store;
  MainWindowModel w;
  ResultViews views(store, w);
  FileThreatRow green{"D:\\x\\ab12cd34.exe", "17.5 Kb", "exploit File", "Suspected file",
                      "D:\\x\\ab12cd34.exe", true};
  FileThreatRow plain{"D:\\y.exe", "1 Kb", "Variant", "Infected File by Alpha", "D:\\y.exe",
                      false};
  AddFileThreat(views, green, "3/10/2013 4:05:06 PM", "RTP Warning");
  EXPECT_EQ(w.ListView1.RowOfKey(AddFileThreat(views, plain, "3/10/2013")), 2u);
  EXPECT_EQ(w.LblJmlInf.text, "2");
  EXPECT_EQ(w.ListView1.Row(1)->cells,
            (std::vector<std::string>{"D:\\x\\ab12cd34.exe", "17.5 Kb", "3/10/2013 4:05:06 PM",
                                      "exploit File", "Suspected file", "D:\\x\\ab12cd34.exe",
                                      "RTP Warning"}));
  EXPECT_EQ(w.ListView1.Row(1)->color, kRowTextGreen);
  EXPECT_EQ(w.ListView1.Row(2)->color, kRowTextDefault);
  EXPECT_EQ(w.ListView1.Row(2)->cells[6], "");
  // What an engine named comes ticked: QUARANTINE ALL takes it unless the
  // user unticks it. A suspect no engine named comes unticked, counted for
  // the user to judge.
  EXPECT_TRUE(w.ListView1.check_boxes());
  EXPECT_FALSE(w.ListView1.Row(1)->checked);
  EXPECT_TRUE(w.ListView1.Row(2)->checked);
  EXPECT_EQ(w.LblJmlSuspect.text, "1");
}

TEST(MainWindowModelTest, TabsShowOneListAtATime) {
  MainWindowModel w;
  EXPECT_EQ(w.SelectedTabList(), &w.LVDetect);
  w.SwitchTab(kTabScanProcess);
  EXPECT_EQ(w.SelectedTabList(), &w.LVProcDet);
  EXPECT_FALSE(w.TabListVisible(kTabThreatList));
  EXPECT_TRUE(w.TabListVisible(kTabScanProcess));
  w.SwitchTab(kTabRegisterInfected);
  EXPECT_EQ(w.SelectedTabList(), &w.LVRegDet);
}

TEST(MainWindowModelTest, FullScanTicksAndLocksSubFolder) {
  MainWindowModel w;
  EXPECT_TRUE(w.OptionScan1);
  w.CkSubFolder.checked = false;
  w.ChooseScanOption(true);
  EXPECT_TRUE(w.OptionScan2);
  EXPECT_FALSE(w.OptionScan1);
  EXPECT_TRUE(w.CkSubFolder.checked);
  EXPECT_FALSE(w.CkSubFolder.enabled);
  w.ChooseScanOption(false);
  EXPECT_TRUE(w.OptionScan1);
  EXPECT_TRUE(w.CkSubFolder.enabled);
}

TEST(MainWindowModelTest, KnownVirusListFillsOnceWithLabels) {
  MainWindowModel w;
  CountingIcons icons;
  // Two names whose signature is not known yet: each keeps its row.
  KnownVirusList known{{{"Alpha", "1A2B"}, {"Beta", "3C4D"}, {"Gamma", ""}, {"Delta", ""}},
                       "Virus DB : 4",
                       "Version : 4.0"};
  FillVirusNameList(w, known, icons, "C:\\WINDOWS\\system32\\SHELL32.DLL");
  FillVirusNameList(w, known, icons, "C:\\WINDOWS\\system32\\SHELL32.DLL");
  EXPECT_EQ(AllValues(w, "LVDBViri", 0, 0), "Alpha|Beta|Gamma|Delta");
  EXPECT_EQ(AllValues(w, "LVDBViri", 1, 0), "1A2B|3C4D||");
  EXPECT_EQ(w.LbDBCount, "Virus DB : 4");
  EXPECT_EQ(w.LbVersion, "Version : 4.0");
  EXPECT_EQ(w.LVDBViri.Row(1)->icon, 1);
  EXPECT_FALSE(w.LVDBViri.Row(2)->selected);
}

// The title read back as (filler, character) pairs, with a filler's
// no-break space (U+00A0, two bytes in UTF-8) written "~"; empty when the
// title has another shape.
std::vector<std::pair<std::string, char>> TitleParts(std::string_view title) {
  const std::string_view nbsp = kNoBreakSpace;
  std::vector<std::pair<std::string, char>> parts;
  while (!title.empty()) {
    std::string filler;
    for (int i = 0; i < 2; ++i) {
      if (title.substr(0, 1) == " ") {
        filler += ' ';
        title.remove_prefix(1);
      } else if (title.substr(0, nbsp.size()) == nbsp) {
        filler += '~';
        title.remove_prefix(nbsp.size());
      } else {
        return {};
      }
    }
    if (title.empty()) return {};
    parts.emplace_back(filler, title[0]);
    title.remove_prefix(1);
  }
  return parts;
}

TEST(WindowTitleTest, ReadsTheNameWithTwoFillerCharactersBeforeEachCharacter) {
  const std::set<std::string> allowed = {" ~", "~ ", "~~", "  "};
  std::map<std::string, int> fillers;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    const std::string title = BuildWindowTitle(seed);
    // The window shows it as it is: no byte that UTF-8 cannot read.
    EXPECT_TRUE(IsValidUtf8(title)) << "seed " << seed;
    const auto parts = TitleParts(title);
    std::string_view base = kWindowTitleBase;
    ASSERT_EQ(parts.size(), base.size()) << "seed " << seed;
    for (size_t i = 0; i < base.size(); ++i) {
      EXPECT_EQ(parts[i].second, base[i]);
      EXPECT_EQ(allowed.count(parts[i].first), 1u) << "seed " << seed << ", before character " << i;
      fillers[parts[i].first]++;
    }
  }
  for (const std::string& f : allowed) EXPECT_GT(fillers[f], 0) << "filler never chosen";
  EXPECT_NE(BuildWindowTitle(1), BuildWindowTitle(2));
}

TEST(StatusBarTest, PanelsHoldTheDatabaseDateAndTheVersionTexts) {
  EXPECT_EQ(StatusBarTexts("KARVO Anti Virus", "Copyright (C) KARVO"),
            (std::array<std::string, 2>{"10-03-2013", "KARVO Anti Virus Copyright (C) KARVO"}));
  EXPECT_EQ(StatusBarTexts("KARVO Anti Virus", "")[1], "KARVO Anti Virus");
  MainWindowModel w;
  EXPECT_EQ(w.status_bar[0], "10-03-2013");
}

}  // namespace
}  // namespace karvo
