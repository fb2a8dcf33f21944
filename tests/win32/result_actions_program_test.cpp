// The result tabs and the action buttons of KARVO_AV.exe, driven from
// outside as a user drives them: a Run value naming a file that carries a
// sampled-checksum signature, a byte-pattern copy in the scanned folder and
// a running program that carries the signature; START SCAN lists them (and
// ends the program, offering the system scan), CLEAN ALL under the tabs repairs the registry,
// DELETE SELECTED FILE under the file list and DELETE ALL FILE under the
// tabs remove the files. Screenshots of the tabbed lists with findings are
// kept as artifacts. Every value the program repairs is put back after.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "shell/models/main_window_model.h"
#include "detect/checksum_detect.h"
#include "shell/windows/main_window.h"
#include "shield/shield_window.h"
#include "tests/win32/probe_util.h"
#include "tests/win32/program_driver.h"
#include "tests/win32/ui_test_util.h"
#include "tests/win32/win_test_util.h"
#include "tools/test_files.h"
#include "winapi/file_api.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

constexpr char kDone[] = "File Scan done!";
constexpr char kBoxClass[] = "FrmPesanBox";
constexpr int kBoxLabelId = 100;
constexpr char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

using Rows = std::vector<std::vector<std::string>>;

// Waits for the program's message box to show `text` in full and closes it
// with OK. The text it showed (typed out, a space at each end), or "".
std::string AnswerBox(DWORD pid) {
  HWND box = nullptr;
  std::string shown, last;
  // Typed out a character at a time: done once it stops growing.
  WaitUntil(
      [&] {
        box = FindProcessWindow(pid, kBoxClass);
        if (!box || !IsWindowVisible(box)) return false;
        const std::string now = ChildText(box, kBoxLabelId);
        const bool settled = !now.empty() && now == last;
        last = now;
        Sleep(200);
        return settled;
      },
      20000);
  shown = last;
  if (box) PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000);
  return shown;
}

// A registry location as the lists show it: root, key and value name.
struct Place {
  HKEY root = nullptr;
  std::string key, name;
};
std::optional<Place> PlaceOf(const std::string& location) {
  const struct {
    const char* name;
    HKEY root;
  } roots[] = {{"HKEY_CLASSES_ROOT\\", HKEY_CLASSES_ROOT},
               {"HKEY_CURRENT_USER\\", HKEY_CURRENT_USER},
               {"HKEY_LOCAL_MACHINE\\", HKEY_LOCAL_MACHINE}};
  for (const auto& r : roots) {
    if (location.rfind(r.name, 0) != 0) continue;
    const std::string rest = location.substr(std::string(r.name).size());
    const size_t slash = rest.find_last_of('\\');
    if (slash == std::string::npos) return std::nullopt;
    std::string name = rest.substr(slash + 1);
    if (name == "(Default)") name.clear();
    return Place{r.root, rest.substr(0, slash), name};
  }
  return std::nullopt;
}

struct SavedValue {
  Place place;
  bool existed = false;
  DWORD type = 0;
  std::vector<BYTE> data;
};

SavedValue Save(const Place& place) {
  SavedValue saved;
  saved.place = place;
  HKEY k = nullptr;
  if (RegOpenKeyExW(place.root, win::Wide(place.key).c_str(), 0, KEY_QUERY_VALUE, &k) !=
      ERROR_SUCCESS) {
    return saved;
  }
  DWORD size = 0;
  const std::wstring name = win::Wide(place.name);
  if (RegQueryValueExW(k, name.c_str(), nullptr, &saved.type, nullptr, &size) == ERROR_SUCCESS) {
    saved.data.resize(size);
    saved.existed = RegQueryValueExW(k, name.c_str(), nullptr, &saved.type, saved.data.data(),
                                     &size) == ERROR_SUCCESS;
  }
  RegCloseKey(k);
  return saved;
}

void PutBack(const SavedValue& saved) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(saved.place.root, win::Wide(saved.place.key).c_str(), 0, KEY_SET_VALUE, &k) !=
      ERROR_SUCCESS) {
    return;
  }
  const std::wstring name = win::Wide(saved.place.name);
  if (saved.existed) {
    RegSetValueExW(k, name.c_str(), 0, saved.type, saved.data.data(),
                   static_cast<DWORD>(saved.data.size()));
  } else {
    RegDeleteValueW(k, name.c_str());
  }
  RegCloseKey(k);
}

