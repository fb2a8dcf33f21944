// The real-time shield of KARVO_AV.exe, driven from outside as a user
// would: the program installed on D: with the test files' signature
// records, the shield on from the start and watching C:, the test files
// copied into a folder of C: (a program folder: on first start only the
// system's folders are watched). The warning window comes once per threat
// and never for a clean file, a file written slowly is judged once it is
// complete, "Stop RTP" stops all of it, the options survive a restart, and
// no threat of a burst of 2,000 files is missed; the warning window's
// "Quarantine File" and the auto quarantine take a threat into the
// program's quarantine folder, in a container that gives its bytes back.
// A program a signature record names is ended, quarantined and reported
// once when it starts while the shield is on; a clean one keeps running.
// So are threats running under the names of Windows' session processes
// from a user's folder, while Wine's own processes of the system folder
// run on. No alert holds the checks: with a warning left unanswered, the
// next threat is ended as fast and its warning waits its turn, and with a
// message box open the directory monitor still checks new files.
// Screenshots of the shield window on and off and of the warning window.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "detect/byte_patterns.h"
#include "detect/eicar.h"
#include "detect/signature_db.h"
#include "remedy/activity_log.h"
#include "remedy/process_control.h"
#include "shell/windows/main_window.h"
#include "shell/windows/message_box.h"
#include "shield/shield_window.h"
#include "remedy/quarantine_store.h"
#include "shell/models/quarantine_actions.h"
#include "shield/warning_window.h"
#include "tests/win32/program_driver.h"
#include "tests/win32/ui_test_util.h"
#include "tests/win32/win_test_util.h"
#include "tools/test_files.h"
#include "winapi/file_api.h"
#include "winapi/process_snapshot.h"
#include "winapi/registry.h"
#include "winapi/system_folders.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

constexpr char kAnchorClass[] = "KARVO_AV_Program";
constexpr char kSplashClass[] = "Splash";
constexpr char kOptionsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

struct WindowSearch {
  DWORD pid;
  const char* cls;
  bool visible_only;
  std::vector<HWND> found;
};

BOOL CALLBACK MatchWindow(HWND w, LPARAM p) {
  auto* s = reinterpret_cast<WindowSearch*>(p);
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  char name[128] = "";
  GetClassNameA(w, name, sizeof name);
  if (owner == s->pid && std::strcmp(name, s->cls) == 0 && (!s->visible_only || IsWindowVisible(w)))
    s->found.push_back(w);
  return TRUE;
}

std::vector<HWND> ProcessWindows(DWORD pid, const char* cls, bool visible_only) {
  WindowSearch search{pid, cls, visible_only, {}};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}


// A click on a control, as its parent hears of it.
void Click(HWND parent, int id) {
  PostMessageW(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(parent, id)));
}

bool BoxChecked(HWND parent, int id) {
  DWORD_PTR state = 0;
  SendMessageTimeoutW(GetDlgItem(parent, id), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state);
  return state == BST_CHECKED;
}

std::string OptionValue(const char* name) {
  win::UniqueKey key;
  if (win::OpenRegistryKey(HKEY_CURRENT_USER, kOptionsKey, KEY_QUERY_VALUE, key) != ERROR_SUCCESS)
    return "";
  win::RegistryValue value;
  if (win::QueryRegistryValue(key.Get(), name, value, 4096) != ERROR_SUCCESS) return "";
  return win::RegistryValueText(value);
}

void Screenshot(HWND window, const std::string& name) {
  Sleep(300);  // painted
  int width = 0, height = 0;
  HBITMAP picture = CaptureWindow(window, width, height);
  ASSERT_NE(picture, nullptr) << name;
  SaveArtifactBmp(picture, name);
  DeleteObject(picture);
}

class ShieldProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shield's own work under test: the sweep's acting steps stay off.
    HoldProgramSweep(true);
    // Options of an earlier run would make this no first start.
    win::UniqueKey key;
    if (win::OpenRegistryKey(HKEY_CURRENT_USER, kOptionsKey, KEY_SET_VALUE, key) == ERROR_SUCCESS) {
      for (const char* name : {"warmess", "autoqua", "aqua", "sndmess", "opend", "tsmg"})
        RegDeleteValueW(key.Get(), win::Wide(name).c_str());
    }
    folder_ = MakeScratchFolder("D:", "karvo shield");
    ASSERT_FALSE(folder_.empty());
    files_ = MakeScratchFolder("D:", "shield test files");
    std::string error;
    ASSERT_TRUE(testfiles::WriteTestFiles(files_, test_files_, error)) << error;
    const std::string bin = TestBinFolder();
    for (const char* name : {"KARVO_AV.exe", "KARVO_START.exe"})
      ASSERT_TRUE(win::CopyFileTo(bin + "\\" + name, folder_ + "\\" + name, true));
    ASSERT_TRUE(win::CopyFileTo(bin + "\\KARVO_START.exe", folder_ + "\\KARVO_START.ex_", true));
    for (const char* name : {testfiles::kDatabaseFileName, testfiles::kListFileName})
      ASSERT_TRUE(win::CopyFileTo(files_ + "\\" + name, folder_ + "\\" + name, true));
    // Where the threats are dropped: a program folder of the watched drive.
    drop_ = MakeScratchFolder("C:\\Program Files", "dropped");
    ASSERT_FALSE(drop_.empty());
  }

  void TearDown() override {
    for (PROCESS_INFORMATION& p : started_) {
      if (WaitForSingleObject(p.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(p.hProcess, 99);
        WaitForSingleObject(p.hProcess, 5000);
      }
      CloseHandle(p.hProcess);
    }
  }

  // Starts the program as the launcher does and waits until it is
  // resident; its shield window.
  HWND StartProgram() {
    std::wstring command_line = win::Wide("\"" + folder_ + "\\KARVO_AV.exe\" 1");
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        win::Wide(folder_).c_str(), &si, &pi)) {
      ADD_FAILURE() << "cannot start KARVO_AV.exe: " << GetLastError();
      return nullptr;
    }
    CloseHandle(pi.hThread);
    started_.push_back(pi);
    pid_ = pi.dwProcessId;
    HWND anchor = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (anchor = FindProcessWindow(pid_, kAnchorClass)) != nullptr; },
                        20000));
    EXPECT_TRUE(WaitUntil([&] { return FindProcessWindow(pid_, kSplashClass) == nullptr; }, 15000));
    if (!anchor) return nullptr;
    main_ = static_cast<HWND>(GetPropA(anchor, "MainWindow"));
    HWND shield = static_cast<HWND>(GetPropA(anchor, "ShieldWindow"));
    EXPECT_TRUE(WaitUntil([&] { return ChildText(shield, shield_window::kIdSwitch) == "Stop RTP"; }, 5000))
        << "the shield is not on";
    return shield;
  }

  // Ends the program through the shield menu's "Exit Program".
  void EndProgram(HWND shield) {
    PostMessageW(shield, WM_COMMAND, MAKEWPARAM(shield_window::kMenuExit, 0), 0);
    HANDLE process = started_.back().hProcess;
    EXPECT_EQ(WaitForSingleObject(process, 15000), WAIT_OBJECT_0) << "the program did not end";
  }

  // A test file copied into the dropped folder under a short name (the
  // shield looks at names of fewer than 16 characters).
  std::string Drop(const std::string& test_file, const std::string& as) {
    const std::string target = drop_ + "\\" + as;
    EXPECT_TRUE(win::CopyFileTo(files_ + "\\" + test_file, target, false)) << test_file;
    return target;
  }

  std::vector<HWND> Warnings() const {
    return ProcessWindows(pid_, FrmWarning::kFileClassName, true);
  }

  // Waits for one warning window; its location text, "" when none came.
  std::string AwaitWarning(HWND& warning, DWORD timeout_ms = 15000) {
    warning = nullptr;
    WaitUntil(
        [&] {
          const std::vector<HWND> open = Warnings();
          warning = open.empty() ? nullptr : open.front();
          return warning != nullptr;
        },
        timeout_ms);
    return warning ? ChildText(warning, FrmWarning::kLocationId) : "";
  }

  void CloseWarning(HWND warning) {
    Click(warning, FrmWarning::kCloseId);
    EXPECT_TRUE(WaitUntil([&] { return Warnings().empty(); }, 5000));
  }
  // Closes one warning while others wait their turn: that window goes (the
  // next may come at once).
  void CloseWarningWithOthersWaiting(HWND warning) {
    Click(warning, FrmWarning::kCloseId);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(warning); }, 5000));
  }

  int FileThreatRows() const {
    DWORD_PTR count = 0;
    SendMessageTimeoutW(GetDlgItem(main_, kIdListView1), LVM_GETITEMCOUNT, 0, 0,
                        SMTO_ABORTIFHUNG, 2000, &count);
    return static_cast<int>(count);
  }

  // The names the program's quarantine folder holds that `before` did not.
  std::vector<std::string> NewInQuarantine(const std::vector<std::string>& before) const {
    std::vector<std::string> added;
    for (const std::string& name : QuarantineFileNames(folder_)) {
      if (std::find(before.begin(), before.end(), name) == before.end()) added.push_back(name);
    }
    return added;
  }

  // The one container that came into the quarantine folder since `before`
  // restores to the bytes of the test file `test_file`.
  void ExpectContainerOf(const std::vector<std::string>& before, const std::string& test_file) {
    const std::vector<std::string> added = NewInQuarantine(before);
    ASSERT_EQ(added.size(), 1u) << "containers added for " << test_file;
    const RestoreOutcome restored = RestoreQuarantined(folder_, added.front());
    ASSERT_TRUE(restored.restored) << added.front() << " does not restore";
    std::string expected, got;
    ASSERT_TRUE(ReadBytes(files_ + "\\" + test_file, expected));
    ASSERT_TRUE(ReadBytes(restored.target, got));
    EXPECT_EQ(got, expected) << added.front() << " restores to other bytes";
    // The restored copy leaves the folder, so only containers are counted.
    win::DeleteFileAt(restored.target);
  }

  std::string folder_, files_, drop_;
  std::vector<testfiles::TestFile> test_files_;
  std::vector<PROCESS_INFORMATION> started_;
  DWORD pid_ = 0;
  HWND main_ = nullptr;
};

