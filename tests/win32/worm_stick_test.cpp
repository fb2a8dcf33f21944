// A USB stick (E:, the session's removable drive) as a shortcut worm leaves
// it: two folders hidden (hidden and system) with the user's files, a
// shortcut of each name written by the system's shell object that starts
// the hidden script through cmd.exe and then opens the folder, the hidden
// script, the worm's autorun.inf.
//
//  - The drive-root walker ("Pindai" on E:\) over the program's own acts
//    (the quarantine store, the attributes, the activity log, the "Threat
//    List" rows of the main window's model): the pieces are in the
//    quarantine and restore to their bytes, the blocker is in the root, the
//    folders are shown with every file as it was, a log line and a row name
//    each step. A stick whose user hid a folder, without a worm piece, is
//    left as it is.
//  - KARVO_AV.exe with its sweep acting, the stick inserted while it runs:
//    the same end, whichever of the sweep's drive scan and the shield's
//    drive housekeeping gets to the stick first (both run the same step);
//    read from outside through its files and its "Threat List".
//
// Alone: they write E:'s root and start the program with its sweep acting.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/path_text.h"
#include "remedy/quarantine_store.h"
#include "scan/folder_walkers.h"
#include "scan/program_walker_checks.h"
#include "shell/models/main_window_reports.h"
#include "shell/windows/main_window.h"
// winbase.h makes Yield a macro; the scan doubles have a member of that name.
#undef Yield
#include "tests/portable/scan_doubles.h"
#include "tests/win32/program_driver.h"
#include "tests/win32/shell_link_writer.h"
#include "tests/win32/ui_test_util.h"
#include "tests/win32/win_test_util.h"
#include "winapi/file_api.h"
#include "winapi/find_files.h"

