/*
 * Drives one scripted day of the program's user: the installer, the log-on start, a USB stick with
 * a worm kit, a stick scan with quarantine, a folder scan, the file shield and the quarantine
 * window, ending with the uninstaller. Each Step pairs a title with a member function that fills a
 * StepReport. Run calls that member through a pointer-to-member, Check records problems without
 * stopping the step, and Picture and MainWindowPicture add saved screenshots. The steps share
 * state: Install sets files_, drop_, shared_ and blocker_, LogOn attaches program_, and later
 * steps compare quarantine containers before and after their actions, so Steps must run in the
 * listed order. The destructor undoes the day whatever step ended it.
 */
#include "tests/win32/user_day.h"

#include <algorithm>
#include <utility>

#include "remedy/quarantine_store.h"
#include <commctrl.h>

#include "shell/windows/main_window.h"
#include "shell/windows/quarantine_monitor.h"
#include "shield/warning_window.h"
#include "tests/win32/installed_program.h"
#include "tests/win32/ui_test_util.h"
#include "tests/win32/win_test_util.h"
#include "winapi/file_api.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

// FolderScan waits for this status text and the START SCAN caption; a scan may take up to
// kScanTimeoutMs, four minutes.
constexpr char kScanDone[] = "File Scan done!";
constexpr DWORD kScanTimeoutMs = 240000;
// The class and label id of the program's message box, which AnswerMessageBox reads and confirms.
constexpr char kBoxClass[] = "FrmPesanBox";
constexpr int kBoxLabelId = 100;
constexpr char kSplashClass[] = "Splash";

// Any attributes, of a file or a folder, count as existing; a failed query counts as absent.
bool Exists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

// The worm kit on the stick: what a USB worm leaves in a drive's root.
struct KitFile {
  const char* name;    // in E:\ .
  const char* source;  // a harmless test file, or nullptr for `text`
  const char* text;
  const char* what;
};
const KitFile kKit[] = {
    {"autorun.inf", nullptr, "[autorun]\r\nopen=worm.exe\r\nshellexecute=worm.exe\r\n",
     "a foreign autorun.inf"},
    {"worm.exe", "sampled_checksum.exe", nullptr, "the test threat program"},
    {"Removable Disk.lnk", "shortcut_exploit_a.lnk", nullptr,
     "a drive-root shortcut with exploit pattern A"},
    {"notes.txt", "copyfile_word.txt", nullptr, "a file with the word CopyFileA"},
};

// The part after the last backslash; a path without one gives the whole string, since npos + 1
// wraps to 0.
std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

// Comma-separated, so {"a", "b"} gives "a, b"; an empty list reads as "none".
std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out.empty() ? "none" : out;
}

}  // namespace

UserDay::UserDay(DayOptions options) : options_(std::move(options)) {}

// A silent uninstall runs when unins000.exe is present, then program_ is ended and the containers
// are deleted. RemoveDirectoryW removes only empty folders, so anything left behind keeps them.
UserDay::~UserDay() {
  // Whatever step stopped the day: nothing of it stays for what follows.
  if (Exists(InstallFolder() + "\\unins000.exe")) RunUninstaller("/S");
  program_.End();
  const std::string quarantine = InstallFolder() + "\\quarantine";
  for (const std::string& name : QuarantineFileNames(InstallFolder()))
    win::DeleteFileAt(quarantine + "\\" + name);
  RemoveDirectoryW(win::Wide(quarantine).c_str());
  RemoveDirectoryW(win::Wide(InstallFolder()).c_str());
  for (const KitFile& kit : kKit) {
    // A read-only file cannot be deleted, so its attributes are reset first; the stick's
    // autorun.inf may be the program's read-only blocker.
    SetAttributes(std::string("E:\\") + kit.name, FILE_ATTRIBUTE_NORMAL);
    win::DeleteFileAt(std::string("E:\\") + kit.name);
  }
}