TEST_F(ShieldProgramTest, AThreatCopiedOntoTheWatchedDriveIsWarnedAboutOnceUntilStopRtp) {
  HWND shield = StartProgram();
  ASSERT_NE(shield, nullptr);
  // RTP SHOW: the main window goes, the shield window comes.
  Click(main_, ButtonControlId(FormAvButton::kRtpShow));
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(shield) != FALSE; }, 5000));
  EXPECT_FALSE(IsWindowVisible(main_));
  Screenshot(shield, "shield_window_on.bmp");

  // A clean file and a threat: one warning, naming the threat.
  Drop("clean_text.txt", "clean.txt");
  const std::string threat = Drop("positional_key_hit.bin", "pk_hit.bin");
  HWND warning = nullptr;
  EXPECT_EQ(AwaitWarning(warning), threat);
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(ChildText(warning, FrmWarning::kThreatId), testfiles::kPosKeyThreat);
  Screenshot(warning, "warning_window.bmp");
  CloseWarning(warning);
  // Not again for the same file, nor for the clean one.
  Sleep(1500);
  EXPECT_TRUE(Warnings().empty()) << "a second warning";

  // Written slowly in three pieces: judged once complete (a piece alone
  // names no threat), and warned about once.
  std::string bytes;
  ASSERT_TRUE(ReadBytes(files_ + "\\positional_key_hit.bin", bytes));
  const std::string slow = drop_ + "\\slow_pk.bin";
  HANDLE file = CreateFileW(win::WidePath(slow).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const size_t piece = (bytes.size() + 2) / 3;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    DWORD written = 0;
    const DWORD n = static_cast<DWORD>(std::min(piece, bytes.size() - at));
    ASSERT_TRUE(WriteFile(file, bytes.data() + at, n, &written, nullptr));
    Sleep(400);
  }
  EXPECT_TRUE(Warnings().empty()) << "warned before the file was complete";
  CloseHandle(file);
  EXPECT_EQ(AwaitWarning(warning), slow);
  if (warning) CloseWarning(warning);
  Sleep(1500);
  EXPECT_TRUE(Warnings().empty()) << "a second warning";

  // Stop RTP: nothing is looked at any more.
  Click(shield, shield_window::kIdSwitch);
  ASSERT_TRUE(WaitUntil([&] { return ChildText(shield, shield_window::kIdSwitch) == "Start RTP"; }, 5000));
  Screenshot(shield, "shield_window_off.bmp");
  const std::string unseen = Drop("positional_key_hit.bin", "pk_off.bin");
  EXPECT_EQ(AwaitWarning(warning, 2000), "") << "a warning with the shield off";
  EXPECT_NE(Attributes(unseen), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(WaitForSingleObject(started_.back().hProcess, 0), WAIT_TIMEOUT)
      << "stopping the shield ended the program";

  // On again: the threat dropped while it was off is caught now, then a
  // new one.
  Click(shield, shield_window::kIdSwitch);
  ASSERT_TRUE(WaitUntil([&] { return ChildText(shield, shield_window::kIdSwitch) == "Stop RTP"; }, 5000));
  EXPECT_EQ(AwaitWarning(warning), unseen);
  if (warning) CloseWarning(warning);
  const std::string again = Drop("positional_key_hit.bin", "pk_again.bin");
  EXPECT_EQ(AwaitWarning(warning), again);
  if (warning) CloseWarning(warning);
}

TEST_F(ShieldProgramTest, EveryEngineNamesAThreatInAUsersFolderAndCleanFilesAreLeftAlone) {
  // The default mode watches the system's folders only; a user's folder of
  // Windows 7 lies under C:\users (the profiles' folder the system gives).
  const std::string users = MakeScratchFolder("C:\\users", "karvo drop");
  ASSERT_FALSE(users.empty());
  HWND shield = StartProgram();
  ASSERT_NE(shield, nullptr);
  ASSERT_TRUE(BoxChecked(shield, shield_window::OptionControlId(OptionControl::kAutoQua2)))
      << "not the first start's \"System Process\" mode";
  const std::string& checksum_name = test_files_[0].threat;  // sampled_checksum.exe
  ASSERT_EQ(test_files_[0].engine, "checksum");
  // A 5 MB program with a byte pattern deep inside, named beyond the 15
  // characters the heuristics look at.
  std::string big(5 << 20, '\x5A');
  big.replace(0, 2, "MZ");
  const std::string pattern = HexToBytes("e8b3b6fbff8945f033d2");
  big.replace(big.size() - 40000, pattern.size(), pattern);
  const std::string big_source = files_ + "\\five megabyte threat.exe";
  ASSERT_TRUE(WriteBytes(big_source, big));

  struct Case {
    std::string source;  // in files_
    std::string as;      // its name under C:\users
    std::string threat;  // "" for a clean file
  };
  const Case cases[] = {
      {"pattern1_pure.exe", "pattern1_pure.exe", "w32.service.exe"},
      {"checksum_list_hit.bin", "listed by the checksum list.bin", testfiles::kCrcListThreat},
      {"eicar.com", "eicar.com", std::string(kEicarThreatName)},
      {"sampled_checksum.exe", "sampled checksum program.exe", checksum_name},
      {"five megabyte threat.exe", "five megabyte threat.exe", "w32.spooler"},
      {"clean_text.txt", "clean text file.txt", ""},
      {"clean_program.exe", "clean program file.exe", ""},
      {"near_miss_changed.exe", "near miss.exe", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.as);
    const std::string target = users + "\\" + c.as;
    ASSERT_TRUE(win::CopyFileTo(files_ + "\\" + c.source, target, false));
    HWND warning = nullptr;
    if (c.threat.empty()) {
      EXPECT_EQ(AwaitWarning(warning, 2500), "") << "a warning for a clean file";
      EXPECT_NE(Attributes(target), INVALID_FILE_ATTRIBUTES) << "a clean file was taken";
    } else {
      EXPECT_EQ(AwaitWarning(warning), target);
      if (warning) {
        EXPECT_EQ(ChildText(warning, FrmWarning::kThreatId), c.threat);
      }
    }
    if (warning) CloseWarning(warning);
  }
  EndProgram(shield);
}