namespace karvo::test {
namespace {

constexpr DWORD kHiddenSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

bool Exists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

std::string Bytes(const std::string& path) {
  std::string bytes;
  return ReadBytes(path, bytes) ? bytes : "<missing>";
}

// Everything in E:'s root removed (attributes first: the blocker is
// read-only, the worm's pieces hidden).
void ClearStick() {
  std::vector<std::string> folders = {"E:\\"};
  for (size_t i = 0; i < folders.size(); ++i) {
    for (const win::FoundFile& f : win::FolderEntries(folders[i])) {
      const std::string path = folders[i] + f.name;
      SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
      if (f.IsFolder()) {
        folders.push_back(path + "\\");
      } else {
        win::DeleteFileAt(path);
      }
    }
  }
  for (size_t i = folders.size(); i-- > 1;) {
    std::string folder = folders[i];
    folder.pop_back();
    win::RemoveFolderAt(folder);
  }
}

// The stick's files: what each holds, so every byte can be compared after.
struct StickFile {
  const char* path;
  const char* bytes;
};
const StickFile kUserFiles[] = {
    {"E:\\Holiday\\beach.jpg", "a picture of the beach"},
    {"E:\\Holiday\\sea\\waves.jpg", "a picture of the waves"},
    {"E:\\Work\\report.doc", "the user's report"},
};
const char kScript[] = "WScript.Echo \"a harmless stand-in for the worm's script\"";
const char kAutorun[] = "[autorun]\r\nopen=wscript.exe x.vbs\r\nshell\\explore\\command=wscript.exe x.vbs\r\n";

// The stick laid out in an order that leaves no step half seen, however
// the program's looks fall between the writes: the hidden folders, the
// worm's script, its autorun.inf (which names the script), its shortcuts
// (a blocker once written would keep the autorun.inf out). The shortcuts
// are written by the shell object beside the stick (on D:) and copied
// onto it whole. The pieces and their bytes come back in `pieces`.
void LayOutWormStick(std::map<std::string, std::string>& pieces) {
  const std::string links = MakeScratchFolder("D:", "worm links");
  ASSERT_FALSE(links.empty());
  for (const char* name : {"Holiday", "Work"}) {
    LinkSpec link;
    link.target = "C:\\windows\\system32\\cmd.exe";
    link.arguments = std::string("/c start x.vbs & start explorer \"") + name + "\" & exit";
    link.icon_file = "C:\\windows\\system32\\shell32.dll";
    link.icon_index = 3;
    link.show_command = SW_SHOWMINNOACTIVE;
    const std::string made = links + "\\" + name + ".lnk";
    ASSERT_TRUE(WriteShellLink(made, link)) << name;
    pieces[std::string("E:\\") + name + ".lnk"] = Bytes(made);
  }
  pieces["E:\\x.vbs"] = kScript;
  pieces["E:\\autorun.inf"] = kAutorun;

  for (const char* folder : {"E:\\Holiday", "E:\\Holiday\\sea", "E:\\Work"})
    ASSERT_TRUE(win::CreateFolderAt(folder)) << folder;
  for (const StickFile& f : kUserFiles) ASSERT_TRUE(WriteBytes(f.path, f.bytes)) << f.path;
  for (const char* folder : {"E:\\Holiday", "E:\\Work"})
    ASSERT_TRUE(SetAttributes(folder, kHiddenSystem)) << folder;
  ASSERT_TRUE(WriteBytes("E:\\x.vbs", kScript));
  ASSERT_TRUE(SetAttributes("E:\\x.vbs", kHiddenSystem));
  ASSERT_TRUE(WriteBytes("E:\\autorun.inf", kAutorun));
  for (const char* name : {"Holiday.lnk", "Work.lnk"}) {
    ASSERT_TRUE(win::CopyFileTo(links + "\\" + name, std::string("E:\\") + name, true)) << name;
  }
}

// Every container of the program's quarantine restored; the bytes each
// gives back.
std::vector<std::string> RestoredBytes(const std::string& program_folder) {
  std::vector<std::string> restored;
  for (const std::string& name : QuarantineFileNames(program_folder)) {
    if (name.find(".kvo") == std::string::npos) continue;
    const RestoreOutcome outcome = RestoreQuarantined(program_folder, name);
    if (outcome.restored) restored.push_back(Bytes(outcome.target));
  }
  return restored;
}

std::string LogOf(const std::string& program_folder) {
  return Bytes(program_folder + "\\Log\\KARVO_log.txt");
}

// What the stick must look like once the worm is gone: no piece left, the
// blocker in the root, both folders shown, every file as it was.
void ExpectStickGivenBack(const std::string& program_folder,
                          const std::map<std::string, std::string>& pieces) {
  for (const auto& [path, bytes] : pieces) {
    if (path != "E:\\autorun.inf") {
      EXPECT_FALSE(Exists(path)) << path << " is still on the stick";
    }
  }
  EXPECT_EQ(Bytes("E:\\autorun.inf"), Bytes(program_folder + "\\KARVO_AV.exe.exe"))
      << "the blocker is not in the root";
  EXPECT_NE(Attributes("E:\\autorun.inf") & FILE_ATTRIBUTE_READONLY, 0u);
  for (const char* folder : {"E:\\Holiday", "E:\\Work"}) {
    EXPECT_EQ(Attributes(folder) & (kHiddenSystem | FILE_ATTRIBUTE_DIRECTORY), FILE_ATTRIBUTE_DIRECTORY)
        << folder << " is not shown again";
  }
  for (const StickFile& f : kUserFiles) EXPECT_EQ(Bytes(f.path), f.bytes) << f.path;
  // Each piece is in the quarantine and restores to its bytes.
  const std::vector<std::string> restored = RestoredBytes(program_folder);
  for (const auto& [path, bytes] : pieces) {
    EXPECT_NE(std::find(restored.begin(), restored.end(), bytes), restored.end())
        << path << " cannot be restored from the quarantine";
  }
  // The log names each step.
  const std::string log = LogOf(program_folder);
  for (const auto& [path, bytes] : pieces) {
    EXPECT_NE(log.find("Move to quarantine folder from " + path + "   Threat: "), std::string::npos)
        << path << "\n" << log;
  }
  for (const char* line : {"Move to quarantine folder from E:\\Holiday.lnk   Threat: Worm Shortcut",
                           "Move to quarantine folder from E:\\Work.lnk   Threat: Worm Shortcut",
                           "Move to quarantine folder from E:\\autorun.inf   Threat: Worm autorun.inf",
                           "Hidden by worm, Restored: the folder E:\\Holiday is shown again",
                           "Hidden by worm, Restored: the folder E:\\Work is shown again"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
}

// The "Threat List" rows the step added ("Threat Name", "Image Path",
// "Type", "Information"), each as one text.
void ExpectWormRows(const std::vector<std::string>& rows) {
  for (const char* row : {"Worm Shortcut | E:\\Holiday.lnk | Shortcut | Quarantined",
                          "Worm Shortcut | E:\\Work.lnk | Shortcut | Quarantined",
                          "Worm autorun.inf | E:\\autorun.inf | Autorun File | Quarantined",
                          "Hidden by worm | E:\\Holiday | Folder | Restored",
                          "Hidden by worm | E:\\Work | Folder | Restored"}) {
    EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row;
  }
  // The script is named by the shortcuts and by the autorun.inf: which
  // of them was judged first names it.
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const std::string& row) {
    return row.find(" | E:\\x.vbs | Script File | Quarantined") != std::string::npos;
  }));
}

class WormStickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearStick();
    program_ = MakeScratchFolder("C:", "karvo worm stick");
    ASSERT_FALSE(program_.empty());
    // The blocker's source: a copy of a program, far longer than any
    // dropper's autorun.inf.
    ASSERT_TRUE(win::CopyFileTo(TestBinFolder() + "\\" + "worm_stick_test.exe",
                                program_ + "\\KARVO_AV.exe.exe", false));
  }
  void TearDown() override { ClearStick(); }

  std::string program_;
};