bool SetRunValue(const std::string& name, const std::string& data) {
  HKEY k = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, win::Wide(kRun).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                      nullptr, &k, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const std::wstring wide = win::Wide(data);
  const LONG status =
      RegSetValueExW(k, win::Wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                     static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(k);
  return status == ERROR_SUCCESS;
}

class ResultActionsProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_folder_ = MakeScratchFolder("D:", "karvo actions program");
    ASSERT_FALSE(program_folder_.empty());
    ASSERT_TRUE(program_.Install(TestBinFolder(), program_folder_));
  }
  void TearDown() override {
    program_.End();
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) PutBack(*it);
  }

  bool WaitForScanEnd() {
    return WaitUntil(
        [&] {
          return program_.Text(kIdLblPesan) == kDone &&
                 program_.Text(ButtonControlId(FormAvButton::kStartScan)) == "START SCAN";
        },
        240000, 20);
  }
  // The tab strip's arrow keys, as a user presses them on it.
  void MoveTab(WPARAM key) {
    PostMessageW(GetDlgItem(program_.main_window(), kIdTabDet), WM_KEYDOWN, key, 0);
  }
  bool ListShown(int id) {
    return WaitUntil([&] { return program_.Visible(id); }, 5000);
  }

  std::string program_folder_;
  ProgramUnderTest program_;
  std::vector<SavedValue> saved_;
};