TEST_F(ShieldProgramTest, OptionsSurviveARestartAndABurstLosesNoThreat) {
  HWND shield = StartProgram();
  ASSERT_NE(shield, nullptr);
  const int warning_box = shield_window::OptionControlId(OptionControl::kMessageWarning);
  const int sound_box = shield_window::OptionControlId(OptionControl::kSoundWarning);
  ASSERT_TRUE(BoxChecked(shield, warning_box)) << "warnings are on at first start";
  const bool sound_off = BoxChecked(shield, sound_box);
  // Warnings off: the shield's finds become rows of the main window.
  Click(shield, warning_box);
  Click(shield, sound_box);
  ASSERT_TRUE(WaitUntil([&] { return OptionValue("warmess") == "0"; }, 5000));
  EXPECT_TRUE(WaitUntil([&] { return BoxChecked(shield, sound_box) != sound_off; }, 5000));
  const std::string sound_value = OptionValue("sndmess");
  EXPECT_EQ(sound_value, sound_off ? "0" : "1");

  EndProgram(shield);
  shield = StartProgram();
  ASSERT_NE(shield, nullptr);
  EXPECT_FALSE(BoxChecked(shield, warning_box)) << "warmess was not read back";
  EXPECT_EQ(BoxChecked(shield, sound_box), !sound_off) << "sndmess was not read back";
  EXPECT_EQ(OptionValue("sndmess"), sound_value);

  // A folder made after the start: Wine does not watch again a folder an
  // earlier process's watch had opened (the wineserver outlives it).
  drop_ = MakeScratchFolder("C:\\Program Files", "dropped again");
  ASSERT_FALSE(drop_.empty());
  Sleep(300);

  // Warnings off: a threat becomes one row of the main window's list.
  const int rows_at_start = FileThreatRows();
  Drop("positional_key_hit.bin", "pk_row.bin");
  EXPECT_TRUE(WaitUntil([&] { return FileThreatRows() > rows_at_start; }, 15000))
      << "no row";
  EXPECT_TRUE(Warnings().empty());

  // 2,000 files in one go, far beyond the change buffer; every 40th a
  // threat. Each threat gets its row; no warning window.
  const std::string burst = drop_ + "\\burst";
  ASSERT_TRUE(win::CreateFolderAt(burst));
  Sleep(500);
  std::string threat_bytes, clean_bytes;
  ASSERT_TRUE(ReadBytes(files_ + "\\positional_key_hit.bin", threat_bytes));
  ASSERT_TRUE(ReadBytes(files_ + "\\clean_text.txt", clean_bytes));
  const int rows_before = FileThreatRows();
  int threats = 0;
  for (int i = 0; i < 2000; ++i) {
    const bool threat = i % 40 == 7;
    threats += threat;
    ASSERT_TRUE(WriteBytes(burst + "\\f" + std::to_string(i) + (threat ? ".bin" : ".txt"),
                           threat ? threat_bytes : clean_bytes));
  }
  EXPECT_TRUE(WaitUntil([&] { return FileThreatRows() - rows_before >= threats; }, 120000))
      << FileThreatRows() - rows_before << " of " << threats << " threats listed";
  Sleep(2000);
  EXPECT_EQ(FileThreatRows() - rows_before, threats) << "a threat listed twice";
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(ShieldProgramTest, QuarantineFileAndAutoQuarantineTakeAThreatIntoTheQuarantine) {
  HWND shield = StartProgram();
  ASSERT_NE(shield, nullptr);
  std::vector<std::string> before = QuarantineFileNames(folder_);

  // The warning window's "Quarantine File": while the file is held open
  // without sharing it cannot be stored, the window says so and the file
  // stays; once let go it goes into the quarantine.
  const std::string warned = Drop("positional_key_hit.bin", "pk_warned.bin");
  HWND warning = nullptr;
  ASSERT_EQ(AwaitWarning(warning), warned);
  HANDLE held = CreateFileW(win::WidePath(warned).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Click(warning, FrmWarning::kQuarantineId);
  EXPECT_TRUE(WaitUntil(
      [&] { return ChildText(warning, FrmWarning::kActionId) == kQuarantineFailedText; }, 10000))
      << ChildText(warning, FrmWarning::kActionId);
  CloseHandle(held);
  EXPECT_NE(Attributes(warned), INVALID_FILE_ATTRIBUTES) << "a file not stored is gone";
  EXPECT_TRUE(NewInQuarantine(before).empty()) << "a container of a file not stored";
  Click(warning, FrmWarning::kQuarantineId);
  EXPECT_TRUE(WaitUntil(
      [&] { return ChildText(warning, FrmWarning::kActionId) == kQuarantineDoneText; }, 10000))
      << ChildText(warning, FrmWarning::kActionId);
  EXPECT_EQ(Attributes(warned), INVALID_FILE_ATTRIBUTES) << "the warned file is still there";
  ExpectContainerOf(before, "positional_key_hit.bin");
  Screenshot(warning, "warning_window_quarantined.bmp");
  CloseWarning(warning);

  // Auto quarantine (warnings off): a threat copied in goes into the
  // quarantine by itself, its row with it; a clean file stays as it was.
  Click(shield, shield_window::OptionControlId(OptionControl::kMessageWarning));
  ASSERT_TRUE(WaitUntil([&] { return OptionValue("warmess") == "0"; }, 5000));
  Click(shield, shield_window::OptionControlId(OptionControl::kAutoQuaWarning));
  ASSERT_TRUE(WaitUntil([&] { return OptionValue("autoqua") == "1"; }, 5000));
  before = QuarantineFileNames(folder_);
  const int rows_before = FileThreatRows();
  const std::string clean = Drop("clean_text.txt", "clean_aq.txt");
  const std::string threat = Drop("positional_key_hit.bin", "pk_auto.bin");
  EXPECT_TRUE(WaitUntil([&] { return Attributes(threat) == INVALID_FILE_ATTRIBUTES; }, 15000))
      << "the threat stayed in its folder";
  EXPECT_TRUE(WaitUntil([&] { return !NewInQuarantine(before).empty(); }, 5000));
  ExpectContainerOf(before, "positional_key_hit.bin");
  EXPECT_TRUE(WaitUntil([&] { return FileThreatRows() == rows_before; }, 5000))
      << "the quarantined threat's row stayed";
  EXPECT_TRUE(Warnings().empty());
  std::string clean_bytes, expected_clean;
  ASSERT_TRUE(ReadBytes(files_ + "\\clean_text.txt", expected_clean));
  EXPECT_TRUE(ReadBytes(clean, clean_bytes)) << "the clean file is gone";
  EXPECT_EQ(clean_bytes, expected_clean);
}

}  // namespace
}  // namespace karvo::test