// Built once. The order matters because later steps rely on the state earlier ones set.
const std::vector<UserDay::Step>& UserDay::Steps() {
  static const std::vector<Step> steps = {
      {"KARVO is installed with KARVO_Setup.exe", &UserDay::Install},
      {"Log-on: the start-up value starts KARVO", &UserDay::LogOn},
      {"A USB stick (E:) with a worm kit is plugged in", &UserDay::UsbStickPluggedIn},
      {"The user scans the stick and quarantines what was found", &UserDay::ScanTheStick},
      {"A folder scan of the shared folder on D:", &UserDay::ScanTheSharedFolder},
      {"A threat is copied onto the watched drive C: with the shield on",
       &UserDay::ShieldCatchesACopiedThreat},
      {"The quarantine window lists what was caught", &UserDay::QuarantineWindowListsTheCatch},
      {"KARVO is uninstalled, keeping the quarantine", &UserDay::Uninstall},
  };
  return steps;
}

StepReport UserDay::Run(const Step& step) {
  StepReport r;
  r.title = step.title;
  (this->*step.run)(r);
  return r;
}

// Adds the problem only when ok is false; the step goes on either way.
void UserDay::Check(StepReport& r, bool ok, const std::string& problem) {
  if (!ok) r.problems.push_back(problem);
}

// A linger_ms of zero skips the pause.
void UserDay::Linger() const {
  if (options_.linger_ms) Sleep(options_.linger_ms);
}

// A null window, a failed capture or an unset artifact folder adds no picture; the 300 ms sleep
// gives the window time to paint.
void UserDay::Picture(StepReport& r, HWND window, const std::string& name,
                      const std::string& caption) {
  Sleep(300);  // painted
  int w = 0, h = 0;
  HBITMAP picture = window ? CaptureScreenOf(window, w, h) : nullptr;
  if (!picture) return;
  if (!SaveArtifactBmp(picture, name).empty()) r.pictures.push_back({name, caption});
  DeleteObject(picture);
}

// program_ saves the picture; an empty path means it is not listed in the report.
void UserDay::MainWindowPicture(StepReport& r, const std::string& name,
                                const std::string& caption) {
  Sleep(300);
  if (!program_.SaveMainWindowPicture(name).empty()) r.pictures.push_back({name, caption});
}

// Steps compare two of these lists to see what an action put into the quarantine.
std::vector<std::string> UserDay::Containers() const {
  return QuarantineFileNames(InstallFolder());
}

std::string UserDay::KitSource(const std::string& name) const { return files_ + "\\" + name; }

// Waits up to timeout_ms for a visible box of the program until its label settles. It then
// optionally pictures the box, clicks OK and waits up to 5 s for it to go. It returns the text, or
// "" when no box came.
std::string UserDay::AnswerMessageBox(StepReport& r, const std::string& picture,
                                      DWORD timeout_ms) {
  HWND box = nullptr;
  std::string text;
  // The box types its text out a character at a time: wait until it stops.
  WaitUntil(
      [&] {
        box = FindProcessWindow(program_.pid(), kBoxClass, true);
        if (!box) return false;
        const std::string now = WindowText(GetDlgItem(box, kBoxLabelId));
        // Settled means two reads 200 ms apart match: reads "Fi", "File", "File" settle on the
        // third.
        const bool settled = !now.empty() && now == text;
        text = now;
        if (!settled) Sleep(200);
        return settled;
      },
      timeout_ms, 50);
  // box holds the last lookup, so a box that was found but never settled is still pictured and
  // answered.
  if (!box) return "";
  Linger();
  if (!picture.empty()) Picture(r, box, picture, "The program's message: \"" + text + "\"");
  // BM_CLICK is posted, so this thread never waits inside the program's handler.
  PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000);
  return text;
}

// Starts the scan with START SCAN and the folder dialog. The scan counts as ended only when the
// message label and the button caption both read their end texts.
bool UserDay::FolderScan(StepReport& r, const std::string& folder) {
  program_.Click(ButtonControlId(FormAvButton::kStartScan));
  if (!program_.AnswerFolderDialog(folder)) {
    Check(r, false, "the folder dialog did not take " + folder);
    return false;
  }
  const bool ended = WaitUntil(
      [&] {
        return program_.Text(kIdLblPesan) == kScanDone &&
               program_.Text(ButtonControlId(FormAvButton::kStartScan)) == "START SCAN";
      },
      kScanTimeoutMs, 50);
  Check(r, ended, "the scan of " + folder + " did not end");
  // The scan's final message, when it shows one.
  AnswerMessageBox(r, "", 1500);
  return ended;
}