// ------------------------------------------------------------ the walker

struct WalkerOnStick {
  explicit WalkerOnStick(const std::string& program)
      : program_folder(program),
        rows(rig.views, rig.icons, "C:\\windows\\regedit.exe", {}),
        checks([this] { return Context(); }, rig.reports, &rows,
               [this](const std::string& path, const std::string& threat) {
                 const QuarantineOutcome outcome = QuarantineFile(program_folder, path, threat, std::function<void()>());
                 return outcome.stored && outcome.removed;
               }),
        walkers(rig.view, rig.flags, rig.reports, checks, rig.heuristics, rig.verdicts,
                [this] { return program_folder; }) {
    rig.settings.program_folder = program;
  }
  scan::CheckContext Context() const {
    scan::CheckContext context;
    context.program_folder = program_folder;
    context.work_folder = program_folder;
    return context;
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> out;
    for (const ListRow& row : rig.model.LVDetect.rows())
      out.push_back(row.cells[0] + " | " + row.cells[1] + " | " + row.cells[2] + " | " + row.cells[3]);
    return out;
  }

  std::string program_folder;
  ScanRig rig;
  MainWindowRegistryReports rows;
  scan::ProgramWalkerChecks checks;
  scan::FolderWalkers walkers;
};

TEST_F(WormStickTest, TheDriveRootWalkerTakesTheWormAndGivesBackWhatItHid) {
  std::map<std::string, std::string> pieces;
  LayOutWormStick(pieces);
  WalkerOnStick stick(program_);
  stick.rig.view.AddCountedItems(100);

  stick.walkers.MENGANALISA_AUTO(scan::kWorkScan, "E:\\");

  ExpectStickGivenBack(program_, pieces);
  ExpectWormRows(stick.Rows());
  EXPECT_EQ(stick.rig.model.LblJmlQua.Value(), 4);

  // Walked again: nothing more is taken or shown.
  const size_t rows = stick.Rows().size();
  stick.walkers.MENGANALISA_AUTO(scan::kWorkScan, "E:\\");
  EXPECT_EQ(stick.Rows().size(), rows);
  EXPECT_EQ(stick.rig.model.LblJmlQua.Value(), 4);
}