namespace karvo::test {
namespace {

// Starts `exe` with `args`; its process (also kept for the tear-down).
PROCESS_INFORMATION StartHelper(const std::string& exe, const std::string& args,
                                std::vector<PROCESS_INFORMATION>& started) {
  std::wstring line = win::Wide("\"" + exe + "\" " + args);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &si, &pi)) {
    ADD_FAILURE() << "cannot start " << exe << ": " << GetLastError();
    return pi;
  }
  CloseHandle(pi.hThread);
  started.push_back(pi);
  return pi;
}

// The heartbeat count process_probe writes ("<pid> <count>"); -1 when none.
long Heartbeat(const std::string& path) {
  std::string text;
  if (!ReadBytes(path, text)) return -1;
  const size_t space = text.find(' ');
  return space == std::string::npos ? -1 : std::strtol(text.c_str() + space + 1, nullptr, 10);
}

bool SamePath(const std::string& a, const std::string& b) {
  return lstrcmpiW(win::Wide(a).c_str(), win::Wide(b).c_str()) == 0;
}

// Adds a record naming `program`'s file to the program's signature records.
void NameInRecords(const std::string& program_folder, const std::string& program,
                   const std::string& threat) {
  const std::string database = program_folder + "\\" + testfiles::kDatabaseFileName;
  SignatureLoadResult loaded = LoadSignatureDatabase(database);
  ASSERT_TRUE(loaded.ok()) << loaded.ErrorMessage();
  loaded.database.records.push_back({threat, "", PositionalKey(program), "", ""});
  ASSERT_EQ(SaveSignatureDatabase(database, loaded.database), FileStatus::kOk);
}

// The running processes whose image is `name` in the system folder (Wine's
// own).
std::vector<DWORD> SystemFolderProcesses(const std::string& name) {
  std::vector<DWORD> pids;
  const std::string image = win::SystemDirectory() + "\\" + name;
  for (const win::ProcessRecord& r : win::SnapshotProcesses()) {
    if (SamePath(ProcessPathById(r.pid), image)) pids.push_back(r.pid);
  }
  return pids;
}

bool StillRunning(DWORD pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (process == nullptr) return false;
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

}  // namespace