void UserDay::Install(StepReport& r) {
  // A user who never ran KARVO (other programs of the session may have).
  ClearOptionValues();
  // The harmless test files the kit and the threats are copied from.
  files_ = MakeScratchFolder("D:", "karvo day test files");
  std::string error;
  Check(r, !files_.empty() && testfiles::WriteTestFiles(files_, test_files_, error),
        "the test files could not be written: " + error);
  // A folder of the watched drive where downloads land; made before the
  // program starts, as the shield watches the folders it finds at start.
  drop_ = MakeScratchFolder("C:\\Program Files", "Downloads");
  shared_ = MakeScratchFolder("D:", "Shared");

  // The timing covers the whole setup, whether its pages are clicked through or it runs silently.
  const DWORD start = GetTickCount();
  if (options_.through_pages) {
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // Quoting keeps a path with spaces as one argument; CreateProcessW needs a writable command
    // line, hence the std::wstring's data().
    std::wstring command = win::Wide("\"" + options_.setup + "\"");
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &si, &pi)) {
      Check(r, false, "KARVO_Setup.exe did not start");
      return;
    }
    // Only the process id is passed on to ClickThroughPages, so both handles are closed at once.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::vector<std::string> pages;
    Check(r, ClickThroughPages("KARVO_Setup", "day_setup_page_", pages, 120000, false,
                               pi.dwProcessId),
          "the setup did not finish");
    // Pictures are listed by page index. Pages past the four names get a plain caption: the fifth
    // is day_setup_page_5.bmp, "Setup: page".
    const char* const names[] = {"Welcome", "Where to install", "Installing", "Finished"};
    for (size_t i = 0; i < pages.size(); ++i) {
      r.pictures.push_back({"day_setup_page_" + std::to_string(i + 1) + ".bmp",
                            std::string("Setup: ") + (i < std::size(names) ? names[i] : "page")});
    }
  } else {
    Check(r, RunSetup(options_.setup, "/S") == 0, "the silent setup failed");
  }
  const DWORD took = GetTickCount() - start;
  // installed_ follows whether the uninstaller is present, not the setup's result.
  installed_ = Exists(InstallFolder() + "\\unins000.exe");
  std::vector<std::string> present, missing;
  for (const std::string& name : InstalledFileNames())
    (Exists(InstallFolder() + "\\" + name) ? present : missing).push_back(name);
  r.lines.push_back("setup took " + std::to_string(took) + " ms; " + InstallFolder() + " holds " +
                    Join(present));
  Check(r, missing.empty(), "missing in the program folder: " + Join(missing));
  const std::string value = StartUpValue();
  r.lines.push_back("start-up value HKLM\\...\\Run\\KARVO_AV = " + value);
  // The Run value must name the launcher in the install folder.
  Check(r, value == InstallFolder() + "\\KARVO_START.exe", "the start-up value is wrong");
  // LogOn and Uninstall compare files against these bytes to recognise the program's blocker
  // copies.
  ReadBytes(InstallFolder() + "\\KARVO_AV.exe.exe", blocker_);
}

