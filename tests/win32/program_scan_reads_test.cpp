// The program's on-demand scan with the program's own checks (the byte-pattern
// and checksum-list checks that list and end processes, the suspect reports,
// the sampled-checksum pass), over the main window's model, on real files of
// a fixed drive: every file's content is opened once in the whole scan, by
// its four passes together, and the rows come from those reads. The opens
// are counted in the reading layer (core's FileOpenWatch).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "detect/checksum_tables.h"
#include "detect/crc_list.h"
#include "scan/file_checks.h"
#include "scan/file_verdicts.h"
#include "scan/program_heuristic_actions.h"
#include "scan/program_walker_checks.h"
#include "scan/scan_driver.h"
#include "shell/models/findings_store.h"
#include "shell/models/form_control.h"
#include "shell/models/main_window_reports.h"
#include "shell/models/main_window_scan_view.h"
#include "tests/win32/win_test_util.h"
#include "tools/test_files.h"
#include "winapi/file_api.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

class NoWarnings final : public scan::ShieldWarnings {
 public:
  void ShowFileWarning(const SuspectWarningTexts& texts) override { files.push_back(texts); }
  void ShowRegistryWarning(const scan::RegistryWarningTexts&) override {}
  void CheckStartupEntry(const std::string&) override {}
  std::vector<SuspectWarningTexts> files;
};

// The scan as the program puts it together (shell/program/on_demand_scan.cpp),
// without the window and the shield: the model's view and reports, the
// program's checks and acts, the verdicts of each file's one read.
struct ProgramScan {
  explicit ProgramScan(std::string program) : program_folder(std::move(program)),
        reports(views, ReportHooks()),
        view(views, icons, ViewHooks()),
        checks([this] { return Context(); }, reports, nullptr, nullptr),
        actions([this] { return Context(); }, reports, warnings, scan::ShieldSide{}, nullptr),
        verdicts([this] { return Source(); }),
        heuristics(view, flags, reports, actions, verdicts, [this] { return Settings(); }),
        walkers(view, flags, reports, checks, heuristics, verdicts,
                [this] { return program_folder; }),
        driver(view, flags, walkers, heuristics, verdicts, scan::AreaScanSteps{},
               [] { return std::string("C:\\"); }) {
    model.ChooseScanOption(false);
  }

  scan::CheckContext Context() const {
    scan::CheckContext context;
    context.program_folder = program_folder;
    context.work_folder = program_folder;
    return context;
  }
  scan::HeuristicSettings Settings() const {
    scan::HeuristicSettings settings;
    settings.program_folder = program_folder;
    settings.windows_drive = "C:";
    return settings;
  }
  scan::VerdictSource Source() {
    LoadChecksumTables();
    scan::VerdictSource source;
    source.data.crc_list = &CurrentCrcList(scan::CrcListPath(program_folder));
    source.data.checksum_tables = &LoadedChecksumTables();
    source.facts = heuristics.FactsRequest();
    return source;
  }
  MainWindowReportHooks ReportHooks() {
    MainWindowReportHooks hooks;
    hooks.file_date = [](const std::string&) { return std::string("1/1/2013 12:00"); };
    return hooks;
  }
  MainWindowScanHooks ViewHooks() {
    MainWindowScanHooks hooks;
    hooks.choose_folder = [this] { return chosen_folder; };
    hooks.yield = [this] {
      if (on_yield) on_yield();
    };
    return hooks;
  }

  std::string program_folder;
  std::optional<std::string> chosen_folder;
  std::function<void()> on_yield;  // at every yield of the scan
  FindingsStore store;
  MainWindowModel model;
  ResultViews views{store, model};
  NoIcons icons;
  scan::ScanFlags flags;
  MainWindowFileReports reports;
  MainWindowScanView view;
  NoWarnings warnings;
  scan::ProgramWalkerChecks checks;
  scan::ProgramHeuristicActions actions;
  scan::FileVerdictCache verdicts;
  scan::HeuristicScans heuristics;
  scan::FolderWalkers walkers;
  scan::ScanDriver driver;
};