// A program whose file a signature record names, started while the shield
// is on, is ended, its file taken into the quarantine and reported in one
// warning; a clean program started beside it keeps running.
TEST_F(ShieldProgramTest, AThreatProgramStartedWhileTheShieldIsOnIsEndedOnceAndQuarantined) {
  const std::string bin = TestBinFolder();
  const std::string tools = MakeScratchFolder("D:", "started programs");
  ASSERT_FALSE(tools.empty());
  const std::string threat = tools + "\\thr.exe", clean = tools + "\\clean.exe";
  ASSERT_TRUE(win::CopyFileTo(bin + "\\hold_file_helper.exe", threat, false));
  ASSERT_TRUE(win::CopyFileTo(bin + "\\process_probe.exe", clean, false));
  const std::string key = PositionalKey(threat);
  ASSERT_NE(key, PositionalKey(clean)) << "the clean program would be named too";
  std::string threat_bytes;
  ASSERT_TRUE(ReadBytes(threat, threat_bytes));
  // The program's records name the threat program's file.
  const std::string database = folder_ + "\\" + testfiles::kDatabaseFileName;
  SignatureLoadResult loaded = LoadSignatureDatabase(database);
  ASSERT_TRUE(loaded.ok()) << loaded.ErrorMessage();
  loaded.database.records.push_back({"KARVO.Test.Running", "", key, "", ""});
  ASSERT_EQ(SaveSignatureDatabase(database, loaded.database), FileStatus::kOk);

  HWND shield = StartProgram();
  ASSERT_NE(shield, nullptr);
  const std::vector<std::string> before = QuarantineFileNames(folder_);

  const std::string heartbeat = tools + "\\beat.txt";
  PROCESS_INFORMATION clean_run = StartHelper(clean, "\"" + heartbeat + "\"", started_);
  PROCESS_INFORMATION threat_run =
      StartHelper(threat, "\"" + heartbeat + "\" \"" + tools + "\\ready.txt\"", started_);
  ASSERT_NE(threat_run.hProcess, nullptr);

  HWND warning = nullptr;
  const std::string location = AwaitWarning(warning);
  ASSERT_NE(warning, nullptr) << "the running threat was not reported";
  EXPECT_TRUE(SamePath(location, threat)) << location;
  EXPECT_EQ(WaitForSingleObject(threat_run.hProcess, 5000), WAIT_OBJECT_0) << "still running";
  EXPECT_FALSE(win::Exists(threat));
  const std::vector<std::string> added = NewInQuarantine(before);
  ASSERT_EQ(added.size(), 1u);
  const RestoreOutcome restored = RestoreQuarantined(folder_, added.front());
  ASSERT_TRUE(restored.restored);
  std::string back;
  ASSERT_TRUE(ReadBytes(restored.target, back));
  EXPECT_EQ(back, threat_bytes);
  win::DeleteFileAt(restored.target);
  CloseWarning(warning);

  // Many ticks later: no second warning for the same finding, and the clean
  // program still makes progress.
  const long beat = Heartbeat(heartbeat);
  Sleep(1500);
  EXPECT_TRUE(Warnings().empty()) << "the finding was reported again";
  EXPECT_EQ(WaitForSingleObject(clean_run.hProcess, 0), WAIT_TIMEOUT) << "the clean program ended";
  EXPECT_GT(Heartbeat(heartbeat), beat) << "the clean program is held";
  EndProgram(shield);
}