void UserDay::LogOn(StepReport& r) {
  if (!StartAsLogOn()) {
    Check(r, false, "nothing to start in the start-up value");
    return;
  }
  // The splash, while it counts.
  DWORD pid = 0;
  HWND splash = nullptr;
  // Polls every 20 ms for up to 60 s until the resident process id shows or a visible splash is
  // seen.
  WaitUntil(
      [&] {
        pid = RunningProgramId();
        if (!pid) {
          // The anchor comes after the splash: look for the splash of any
          // KARVO_AV process.
          HWND w = FindWindowW(L"Splash", nullptr);
          if (w && IsWindowVisible(w)) splash = w;
        }
        return splash != nullptr || pid != 0;
      },
      60000, 20);
  if (splash) Picture(r, splash, "day_splash.bmp", "KARVO starting: its splash window");
  // The wait for residence happens whether or not a splash was seen.
  pid = WaitUntilProgramResident();
  if (!pid || !program_.Attach(pid)) {
    Check(r, false, "the program did not become resident");
    return;
  }
  r.lines.push_back("KARVO_AV.exe runs (process " + std::to_string(pid) +
                    "), started by the launcher KARVO_START.exe from the start-up value");
  // Its first start wrote the options.
  r.lines.push_back("options written at first start: " + Join(PresentOptionValues()));
  // The warnings option must read "1" after the first start.
  Check(r, OptionValue("warmess") == "1", "the first start did not switch warnings on");
  const DWORD program = Attributes(InstallFolder() + "\\KARVO_AV.exe");
  const DWORD launcher = Attributes(InstallFolder() + "\\KARVO_START.exe");
  Check(r, program != INVALID_FILE_ATTRIBUTES && (program & FILE_ATTRIBUTE_READONLY),
        "KARVO_AV.exe is not read-only");
  Check(r, launcher != INVALID_FILE_ATTRIBUTES && (launcher & FILE_ATTRIBUTE_READONLY),
        "KARVO_START.exe is not read-only");
  r.lines.push_back("the program and its launcher are read-only");
  // The popup that follows the splash.
  HWND popup = nullptr;
  // The popup is optional: when none shows within 5 s, it gets no picture.
  if (WaitUntil([&] { return (popup = FindProcessWindow(pid, "FrmProgress", true)) != nullptr; },
                5000)) {
    // It slides up into view: its picture once it stands still.
    RECT last{}, now{};
    int still = 0;
    WaitUntil(
        [&] {
          GetWindowRect(popup, &now);
          // still counts consecutive 100 ms samples with an unchanged rectangle; five of them,
          // about half a second, count as standing still.
          still = EqualRect(&now, &last) ? still + 1 : 0;
          last = now;
          return still >= 5;
        },
        10000, 100);
    Linger();
    Picture(r, popup, "day_popup.bmp", "KARVO resident: its popup above the tray");
  }
  Check(r, program_.ShowMainWindow(), "the main window did not open from the tray icon");
  Linger();
  MainWindowPicture(r, "day_main_window.bmp", "The main window, opened from the shield's tray icon");
  std::vector<std::string> decoys;
  // A file at one of these paths with exactly the bytes of blocker_ counts as a blocker; the list
  // is only logged here.
  for (const char* path : {"C:\\autorun.inf", "D:\\autorun.inf", "C:\\Program Files\\Microsoft"}) {
    std::string bytes;
    if (ReadBytes(path, bytes) && bytes == blocker_) decoys.push_back(path);
  }
  r.lines.push_back("blockers (copies of KARVO_AV.exe.exe) written: " + Join(decoys));
}

void UserDay::UsbStickPluggedIn(StepReport& r) {
  for (const KitFile& kit : kKit) {
    const std::string target = std::string("E:\\") + kit.name;
    // Text entries start from their text; for source entries, the test file's bytes replace it.
    std::string bytes = kit.text ? kit.text : "";
    if (kit.source && !ReadBytes(KitSource(kit.source), bytes)) {
      Check(r, false, std::string("no test file ") + kit.source);
      continue;
    }
    // Reset so that a read-only file left on the stick can be overwritten.
    SetAttributes(target, FILE_ATTRIBUTE_NORMAL);
    Check(r, WriteBytes(target, bytes), "cannot write " + target);
    r.lines.push_back(target + ": " + kit.what);
  }
  // What the program does by itself on a new drive.
  Sleep(options_.linger_ms ? options_.linger_ms : 2000);
  std::vector<std::string> gone;
  for (const KitFile& kit : kKit)
    if (!Exists(std::string("E:\\") + kit.name)) gone.push_back(kit.name);
  r.lines.push_back("taken from the stick by the program on its own: " + Join(gone));
  // Nothing the program removes may be lost: it is in the quarantine.
  Check(r, gone.size() <= Containers().size(), "files left the stick without a container");
}