TEST(ProgramScanReads, EachFileIsOpenedOnceForTheWholeScanAndItsRowsComeFromThatRead) {
  const std::string program = MakeScratchFolder("D:", "reads program");
  const std::string tree = MakeScratchFolder("D:", "reads tree");
  ASSERT_FALSE(program.empty() || tree.empty());
  ASSERT_TRUE(win::CreateFolderAt(tree + "\\deeper"));
  std::vector<testfiles::TestFile> files;
  std::string error;
  ASSERT_TRUE(testfiles::WriteTestFiles(tree, files, error)) << error;
  ASSERT_TRUE(testfiles::WriteTestFiles(tree + "\\deeper", files, error)) << error;
  ASSERT_TRUE(win::CopyFileTo(tree + "\\" + testfiles::kListFileName,
                              program + "\\" + testfiles::kListFileName, false));

  ProgramScan scan(program);
  scan.chosen_folder = tree;
  std::map<std::string, int> opens;
  {
    const FileOpenWatch watch([&](const std::string& path) {
      if (path.rfind(tree, 0) == 0) ++opens[path];
    });
    scan.driver.StartScanClick();
  }
  ASSERT_EQ(scan.model.LblPesan, scan::kScanDoneStatus);

  std::map<std::string, int> once;
  for (const std::string& folder : {tree, tree + "\\deeper"}) {
    for (const testfiles::TestFile& f : files) once[folder + "\\" + f.name] = 1;
    once[folder + "\\" + testfiles::kListFileName] = 1;
    once[folder + "\\" + testfiles::kDatabaseFileName] = 1;
  }
  EXPECT_EQ(opens, once) << "one open per file for its content, all passes together";

  // What those reads found became the rows: the byte patterns and the
  // checksum list in ListView1, the sampled checksums in LVDetect.
  auto listed = [&](const std::string& path) {
    for (const ListRow& row : scan.model.ListView1.rows()) {
      if (row.cells[0] == path) return row.cells[4];
    }
    return std::string("<not listed>");
  };
  for (const testfiles::TestFile& f : files) {
    if (f.engine == "patterns") {
      EXPECT_EQ(listed(tree + "\\" + f.name), f.detail) << f.name;
    }
  }
  EXPECT_EQ(listed(tree + "\\checksum_list_hit.bin"),
            std::string("Detected Virus ") + testfiles::kCrcListThreat);
  EXPECT_EQ(listed(tree + "\\clean_text.txt"), "<not listed>");
  EXPECT_EQ(listed(tree + "\\clean_zeros.bin"), "<not listed>");
  bool sampled = false;
  for (const ListRow& row : scan.model.LVDetect.rows()) {
    sampled |= row.cells[1] == tree + "\\sampled_checksum.exe" && row.cells[0] == files[0].threat;
  }
  EXPECT_TRUE(sampled) << "the sampled-checksum pass listed the test program";
}

TEST(ProgramScanReads, StopScanInsideAOneGibFileEndsItsReadAtTheNextPiece) {
  const std::string program = MakeScratchFolder("D:", "reads program");
  const std::string tree = MakeScratchFolder("D:", "reads huge");
  ASSERT_FALSE(program.empty() || tree.empty());
  // A program of 1 GiB, sparse: the byte patterns read it through.
  const std::string huge = tree + "\\huge.exe";
  {
    HANDLE file = CreateFileW(win::WidePath(huge).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    end.QuadPart = int64_t{1} << 30;
    EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    CloseHandle(file);
  }
  // Listed after it (the listing is sorted by name).
  ASSERT_TRUE(WriteBytes(tree + "\\zz_after.txt", "a file the stopped scan never reaches"));

  ProgramScan scan(program);
  scan.chosen_folder = tree;
  bool inside = false;
  int pieces = 0;
  int yields_after_stop = -1;
  std::map<std::string, int> opens;
  const FileOpenWatch watch([&](const std::string& path) {
    inside = path == huge;
    ++opens[path];
  });
  // Every yield of the scan passes here: a few pieces into the file, STOP
  // SCAN is pressed.
  scan.on_yield = [&] {
    if (yields_after_stop >= 0) {
      ++yields_after_stop;
    } else if (inside && ++pieces == 5) {
      yields_after_stop = 0;
      scan.driver.StartScanClick();
    }
  };
  scan.driver.StartScanClick();
  ASSERT_GE(yields_after_stop, 0) << "the scan reached the large file";
  EXPECT_EQ(scan.model.LblPesan, scan::kScanDoneStatus);
  // The read ended at its next piece: a handful of yields on the way out,
  // where the file's 1,000 pieces left would have yielded once each.
  EXPECT_LT(yields_after_stop, 10);
  EXPECT_EQ(opens[huge], 1);
  EXPECT_EQ(opens.count(tree + "\\zz_after.txt"), 0u) << "the stopped scan went on";
}

}  // namespace
}  // namespace karvo::test