// A start-up value named after a Windows program, written while the shield
// is on (the sweep's own check held off): the process watcher lists it in
// "Register Infected" as a suspected string value, ends the program of that
// name while a bystander runs, and with autoqua "1" deletes the value after
// the activity log took it down, the row then reading "Deleted".
TEST_F(ShieldProgramTest, ASuspiciousStartupValueIsListedItsProgramEndedAndTheValueDeleted) {
  const std::string bin = TestBinFolder();
  const std::string tools = MakeScratchFolder("D:", "impostor programs");
  ASSERT_FALSE(tools.empty());
  const std::string impostor = tools + "\\wuauclt.exe", bystander = tools + "\\bystander.exe";
  ASSERT_TRUE(win::CopyFileTo(bin + "\\process_probe.exe", impostor, false));
  ASSERT_TRUE(win::CopyFileTo(bin + "\\process_probe.exe", bystander, false));
  PROCESS_INFORMATION impostor_run =
      StartHelper(impostor, "\"" + tools + "\\a.txt\"", started_);
  PROCESS_INFORMATION bystander_run =
      StartHelper(bystander, "\"" + tools + "\\b.txt\"", started_);
  ASSERT_NE(impostor_run.hProcess, nullptr);
  ASSERT_NE(bystander_run.hProcess, nullptr);

  // Processes ended alone ("tsmg" set, or start-up clears the end mode),
  // read at start-up; the auto-delete once the program runs (its first
  // start writes it off), which the sweep reads again.
  win::UniqueKey key;
  ASSERT_EQ(win::CreateRegistryKey(HKEY_CURRENT_USER, kOptionsKey, KEY_SET_VALUE, key),
            ERROR_SUCCESS);
  for (const char* option : {"opend", "tsmg"})
    ASSERT_EQ(win::SetRegistryText(key.Get(), option, "1", REG_SZ), ERROR_SUCCESS) << option;
  HWND shield = StartProgram();
  ASSERT_NE(shield, nullptr);
  ProgramUnderTest program;
  ASSERT_TRUE(program.Attach(pid_));
  ASSERT_EQ(win::SetRegistryText(key.Get(), "autoqua", "1", REG_SZ), ERROR_SUCCESS);
  ASSERT_TRUE(WaitUntil([&] { return BoxChecked(shield, shield_window::OptionControlId(
                                                           OptionControl::kAutoQuaWarning)); },
                        10000))
      << "the options were not read again";
  ASSERT_EQ(WaitForSingleObject(impostor_run.hProcess, 0), WAIT_TIMEOUT);

  ASSERT_EQ(win::SetRegistryText(key.Get(), "wuauclt", impostor, REG_SZ), ERROR_SUCCESS);
  EXPECT_EQ(WaitForSingleObject(impostor_run.hProcess, 15000), WAIT_OBJECT_0)
      << "wuauclt.exe still runs";
  EXPECT_TRUE(WaitUntil([&] { return OptionValue("wuauclt").empty(); }, 10000))
      << "the value stayed";
  EXPECT_EQ(WaitForSingleObject(bystander_run.hProcess, 0), WAIT_TIMEOUT)
      << "the bystander was ended";

  ASSERT_TRUE(program.ShowMainWindow());
  const std::string location = "HKEY_CURRENT_USER\\" + std::string(kOptionsKey) + "\\wuauclt";
  std::vector<std::string> listed;
  EXPECT_TRUE(WaitUntil(
      [&] {
        for (const std::vector<std::string>& row : program.Rows(kIdLVRegDet, 4)) {
          if (row[1] == location) {
            listed = row;
            return true;
          }
        }
        return false;
      },
      5000))
      << "no \"Register Infected\" row for " << location;
  if (!listed.empty()) {
    EXPECT_EQ(listed[0], "wuauclt");
    EXPECT_EQ(listed[2], "Suspected String Value");
    EXPECT_EQ(listed[3], "Deleted");
  }
  std::string log;
  ASSERT_TRUE(ReadBytes(ActivityLogPath(folder_), log));
  EXPECT_NE(log.find("Deleting registry value: key HKEY_CURRENT_USER\\" + std::string(kOptionsKey) +
                     ", name \"wuauclt\", type REG_SZ, data \"" + impostor + "\""),
            std::string::npos)
      << log;
  for (const char* option : {"autoqua", "opend", "tsmg"})
    RegDeleteValueW(key.Get(), win::Wide(option).c_str());
  EndProgram(shield);
}

// Threats running as Windows' session processes from a user's folder are
// judged like any program: each is ended and its file quarantined (and
// restorable), while Wine's services.exe in the system folder runs on. The
// warnings are left unanswered meanwhile: they wait their turn, one window
// at a time, one per threat.
TEST_F(ShieldProgramTest, ThreatsUnderWindowsNamesInAUsersFolderAreEndedAndQuarantined) {
  const std::string bin = TestBinFolder();
  const std::string app_data = win::SpecialFolder(0x1A);  // CSIDL_APPDATA
  ASSERT_FALSE(app_data.empty());
  const std::string user_folder = MakeScratchFolder(app_data, "impostors");
  ASSERT_FALSE(user_folder.empty());
  std::vector<std::string> threats;
  for (const char* name : {"csrss.exe", "lsass.exe", "winlogon.exe", "services.exe", "smss.exe"}) {
    threats.push_back(user_folder + "\\" + name);
    ASSERT_TRUE(win::CopyFileTo(bin + "\\hold_file_helper.exe", threats.back(), false)) << name;
  }
  std::string threat_bytes;
  ASSERT_TRUE(ReadBytes(threats.front(), threat_bytes));
  NameInRecords(folder_, threats.front(), "KARVO.Test.Impostor");
  const std::vector<DWORD> wine_services = SystemFolderProcesses("services.exe");
  ASSERT_FALSE(wine_services.empty()) << "Wine's services.exe is not running";

  HWND shield = StartProgram();
  ASSERT_NE(shield, nullptr);
  const std::vector<std::string> before = QuarantineFileNames(folder_);
  std::vector<PROCESS_INFORMATION> runs;
  for (size_t i = 0; i < threats.size(); ++i) {
    // Each holds its own file open, as a worm keeps its file in use.
    runs.push_back(StartHelper(threats[i], "\"" + threats[i] + "\" \"" + user_folder + "\\ready" +
                                               std::to_string(i) + ".txt\"",
                               started_));
    ASSERT_NE(runs.back().hProcess, nullptr) << threats[i];
  }
  for (size_t i = 0; i < threats.size(); ++i) {
    EXPECT_EQ(WaitForSingleObject(runs[i].hProcess, 20000), WAIT_OBJECT_0)
        << threats[i] << " still runs";
  }
  for (DWORD pid : wine_services) EXPECT_TRUE(StillRunning(pid)) << "Wine's services.exe ended";
  for (const std::string& threat : threats) {
    EXPECT_TRUE(WaitUntil([&] { return !win::Exists(threat); }, 5000)) << threat << " stayed";
  }
  const std::vector<std::string> added = NewInQuarantine(before);
  EXPECT_EQ(added.size(), threats.size());
  for (const std::string& name : added) {
    const RestoreOutcome restored = RestoreQuarantined(folder_, name);
    ASSERT_TRUE(restored.restored) << name << " does not restore";
    std::string back;
    ASSERT_TRUE(ReadBytes(restored.target, back));
    EXPECT_EQ(back, threat_bytes) << name;
    win::DeleteFileAt(restored.target);
  }

  // One warning window at a time; each threat's comes once.
  std::vector<std::string> warned;
  for (size_t i = 0; i < threats.size(); ++i) {
    HWND warning = nullptr;
    const std::string location = AwaitWarning(warning, 5000);
    if (!warning) break;
    EXPECT_EQ(Warnings().size(), 1u);
    warned.push_back(location);
    CloseWarningWithOthersWaiting(warning);
  }
  ASSERT_EQ(warned.size(), threats.size());
  for (const std::string& threat : threats) {
    EXPECT_EQ(std::count_if(warned.begin(), warned.end(),
                            [&](const std::string& w) { return SamePath(w, threat); }),
              1)
        << threat;
  }
  Sleep(1500);
  EXPECT_TRUE(Warnings().empty()) << "a finding was reported again";
  EndProgram(shield);
}