TEST_F(ResultActionsProgramTest, ScanListsTheRunValueAndTheButtonsRemoveWhatTheRowsName) {
  const std::string pid = std::to_string(GetCurrentProcessId());
  const std::string files = MakeScratchFolder("D:", "actions files");
  const std::string tree = MakeScratchFolder("D:", "actions tree");
  std::vector<testfiles::TestFile> written;
  std::string error;
  ASSERT_TRUE(testfiles::WriteTestFiles(files, written, error)) << error;
  std::string threat;
  for (const testfiles::TestFile& f : written) {
    if (f.name == "sampled_checksum.exe") threat = f.threat;
  }
  const std::string sig = files + "\\sig-" + pid + ".exe";
  const std::string worm = tree + "\\worm-" + pid + ".exe";
  ASSERT_TRUE(win::CopyFileTo(files + "\\sampled_checksum.exe", sig, false));
  ASSERT_TRUE(win::CopyFileTo(files + "\\pattern1_pure.exe", worm, false));
  ASSERT_TRUE(WriteBytes(tree + "\\notes.txt", "nothing to see"));
  const std::string value = "KarvoTabs" + pid;
  saved_.push_back(Save({HKEY_CURRENT_USER, kRun, value}));
  ASSERT_TRUE(SetRunValue(value, "\"" + sig + "\" /min"));

  // A running program whose file carries the signature in its header
  // padding, and a clean one beside it.
  std::string signature, image;
  ASSERT_TRUE(ReadBytes(files + "\\sampled_checksum.exe", signature));
  ASSERT_TRUE(ReadBytes(TestBinFolder() + "\\padded_probe.exe", image));
  const size_t from = kSamplePositionA - 1, to = kSamplePositionC + kSampleLastIndex;
  ASSERT_GE(image.size(), to);
  image.replace(from, to - from, signature.substr(from, to - from));
  const std::string running = files + "\\running-" + pid + ".exe";
  ASSERT_TRUE(WriteBytes(running, image));

  ASSERT_TRUE(program_.Start("1"));
  // With the shield on, its process watcher ends the infected program as
  // soon as it runs: the process scan is what this test looks at, so the
  // shield is switched off first ("Stop RTP"), as a user may have done.
  HWND shield = program_.shield_window();
  PostMessageW(shield, WM_COMMAND, MAKEWPARAM(shield_window::kIdSwitch, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(shield, shield_window::kIdSwitch)));
  ASSERT_TRUE(
      WaitUntil([&] { return ChildText(shield, shield_window::kIdSwitch) == "Start RTP"; }, 5000));
  ProbeSet probes;
  ProbeSet::Probe* infected = probes.Launch(running);
  ProbeSet::Probe* bystander = probes.Start(files + "\\bystander-" + pid + ".exe");
  ASSERT_NE(infected, nullptr);
  ASSERT_NE(bystander, nullptr);
  ASSERT_TRUE(program_.ShowMainWindow());
  program_.Click(ButtonControlId(FormAvButton::kStartScan));
  ASSERT_TRUE(program_.AnswerFolderDialog(tree));
  // The area scan's first step ends the program and offers the system scan.
  EXPECT_EQ(AnswerBox(program_.pid()),
            " System was infected by " + threat + " Virus! KARVO will scan your system ");
  EXPECT_TRUE(HasEnded(*infected));
  ASSERT_TRUE(WaitForScanEnd());
  EXPECT_TRUE(MakesProgress(*bystander));
  const Rows processes = program_.Rows(kIdLVProcDet, 4);
  ASSERT_EQ(processes.size(), 1u);
  EXPECT_EQ(processes[0], (std::vector<std::string>{threat, "running-" + pid + ".exe",
                                                     std::to_string(infected->pid), "Killed"}));

  // The registry list names the Run value with its threat; the threat list
  // names its file.
  const Rows registry = program_.Rows(kIdLVRegDet, 4);
  const auto mine = std::find_if(registry.begin(), registry.end(),
                                 [&](const auto& row) { return row[0] == value; });
  ASSERT_NE(mine, registry.end());
  EXPECT_EQ((*mine)[1], "HKEY_CURRENT_USER\\" + std::string(kRun) + "\\" + value);
  EXPECT_EQ((*mine)[2], threat + " Value");
  EXPECT_EQ(program_.Text(kIdLblJmlRegInfected), std::to_string(registry.size()));
  const Rows threats = program_.Rows(kIdLVDetect, 4);
  EXPECT_TRUE(std::any_of(threats.begin(), threats.end(), [&](const auto& row) {
    return row[1] == sig && row[0] == threat && row[2] == "Executable File";
  }));
  // Every value the repair may touch is put back after the test.
  for (const auto& row : registry) {
    if (std::optional<Place> place = PlaceOf(row[1])) saved_.push_back(Save(*place));
  }

  program_.Click(ButtonControlId(FormAvButton::kOpen));
  ASSERT_TRUE(WaitUntil([&] { return !program_.Visible(kIdIntroAnimation); }, 5000));
  Sleep(300);
  program_.SaveMainWindowPicture("result_tabs_threat_list.bmp");
  MoveTab(VK_RIGHT);
  ASSERT_TRUE(ListShown(kIdLVRegDet)) << "the tab strip did not switch";
  Sleep(300);
  program_.SaveMainWindowPicture("result_tabs_register_infected.bmp");
  MoveTab(VK_RIGHT);
  ASSERT_TRUE(ListShown(kIdLVProcDet));
  Sleep(300);
  program_.SaveMainWindowPicture("result_tabs_scan_process.bmp");
  MoveTab(VK_LEFT);
  ASSERT_TRUE(ListShown(kIdLVRegDet));

  // CLEAN ALL FILE under the tabs: every registry row repaired.
  program_.Click(ButtonControlId(FormAvButton::kTabCleanAll));
  EXPECT_EQ(AnswerBox(program_.pid()), " Virus has been cleaned! ");
  HKEY run = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, win::Wide(kRun).c_str(), 0, KEY_QUERY_VALUE, &run),
            ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExW(run, win::Wide(value).c_str(), nullptr, nullptr, nullptr, nullptr),
            ERROR_FILE_NOT_FOUND);
  RegCloseKey(run);
  for (const auto& row : program_.Rows(kIdLVRegDet, 4)) {
    EXPECT_TRUE(row[3] == "Cleaned" || row[3] == "Fixed") << row[1] << ": " << row[3];
  }
  Sleep(300);
  program_.SaveMainWindowPicture("result_tabs_register_repaired.bmp");

  // DELETE SELECTED FILE under the file list: its one row, the last found.
  const Rows before = program_.Rows(kIdListView1, 7);
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0][5], worm);
  program_.Click(ButtonControlId(FormAvButton::kFileDeleteSelected));
  EXPECT_EQ(AnswerBox(program_.pid()), " Virus has been deleted!  ");
  EXPECT_FALSE(win::Exists(worm));
  EXPECT_EQ(program_.Rows(kIdListView1, 7)[0][4], "Deleted");
  EXPECT_EQ(program_.Text(kIdLblJmlDel), "1");
  EXPECT_TRUE(win::Exists(tree + "\\notes.txt"));

  // DELETE ALL FILE under the threat list: the Run value's file goes.
  MoveTab(VK_LEFT);
  ASSERT_TRUE(ListShown(kIdLVDetect));
  program_.Click(ButtonControlId(FormAvButton::kTabDeleteAll));
  EXPECT_EQ(AnswerBox(program_.pid()), " Virus has been deleted ");
  EXPECT_FALSE(win::Exists(sig));
  EXPECT_FALSE(win::Exists(running)) << "the ended program's file is a listed threat";
  EXPECT_TRUE(win::Exists(files + "\\clean_program.exe"));
  for (const auto& row : program_.Rows(kIdLVDetect, 4)) {
    if (row[1] == sig) {
      EXPECT_EQ(row[3], "Deleted");
    }
  }
}

}  // namespace
}  // namespace karvo::test