void UserDay::ScanTheStick(StepReport& r) {
  if (!program_.main_window()) {
    Check(r, false, "no program to drive");
    return;
  }
  // before tells containers made by the scan apart from earlier ones.
  const std::vector<std::string> before = Containers();
  if (!FolderScan(r, "E:\\")) return;
  std::vector<std::string> by_scan;
  for (const std::string& name : Containers())
    if (std::find(before.begin(), before.end(), name) == before.end()) by_scan.push_back(name);
  r.lines.push_back("taken into the quarantine by the scan itself: " + Join(by_scan));
  // The result list is read with 7 columns and the threat list with 4; column 0 of a result row is
  // the path.
  const auto rows = program_.Rows(kIdListView1, 7);
  const auto threats = program_.Rows(kIdLVDetect, 4);
  std::vector<std::string> kit_rows;
  for (const auto& row : rows) {
    // Keeps only files directly in E:\: E:\worm.exe is kept, and E:\dir\a.exe is skipped because
    // of a backslash after index 3.
    if (row[0].rfind("E:\\", 0) != 0 || row[0].find('\\', 3) != std::string::npos) continue;
    kit_rows.push_back(NameOf(row[0]));
    r.lines.push_back("listed: " + row[0] + " | " + row[3] + " | " + row[4]);
  }
  for (const auto& row : threats)
    r.lines.push_back("threat list: " + row[1] + " | " + row[0] + " | " + row[2]);
  // Each threat of the kit is listed, or already in the quarantine (taken
  // by the scan, or earlier by the program on its own).
  const std::vector<std::string> stored = Containers();
  for (const char* name : {"worm.exe", "Removable Disk.lnk", "notes.txt"}) {
    const bool listed = std::find(kit_rows.begin(), kit_rows.end(), name) != kit_rows.end();
    // Taken means gone from the stick with a container whose name begins with the file name.
    const bool taken = !Exists(std::string("E:\\") + name) &&
                       std::any_of(stored.begin(), stored.end(), [&](const std::string& c) {
                         return c.rfind(name, 0) == 0;
                       });
    Check(r, listed || taken, std::string("E:\\") + name + " is neither listed nor quarantined");
  }
  program_.Click(ButtonControlId(FormAvButton::kOpen));
  Linger();
  MainWindowPicture(r, "day_stick_scanned.bmp", "The stick E: scanned: what the lists hold");

  // QUARANTINE ALL over every row, ticked as the user ticks them.
  Check(r, program_.TickAllRows(kIdListView1), "the rows could not be ticked");
  program_.Click(ButtonControlId(FormAvButton::kFileQuarantineAll));
  // A message for each file that could not be stored, then the last word.
  std::vector<std::string> said;
  // The first box may take up to 60 s and each later one has 3 s; the loop ends at the first wait
  // without a box. The second box is pictured as day_stick_quarantined_1.bmp.
  for (std::string text = AnswerMessageBox(r, "day_stick_quarantined.bmp", 60000); !text.empty();
       text = AnswerMessageBox(r, "day_stick_quarantined_" + std::to_string(said.size()) + ".bmp",
                               3000)) {
    said.push_back("\"" + text + "\"");
  }
  r.lines.push_back("QUARANTINE ALL says: " + Join(said));
  std::vector<std::string> added;
  // Containers that were neither there before nor made by the scan.
  for (const std::string& name : Containers())
    if (std::find(by_scan.begin(), by_scan.end(), name) == by_scan.end() &&
        std::find(before.begin(), before.end(), name) == before.end())
      added.push_back(name);
  r.lines.push_back("files quarantined by QUARANTINE ALL: " + Join(added));
  for (const char* name : {"worm.exe", "Removable Disk.lnk", "notes.txt"}) {
    const std::string path = std::string("E:\\") + name;
    Check(r, !Exists(path), path + " is still on the stick");
  }
  std::string blocker;
  // Reports what E:\autorun.inf is now: gone, a copy of the blocker, or otherwise still the
  // worm's.
  r.lines.push_back(std::string("E:\\autorun.inf is now ") +
                    (!Exists("E:\\autorun.inf")                                     ? "gone"
                     : ReadBytes("E:\\autorun.inf", blocker) && blocker == blocker_ ? "the program's read-only blocker"
                                                                                    : "still the worm's"));
}