// A warning left unanswered holds nothing: a second threat started
// meanwhile is ended as the first was, and its warning comes once the first
// is closed.
TEST_F(ShieldProgramTest, ASecondThreatIsEndedWhileAWarningWaitsForTheUser) {
  const std::string bin = TestBinFolder();
  const std::string tools = MakeScratchFolder("D:", "unanswered");
  ASSERT_FALSE(tools.empty());
  const std::string first = tools + "\\first.exe", second = tools + "\\second.exe";
  ASSERT_TRUE(win::CopyFileTo(bin + "\\hold_file_helper.exe", first, false));
  ASSERT_TRUE(win::CopyFileTo(bin + "\\hold_file_helper.exe", second, false));
  NameInRecords(folder_, first, "KARVO.Test.Running");

  HWND shield = StartProgram();
  ASSERT_NE(shield, nullptr);
  PROCESS_INFORMATION first_run =
      StartHelper(first, "\"" + first + "\" \"" + tools + "\\ready1.txt\"", started_);
  ASSERT_NE(first_run.hProcess, nullptr);
  HWND warning = nullptr;
  ASSERT_TRUE(SamePath(AwaitWarning(warning), first));
  EXPECT_EQ(WaitForSingleObject(first_run.hProcess, 5000), WAIT_OBJECT_0);

  // The first warning stays open: the user has not answered.
  const DWORD started_at = GetTickCount();
  PROCESS_INFORMATION second_run =
      StartHelper(second, "\"" + second + "\" \"" + tools + "\\ready2.txt\"", started_);
  ASSERT_NE(second_run.hProcess, nullptr);
  EXPECT_EQ(WaitForSingleObject(second_run.hProcess, 5000), WAIT_OBJECT_0)
      << "the second threat runs on while the first warning waits";
  const DWORD took = GetTickCount() - started_at;
  EXPECT_TRUE(WaitUntil([&] { return !win::Exists(second); }, 5000)) << "not quarantined";
  EXPECT_EQ(Warnings().size(), 1u) << "a second warning window beside the first";
  EXPECT_TRUE(SamePath(ChildText(Warnings().front(), FrmWarning::kLocationId), first));
  std::printf("second threat ended %lu ms after its start, a warning open\n",
              static_cast<unsigned long>(took));

  CloseWarningWithOthersWaiting(warning);
  EXPECT_TRUE(SamePath(AwaitWarning(warning, 5000), second));
  if (warning) CloseWarning(warning);
  EndProgram(shield);
}

// A message box waiting for the user holds nothing either: the directory
// monitor checks a threat copied onto the watched drive while the box is
// open.
TEST_F(ShieldProgramTest, TheDirectoryMonitorChecksWhileAMessageBoxWaits) {
  HWND shield = StartProgram();
  ASSERT_NE(shield, nullptr);
  // QUARANTINE with an empty list: the program's box says so and waits.
  Click(main_, ButtonControlId(FormAvButton::kFileQuarantine));
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] {
        box = FindProcessWindow(pid_, FrmPesanBox::kClassName, true);
        return box != nullptr;
      },
      10000))
      << "no message box";
  const std::string threat = Drop("positional_key_hit.bin", "pk_box.bin");
  HWND warning = nullptr;
  EXPECT_EQ(AwaitWarning(warning), threat) << "the file waited for the box";
  EXPECT_TRUE(IsWindowVisible(box)) << "the box went before the warning came";
  PostMessageW(GetDlgItem(box, FrmPesanBox::kOkId), BM_CLICK, 0, 0);
  if (warning) CloseWarning(warning);
  EndProgram(shield);
}

}  // namespace karvo::test