TEST_F(WormStickTest, AStickWhoseUserHidAFolderIsLeftAsItIs) {
  ASSERT_TRUE(win::CreateFolderAt("E:\\Private"));
  ASSERT_TRUE(WriteBytes("E:\\Private\\diary.txt", "the user's diary"));
  ASSERT_TRUE(SetAttributes("E:\\Private", kHiddenSystem));
  ASSERT_TRUE(WriteBytes("E:\\notes.txt", "the user's notes"));
  WalkerOnStick stick(program_);

  stick.walkers.MENGANALISA_AUTO(scan::kWorkScan, "E:\\");

  EXPECT_EQ(Attributes("E:\\Private") & kHiddenSystem, kHiddenSystem);
  EXPECT_EQ(Bytes("E:\\Private\\diary.txt"), "the user's diary");
  EXPECT_EQ(Bytes("E:\\notes.txt"), "the user's notes");
  EXPECT_FALSE(Exists("E:\\autorun.inf"));
  EXPECT_TRUE(stick.Rows().empty());
  EXPECT_TRUE(QuarantineFileNames(program_).empty());
  EXPECT_EQ(LogOf(program_).find("Hidden by worm"), std::string::npos);
}

// ------------------------------------------------------------ the program

TEST_F(WormStickTest, TheProgramGivesBackAStickInsertedWhileItRuns) {
  ProgramUnderTest program;
  const std::string folder = MakeScratchFolder("C:", "karvo worm program");
  ASSERT_TRUE(program.Install(TestBinFolder(), folder));
  ASSERT_TRUE(program.Start("1", 30000, /*full_sweep=*/true));
  // Start-up over (the status popup shown): a drive that comes from now on
  // is scanned.
  Sleep(8000);

  std::map<std::string, std::string> pieces;
  LayOutWormStick(pieces);
  const bool done = WaitUntil(
      [&] {
        return !Exists("E:\\Holiday.lnk") && !Exists("E:\\Work.lnk") && !Exists("E:\\x.vbs") &&
               (Attributes("E:\\Holiday") & kHiddenSystem) == 0 &&
               (Attributes("E:\\Work") & kHiddenSystem) == 0 &&
               Bytes("E:\\autorun.inf") == Bytes(folder + "\\KARVO_AV.exe.exe");
      },
      90000, 100);
  EXPECT_TRUE(done) << "the stick was not given back";
  ExpectStickGivenBack(folder, pieces);
  std::vector<std::string> rows;
  for (const std::vector<std::string>& row : program.Rows(kIdLVDetect, 4))
    rows.push_back(row[0] + " | " + row[1] + " | " + row[2] + " | " + row[3]);
  ExpectWormRows(rows);
  program.Click(ButtonControlId(FormAvButton::kOpen));
  PumpMessages(500);
  SaveScreenPicture(program.main_window(), "worm_stick_given_back.bmp");
  program.End();
}

// The user's stick, without a worm piece, inserted while the program runs:
// its drive scan comes and goes, and the folder the user hid stays hidden.
TEST_F(WormStickTest, TheProgramLeavesAStickWhoseUserHidAFolder) {
  ProgramUnderTest program;
  const std::string folder = MakeScratchFolder("C:", "karvo user stick");
  ASSERT_TRUE(program.Install(TestBinFolder(), folder));
  ASSERT_TRUE(program.Start("1", 30000, /*full_sweep=*/true));
  Sleep(8000);
  ShowWindowAsync(program.main_window(), SW_HIDE);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(program.main_window()); }, 5000));

  ASSERT_TRUE(win::CreateFolderAt("E:\\Private"));
  ASSERT_TRUE(WriteBytes("E:\\Private\\diary.txt", "the user's diary"));
  ASSERT_TRUE(SetAttributes("E:\\Private", kHiddenSystem));
  ASSERT_TRUE(WriteBytes("E:\\notes.txt", "the user's notes"));
  // The drive scan shows the main window; the shield's passes look at the
  // drive within half a second of its change.
  EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(program.main_window()) != FALSE; }, 20000))
      << "the stick was not scanned";
  Sleep(3000);

  EXPECT_EQ(Attributes("E:\\Private") & kHiddenSystem, kHiddenSystem);
  EXPECT_EQ(Bytes("E:\\Private\\diary.txt"), "the user's diary");
  EXPECT_EQ(Bytes("E:\\notes.txt"), "the user's notes");
  EXPECT_TRUE(QuarantineFileNames(folder).empty());
  EXPECT_EQ(LogOf(folder).find("Hidden by worm"), std::string::npos);
  for (const std::vector<std::string>& row : program.Rows(kIdLVDetect, 4))
    EXPECT_NE(row[0], "Hidden by worm") << row[1];
  program.End();
}

}  // namespace
}  // namespace karvo::test