void UserDay::ScanTheSharedFolder(StepReport& r) {
  if (!program_.main_window()) {
    Check(r, false, "no program to drive");
    return;
  }
  // A colleague's copy of the kit in the shared folder, beside a clean file.
  const std::string copied = shared_ + "\\from a colleague";
  win::CreateFolderAt(copied);
  std::string bytes;
  // Three kit files under new names beside one clean file; only the first three must be listed.
  const struct {
    const char* source;
    const char* as;
  } files[] = {{"sampled_checksum.exe", "setup_game.exe"},
               {"pattern1_pure.exe", "tool.exe"},
               {"copyfile_word.txt", "copier.txt"},
               {"clean_text.txt", "letter.txt"}};
  for (const auto& f : files) {
    Check(r, ReadBytes(KitSource(f.source), bytes) && WriteBytes(copied + "\\" + f.as, bytes),
          std::string("cannot copy ") + f.source);
  }
  if (!FolderScan(r, shared_)) return;
  std::vector<std::string> listed;
  for (const auto& row : program_.Rows(kIdListView1, 7)) {
    // Only rows under shared_ count.
    if (row[0].rfind(shared_, 0) != 0) continue;
    listed.push_back(NameOf(row[0]));
    r.lines.push_back("listed: " + row[0] + " | " + row[3] + " | " + row[4]);
  }
  for (const char* name : {"setup_game.exe", "tool.exe", "copier.txt"})
    Check(r, std::find(listed.begin(), listed.end(), name) != listed.end(),
          std::string(name) + " is not listed");
  Check(r, std::find(listed.begin(), listed.end(), "letter.txt") == listed.end(),
        "the clean letter.txt is listed");
  // The scan only lists: every file is still there.
  for (const auto& f : files)
    Check(r, Exists(copied + "\\" + f.as), std::string(f.as) + " was removed by a scan");
  Linger();
  MainWindowPicture(r, "day_shared_scanned.bmp", "The shared folder on D: scanned");
}

void UserDay::ShieldCatchesACopiedThreat(StepReport& r) {
  if (!program_.main_window()) {
    Check(r, false, "no program to drive");
    return;
  }
  const std::vector<std::string> before = Containers();
  const std::string threat = drop_ + "\\worm.exe";
  std::string bytes;
  Check(r, ReadBytes(KitSource("sampled_checksum.exe"), bytes) && WriteBytes(threat, bytes),
        "cannot copy the threat to " + threat);
  r.lines.push_back("copied the test threat program to " + threat);
  // Warnings about other files (the resident sweep's look at the stick may
  // still be under way) are read and closed, as a user closes them, until
  // the one for the copied threat shows.
  HWND warning = nullptr;
  std::string location, name;
  const DWORD start = GetTickCount();
  // One 30 s budget covers all the warnings; each wait gets what is left of it.
  while (GetTickCount() - start < 30000) {
    warning = nullptr;
    WaitUntil(
        [&] {
          warning = FindProcessWindow(program_.pid(), FrmWarning::kFileClassName, true);
          return warning != nullptr;
        },
        30000 - (GetTickCount() - start), 50);
    if (!warning) break;
    location = WindowText(GetDlgItem(warning, FrmWarning::kLocationId));
    name = WindowText(GetDlgItem(warning, FrmWarning::kThreatId));
    // Warnings are told apart by their location label; the one for the copied path ends the loop
    // with warning set.
    if (location == threat) break;
    r.lines.push_back("the shield also warns about another file: " + name + " at " + location);
    // Close is pressed by posting the WM_COMMAND with BN_CLICKED that the button itself sends.
    PostMessageW(warning, WM_COMMAND, MAKEWPARAM(FrmWarning::kCloseId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(warning, FrmWarning::kCloseId)));
    WaitUntil([&] { return !IsWindow(warning) || !IsWindowVisible(warning); }, 5000);
    // Cleared so that a loop ending on its time limit leaves warning null.
    warning = nullptr;
  }
  if (!warning) {
    Check(r, false, "no warning came for " + threat);
    return;
  }
  r.lines.push_back("the shield warns: " + name + " at " + location);
  Linger();
  Picture(r, warning, "day_shield_warning.bmp", "The shield's warning for the copied threat");
  PostMessageW(warning, WM_COMMAND, MAKEWPARAM(FrmWarning::kQuarantineId, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(warning, FrmWarning::kQuarantineId)));
  const bool done = WaitUntil(
      [&] {
        // Success is read from the action label; the window stays open for the second picture.
        return WindowText(GetDlgItem(warning, FrmWarning::kActionId)) == kQuarantineDoneText;
      },
      15000);
  Check(r, done, "Quarantine File did not report success");
  Check(r, !Exists(threat), threat + " is still there");
  std::vector<std::string> added;
  for (const std::string& c : Containers())
    if (std::find(before.begin(), before.end(), c) == before.end()) added.push_back(c);
  r.lines.push_back("files quarantined: " + Join(added));
  // Exactly one new container must appear for the one threat.
  Check(r, added.size() == 1, "not one container for the threat");
  Picture(r, warning, "day_shield_quarantined.bmp", "Quarantine File pressed: the threat is stored");
  PostMessageW(warning, WM_COMMAND, MAKEWPARAM(FrmWarning::kCloseId, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(warning, FrmWarning::kCloseId)));
  WaitUntil([&] { return !IsWindowVisible(warning); }, 5000);
}

void UserDay::QuarantineWindowListsTheCatch(StepReport& r) {
  if (!program_.main_window()) {
    Check(r, false, "no program to drive");
    return;
  }
  program_.Click(ButtonControlId(FormAvButton::kQuarantineShow));
  HWND monitor = nullptr;
  if (!WaitUntil(
          [&] {
            monitor = FindProcessWindow(program_.pid(), FormQuarantine::kClassName, true);
            return monitor != nullptr;
          },
          10000)) {
    Check(r, false, "QUARANTINE SHOW showed no quarantine window");
    return;
  }
  size_t containers = 0;
  // Names ending in .part are not counted: a.bin and b.part give 1.
  for (const std::string& name : Containers())
    containers += name.size() < 5 || name.substr(name.size() - 5) != ".part";
  DWORD_PTR items = 0;
  WaitUntil(
      [&] {
        // Each count query is capped at 2 s, and the list has 5 s in all to reach the expected
        // count.
        SendMessageTimeoutW(GetDlgItem(monitor, FormQuarantine::kListId), LVM_GETITEMCOUNT, 0, 0,
                            SMTO_ABORTIFHUNG, 2000, &items);
        return items == containers;
      },
      5000);
  r.lines.push_back("the quarantine window lists " + std::to_string(items) + " file(s)");
  Check(r, items == containers,
        "the window lists " + std::to_string(items) + " of " + std::to_string(containers));
  Linger();
  Picture(r, monitor, "day_quarantine_window.bmp", "The quarantine window: every file caught today");
  PostMessageW(GetDlgItem(monitor, FormQuarantine::kBackId), BM_CLICK, 0, 0);
  Check(r, WaitUntil([&] { return !IsWindowVisible(monitor); }, 10000),
        "BACK TO MENU did not close the quarantine window");
}

void UserDay::Uninstall(StepReport& r) {
  // The id is taken before the uninstall so that ProcessEnded can be asked about it afterwards.
  const DWORD pid = RunningProgramId();
  const std::vector<std::string> kept = Containers();
  Check(r, RunUninstaller("/S /KEEPQUARANTINE"), "the uninstaller did not end");
  // Cleared whatever the uninstaller's result, so the destructor does not uninstall again.
  installed_ = false;
  // With no program running, there is nothing to end and the check passes.
  Check(r, !pid || ProcessEnded(pid, 2000), "the program still runs");
  r.lines.push_back(pid ? "the running program was ended by a close request" : "no program ran");
  std::vector<std::string> left;
  for (const std::string& name : InstalledFileNames())
    if (Exists(InstallFolder() + "\\" + name)) left.push_back(name);
  Check(r, left.empty(), "left in the program folder: " + Join(left));
  Check(r, StartUpValue().empty(), "the start-up value is still there");
  Check(r, PresentOptionValues().empty(), "options left: " + Join(PresentOptionValues()));
  std::vector<std::string> decoys;
  for (const char* path :
       {"C:\\autorun.inf", "D:\\autorun.inf", "E:\\autorun.inf", "C:\\Program Files\\Microsoft"}) {
    std::string bytes;
    if (ReadBytes(path, bytes) && bytes == blocker_) decoys.push_back(path);
  }
  r.lines.push_back("blockers left on the drives: " + Join(decoys));
  Check(r, decoys.empty(), "blockers left: " + Join(decoys));
  const std::vector<std::string> now = Containers();
  r.lines.push_back("kept, as asked: the quarantine folder with " + std::to_string(now.size()) +
                    " container(s)");
  // Whole means the same names in the same order as before the uninstall.
  Check(r, now == kept, "the quarantine was not kept whole");
}

}  // namespace karvo::test
