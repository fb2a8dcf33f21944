// The quarantine from the windows, in this process, on real files: the main
// window's QUARANTINE FILE and QUARANTINE ALL (rows with check boxes, the
// counter, the messages), the auto-delete of shield detections with the
// drives' autorun.inf files, and the quarantine monitor FormQuarantine
// (its list, RESTORE, the frames, BACK TO MENU), with a screenshot of the
// monitor with entries. Messages go to a recording box that answers OK.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "quarantine/cls_qua.h"
#include "remedy/activity_log.h"
#include "remedy/quarantine_store.h"
#include "shell/program/program_files.h"
#include "shell/models/main_window_reports.h"
#include "shell/models/quarantine_actions.h"
#include "shell/models/quarantine_window_model.h"
#include "shell/windows/main_window.h"
#include "shell/windows/quarantine_monitor.h"
#include "tests/win32/ui_test_util.h"
#include "tests/win32/win_test_util.h"
#include "winapi/file_api.h"
#include "winapi/find_files.h"
#include "winapi/run_program.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

// Stands in for the message box: it records the text of each message in order and answers OK to
// all of them, so every confirmation goes ahead and the tests can compare `shown` with the exact
// sequence they expect.
class RecordingBox final : public MessageBoxPort {
 public:
  // Ignores everything in the request except its text, and always answers kMessageOk.
  std::string Show(const MessageBoxRequest& request) override {
    shown.push_back(request.text);
    return kMessageOk;
  }
  std::vector<std::string> shown;
};

// Records each tone as a (hertz, milliseconds) pair instead of playing it, so a test can compare
// the whole sequence at once.
class RecordingBeeper final : public Beeper {
 public:
  void Tone(unsigned hertz, unsigned milliseconds) override { tones.emplace_back(hertz, milliseconds); }
  std::vector<std::pair<unsigned, unsigned>> tones;
};

// Attributes gives INVALID_FILE_ATTRIBUTES for any path it cannot query, so a missing file and one
// whose attributes cannot be read both count as absent here.
bool Exists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

int ItemCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

// The zeroed LVITEMA asks for sub-item 0, the row's first column. Text longer than the 512-byte
// buffer comes back cut short, and a failed call leaves the buffer empty, so the function returns
// "".
std::string ItemText(HWND list, int item) {
  char text[512] = "";
  LVITEMA lv{};
  lv.pszText = text;
  lv.cchTextMax = sizeof(text);
  SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lv));
  return text;
}

// What the user does in a list view: tick or untick a row's box, select a
// row alone.
void SetTicked(HWND list, int item, bool ticked) {
  // In a list view with check boxes, state image 1 is the empty box and 2 the ticked one. The mask
  // limits the change to the state-image bits, so selection and focus stay as they are.
  LVITEMA state{};
  state.stateMask = LVIS_STATEIMAGEMASK;
  state.state = INDEXTOSTATEIMAGEMASK(ticked ? 2 : 1);
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&state));
}
// Masks out everything but the state-image bits and compares them with image 2, so a row with no
// state image (0) reads as unticked.
bool Ticked(HWND list, int item) {
  return (SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_STATEIMAGEMASK) &
          LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
}
// Item -1 applies the cleared state to every row first. Only then is the one row selected and
// focused, so RESTORE and DELETE SELECTED see exactly that row.
void SelectAlone(HWND list, int item) {
  LVITEMA state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = 0;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&state));
}

// BM_CLICK makes the button behave as if the user clicked it. Pumping afterwards lets the handler
// and the repaints it triggers finish before the test looks at the result.
void Click(HWND parent, int id) {
  SendMessageA(GetDlgItem(parent, id), BM_CLICK, 0, 0);
  PumpMessages(20);
}

// Decodes a container in place with ClsQua. It is true only when the status is kOk or kStored and
// the decoded bytes equal `plain`, and false when the file cannot be read.
bool Restores(const std::string& path, const std::string& plain) {
  std::string bytes;
  if (!ReadBytes(path, bytes)) return false;
  Bytes data(bytes.begin(), bytes.end());
  ClsQua qua;
  const QuaStatus status = qua.DecodeByte(data);
  return (status == QuaStatus::kOk || status == QuaStatus::kStored) &&
         std::string(data.begin(), data.end()) == plain;
}

// Builds a program folder on D:, a quarantine port over it, and QuarantineActions wired to the two
// quarantine buttons, then shows the real main window.
class QuarantineFromTheMainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = MakeScratchFolder("D:", "qw program");
    ASSERT_FALSE(program_.empty());
    // actions_ holds views_, *files_ and box_ by reference, so files_ must exist before it is
    // built.
    files_ = QuarantineFilesOf(program_);
    actions_ = std::make_unique<QuarantineActions>(views_, *files_, box_);
    FormAvHandlers handlers;
    // The handlers capture `this` and reach the actions through actions_, so they work only while
    // the fixture and actions_ are alive.
    handlers.On(FormAvButton::kFileQuarantine) = [this] { actions_->Quarantine_FileStringVirus(); };
    handlers.On(FormAvButton::kFileQuarantineAll) = [this] { actions_->Quarantine_AllStringVirus(); };
    form_ = std::make_unique<FormAv>(model_, std::move(handlers));
    ASSERT_TRUE(form_->Create());
    form_->Show();
    // Lets the window finish creating itself and painting before the first find is added.
    PumpMessages(30);
  }

  // A ListView1 row as a find adds it.
  void AddFind(const std::string& path, const std::string& threat, const std::string& status = "") {
    // The path fills both the first and the fifth fields of the row, and size, type and the
    // boolean are fixed. The status defaults to empty; a shield warning passes its own.
    AddFileThreat(views_, FileThreatRow{path, "1 Kb", "Str File", threat, path, false}, "", status);
  }
  HWND List() { return form_->Control(kIdListView1); }
  // The model changes first; Refresh then copies them into the window, and the pump lets the list
  // repaint.
  void Show() {
    form_->Refresh();
    PumpMessages(20);
  }

  std::string program_;
  FindingsStore store_;
  MainWindowModel model_;
  ResultViews views_{store_, model_};
  RecordingBox box_;
  // The order of the members matters. They are destroyed in reverse, so form_ (whose handlers call
  // actions_) goes first, then actions_, and only then files_, box_ and views_, which it refers
  // to. views_ is built from store_ and model_, which are declared above it.
  std::unique_ptr<QuarantineActionsPort> files_;
  std::unique_ptr<QuarantineActions> actions_;
  std::unique_ptr<FormAv> form_;
};

TEST_F(QuarantineFromTheMainWindow, TickedRowsGoAndTheCounterCountsThem) {
  struct File {
    std::string path, bytes;
    DWORD attributes;
  };
  std::vector<File> files;
  // One dropper on each of three drives, made read-only and hidden, so the quarantine has to cope
  // with those attributes and with files on different volumes.
  for (const char* drive : {"C:", "D:", "E:"}) {
    const std::string folder = MakeScratchFolder(drive, "qw finds");
    files.push_back({folder + "\\dropper.exe", std::string("MZ dropper on ") + drive,
                     FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN});
  }
  // A running program: its own copy of the holder, holding itself.
  const std::string running = MakeScratchFolder("E:", "qw running") + "\\runner.exe";
  // The helper is copied to runner.exe and started from that copy, holding the copy itself.
  // holding() must be true before the test goes on, so the file is in use by a running program
  // when it is quarantined.
  ASSERT_TRUE(win::CopyFileTo(TestBinFolder() + "\\hold_file_helper.exe", running, false));
  std::string running_bytes;
  ASSERT_TRUE(ReadBytes(running, running_bytes));
  FileHolder holder(running, running, running + ".ready");
  ASSERT_TRUE(holder.holding());
  // Attributes 0 together with the check below means the running file is neither rewritten nor
  // given attributes: it is in use and already holds running_bytes.
  files.push_back({running, running_bytes, 0});
  const std::string spared = MakeScratchFolder("D:", "qw spared") + "\\spared.doc";
  ASSERT_TRUE(WriteBytes(spared, "a file the user unticked"));
  for (const File& f : files) {
    if (f.path != running) {
      ASSERT_TRUE(WriteBytes(f.path, f.bytes));
      SetAttributes(f.path, f.attributes);
    }
    AddFind(f.path, "Detected Virus Test");
  }
  // Added last, so it is the fifth row, index 4 in the list view.
  AddFind(spared, "Suspected file");
  Show();
  ASSERT_EQ(ItemCount(List()), 5);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Ticked(List(), i)) << "finds come ticked";
  // The user unticks the last: the model learns it.
  SetTicked(List(), 4, false);
  EXPECT_FALSE(model_.ListView1.Row(5)->checked);

  Click(form_->hwnd(), ButtonControlId(FormAvButton::kFileQuarantineAll));
  Show();
  // A batch of four quarantines shows a single success message, not one per file.
  EXPECT_EQ(box_.shown, std::vector<std::string>{kQuarantineSucceeded});
  EXPECT_EQ(ItemCount(List()), 1);
  EXPECT_EQ(ItemText(List(), 0), spared);
  EXPECT_EQ(WindowText(form_->Control(kIdLblJmlQua)), "4");
  // Last row first: the last file got the first number.
  uint64_t number = files.size();
  for (const File& f : files) {
    EXPECT_FALSE(Exists(f.path)) << f.path;
    const std::string title = f.path.substr(f.path.find_last_of('\\') + 1);
    // QuarantineFolder returns the folder with its trailing separator, which is why the container
    // name is appended directly.
    EXPECT_TRUE(Restores(QuarantineFolder(program_) + title + ".exe.kvo" + std::to_string(number--),
                         f.bytes))
        << f.path;
  }
  EXPECT_TRUE(Exists(spared));
}

TEST_F(QuarantineFromTheMainWindow, AFailedQuarantineKeepsTheRowAndTheFileAndSaysSo) {
  const std::string threat = MakeScratchFolder("D:", "qw fail") + "\\kept.exe";
  ASSERT_TRUE(WriteBytes(threat, "MZ a threat whose container cannot be written"));
  // A file where the quarantine folder should be.
  ASSERT_TRUE(WriteBytes(program_ + "\\quarantine", "in the way"));
  AddFind(threat, "Detected Virus Kept");
  Show();
  Click(form_->hwnd(), ButtonControlId(FormAvButton::kFileQuarantine));
  Show();
  // The failure reports kQuarantineSealInvalid and nothing else: no success message follows it.
  EXPECT_EQ(box_.shown, std::vector<std::string>{kQuarantineSealInvalid});
  EXPECT_EQ(ItemCount(List()), 1);
  // The counter label stays empty because nothing was quarantined.
  EXPECT_EQ(WindowText(form_->Control(kIdLblJmlQua)), "");
  std::string bytes;
  EXPECT_TRUE(ReadBytes(threat, bytes) && bytes == "MZ a threat whose container cannot be written");
}

// The auto-delete: an open shield warning says "Deleted" only once its file
// is gone; a dropper-sized E:\autorun.inf goes, a decoy-sized one stays.
TEST_F(QuarantineFromTheMainWindow, AutoDeleteMarksOnlyFilesThatAreGone) {
  const std::string folder = MakeScratchFolder("E:", "qw shield");
  const std::string gone = folder + "\\gone.exe";
  const std::string held = folder + "\\held.doc";
  ASSERT_TRUE(WriteBytes(gone, "MZ found by the shield"));
  ASSERT_TRUE(WriteBytes(held, "a document another program keeps open"));
  // The helper keeps held.doc open, so deleting it fails and its row must stay as it was.
  FileHolder holder(TestBinFolder() + "\\hold_file_helper.exe", held, folder + "\\ready");
  ASSERT_TRUE(holder.holding());
  // held.doc becomes model row 1 and gone.exe row 2. Both carry kRtpWarningStatus, which marks
  // them as open shield warnings that the auto-delete acts on.
  AddFind(held, "Suspected File", std::string(kRtpWarningStatus));
  AddFind(gone, "Suspected File", std::string(kRtpWarningStatus));

  // The same sweep runs once with a 200-byte E:\autorun.inf and once with a 40000-byte one. Only
  // the 40000-byte file is expected to survive.
  for (const size_t size : {200u, 40000u}) {
    SCOPED_TRACE(std::to_string(size) + " bytes");
    // Clears any read-only or hidden attribute left from the last round or an earlier run, so
    // WriteBytes can overwrite the file.
    SetAttributes("E:\\autorun.inf", FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(WriteBytes("E:\\autorun.inf", std::string(size, 'a')));
    actions_->DeleteShieldDetections();
    Show();
    EXPECT_EQ(Exists("E:\\autorun.inf"), size == 40000u);
  }
  // Removes the 40000-byte autorun.inf that the second round kept, so the drive is left as it was
  // found.
  SetAttributes("E:\\autorun.inf", FILE_ATTRIBUTE_NORMAL);
  DeleteFileA("E:\\autorun.inf");
  EXPECT_FALSE(Exists(gone));
  EXPECT_TRUE(Exists(held));
  // Only row 2, whose file is really gone, gets kThreatDeleted and blue text. Row 1's file is
  // still held open, so it keeps its threat text and the default color.
  EXPECT_EQ(model_.ListView1.Cell(2, kCellThreatType), kThreatDeleted);
  EXPECT_EQ(model_.ListView1.Cell(1, kCellThreatType), "Suspected File");
  EXPECT_EQ(model_.ListView1.Row(2)->color, kRowTextBlue);
  EXPECT_EQ(model_.ListView1.Row(1)->color, kRowTextDefault);
}

// ---- the quarantine monitor ----

class QuarantineMonitor : public ::testing::Test {
 protected:
  // Three files are quarantined before the window exists, so its first listing already shows the
  // containers.
  void SetUp() override {
    program_ = MakeScratchFolder("D:", "qm program");
    ASSERT_FALSE(program_.empty());
    const std::string finds = MakeScratchFolder("D:", "qm finds");
    for (const auto& [name, bytes] : threats_) {
      ASSERT_TRUE(WriteBytes(finds + "\\" + name, bytes));
      // Quarantining in threats_ order numbers the containers: worm.exe gets 1, report.doc 2,
      // autorun.inf 3. The removed flag confirms each original is gone.
      ASSERT_TRUE(QuarantineFile(program_, finds + "\\" + name, "W32.Test", nullptr).removed);
    }
    folder_ = QuarantineFolderOf(program_, box_);
    actions_ = std::make_unique<FormQuarantineActions>(model_, *folder_, box_);
    FormQuarantineHandlers handlers;
    handlers.refresh = [this] { actions_->RefreshList(); };
    handlers.delete_selected = [this] { actions_->DeleteSelected(); };
    handlers.delete_all = [this] { actions_->DeleteAll(); };
    handlers.restore = [this] { actions_->Restore(); };
    // Going back to the menu is only counted, so the test can see that it happened exactly once.
    handlers.back_to_menu = [this] { ++backs_; };
    window_ = std::make_unique<FormQuarantine>(model_, std::move(handlers));
    // The beeper is set before Create, so every tone the window plays is recorded.
    window_->SetBeeper(&beeper_);
    ASSERT_TRUE(window_->Create());
    window_->Show();
    PumpMessages(50);
  }
  HWND List() { return window_->Child(FormQuarantine::kListId); }
  // The folder path ends in a separator; callers append container names directly.
  std::string Folder() const { return QuarantineFolder(program_); }

  // The order of these entries fixes the container numbers, and their bytes are what a restore
  // must reproduce.
  const std::vector<std::pair<std::string, std::string>> threats_ = {
      {"worm.exe", "MZ a worm that copies itself"},
      {"report.doc", "a document the shield took for a threat"},
      {"autorun.inf", "[autorun]\r\nopen=worm.exe\r\n"}};
  std::string program_;
  QuarantineWindowModel model_;
  RecordingBox box_;
  RecordingBeeper beeper_;
  std::unique_ptr<QuarantineFolderPort> folder_;
  std::unique_ptr<FormQuarantineActions> actions_;
  std::unique_ptr<FormQuarantine> window_;
  int backs_ = 0;
};

TEST_F(QuarantineMonitor, ListsTheContainersAndRestoresTheSelectedOne) {
  EXPECT_EQ(WindowText(window_->hwnd()), "KARVO QUARANTINE MONITOR");
  EXPECT_EQ(WindowText(window_->Child(FormQuarantine::kBackId)), "BACK TO MENU");
  ASSERT_EQ(ItemCount(List()), 3);
  // A container is named after the original file, then that file's extension again, then ".kvo"
  // and the number. The rows come in name order, so autorun.inf.inf.kvo3 is first and
  // worm.exe.exe.kvo1 is last.
  EXPECT_EQ(ItemText(List(), 0), "autorun.inf.inf.kvo3");
  EXPECT_EQ(ItemText(List(), 2), "worm.exe.exe.kvo1");
  SelectAlone(List(), 2);
  PumpMessages(50);
  int w = 0, h = 0;
  // The screenshot is saved as a test artifact and its bitmap freed right away.
  HBITMAP shot = CaptureWindow(window_->hwnd(), w, h);
  SaveArtifactBmp(shot, "form_quarantine.bmp");
  DeleteObject(shot);

  // The restore first asks for confirmation, which the recording box answers with OK. It then
  // writes worm.exe.exe inside the quarantine folder and removes the container.
  Click(window_->hwnd(), FormQuarantine::kRestoreId);
  EXPECT_EQ(box_.shown, std::vector<std::string>{kConfirmRestore});
  std::string bytes;
  EXPECT_TRUE(ReadBytes(Folder() + "worm.exe.exe", bytes) && bytes == "MZ a worm that copies itself");
  EXPECT_FALSE(Exists(Folder() + "worm.exe.exe.kvo1"));
  std::string log;
  ReadBytes(ActivityLogPath(program_), log);
  // The log line is the container name followed directly by the action text and a CRLF.
  EXPECT_NE(log.find("worm.exe.exe.kvo1Restore from quarantine folder  \r\n"), std::string::npos);
  // The list shows the folder as it is now.
  std::vector<std::string> shown;
  for (int i = 0; i < ItemCount(List()); ++i) shown.push_back(ItemText(List(), i));
  EXPECT_EQ(shown, (std::vector<std::string>{"autorun.inf.inf.kvo3", "report.doc.doc.kvo2",
                                             "worm.exe.exe"}));
}

TEST_F(QuarantineMonitor, ADamagedContainerIsReportedAndKept) {
  std::string container;
  ASSERT_TRUE(ReadBytes(Folder() + "report.doc.doc.kvo2", container));
  // Cutting the last three bytes damages the container while keeping its name and most of its
  // content.
  ASSERT_TRUE(WriteBytes(Folder() + "report.doc.doc.kvo2", container.substr(0, container.size() - 3)));
  SelectAlone(List(), 1);
  Click(window_->hwnd(), FormQuarantine::kRestoreId);
  // The confirmation still comes first; the bad seal is reported only when the container is
  // decoded.
  EXPECT_EQ(box_.shown, (std::vector<std::string>{kConfirmRestore, kRestoreSealInvalid}));
  // Neither the damaged container nor any restored file is touched.
  EXPECT_TRUE(Exists(Folder() + "report.doc.doc.kvo2"));
  EXPECT_FALSE(Exists(Folder() + "report.doc.doc"));
}

// Files and folders nobody quarantined (a note, an empty or garbled file
// named like a container, a folder with files in it) are listed as files or not at all, and a restore of one says the seal
// is invalid and writes nothing; the real containers beside them restore.
TEST_F(QuarantineMonitor, ForeignFilesAndFoldersAreNeverRestoredOrTouched) {
  const std::string folder = Folder();
  std::string garbage(70000, '\0');
  // Since 131 is odd, i*131+7 modulo 256 runs through every byte value, giving a 70000-byte file
  // of arbitrary content under a container-style name.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 131 + 7);
  const std::vector<std::pair<std::string, std::string>> foreign = {
      {"readme.txt", "put here by hand"},
      {"empty.exe.exe.kvo7", ""},
      {"garbled.exe.exe.kvo8", garbage},
      {"HE3.exe.exe.kvo9", "HE3\r\n"},  // a container's mark and nothing after it
  };
  for (const auto& [name, bytes] : foreign) ASSERT_TRUE(WriteBytes(folder + name, bytes)) << name;
  // A folder named like a container, with a file inside it, and an empty folder "sub". Neither may
  // appear in the list or be changed.
  ASSERT_TRUE(CreateDirectoryA((folder + "a folder.kvo5").c_str(), nullptr));
  ASSERT_TRUE(WriteBytes(folder + "a folder.kvo5\\inside.exe", "MZ inside"));
  ASSERT_TRUE(CreateDirectoryA((folder + "sub").c_str(), nullptr));
  // REFRESH reads the folder again so the foreign entries show up.
  Click(window_->hwnd(), FormQuarantine::kRefreshId);

  std::vector<std::string> listed;
  for (int i = 0; i < ItemCount(List()); ++i) listed.push_back(ItemText(List(), i));
  // 3 real containers plus 4 foreign files give 7 rows. Any more would mean a folder was listed.
  EXPECT_EQ(listed.size(), threats_.size() + foreign.size()) << "folders are not listed";
  for (const auto& [name, bytes] : foreign) {
    SCOPED_TRACE(name);
    const auto at = std::find(listed.begin(), listed.end(), name);
    ASSERT_NE(at, listed.end());
    // Cleared for each file, so each restore is judged on its own two messages.
    box_.shown.clear();
    SelectAlone(List(), static_cast<int>(at - listed.begin()));
    Click(window_->hwnd(), FormQuarantine::kRestoreId);
    EXPECT_EQ(box_.shown, (std::vector<std::string>{kConfirmRestore, kRestoreSealInvalid}));
    std::string now;
    EXPECT_TRUE(ReadBytes(folder + name, now) && now == bytes) << "a foreign file was changed";
    // The row count stays the same, so no restored file appeared in the folder.
    EXPECT_EQ(ItemCount(List()), static_cast<int>(listed.size())) << "nothing was written";
  }
  std::string inside;
  EXPECT_TRUE(ReadBytes(folder + "a folder.kvo5\\inside.exe", inside) && inside == "MZ inside");

  // A real container among them still restores, and the next quarantine
  // numbers past them without touching them.
  const auto worm = std::find(listed.begin(), listed.end(), "worm.exe.exe.kvo1");
  ASSERT_NE(worm, listed.end());
  box_.shown.clear();
  SelectAlone(List(), static_cast<int>(worm - listed.begin()));
  Click(window_->hwnd(), FormQuarantine::kRestoreId);
  EXPECT_EQ(box_.shown, std::vector<std::string>{kConfirmRestore});
  std::string bytes;
  EXPECT_TRUE(ReadBytes(folder + "worm.exe.exe", bytes) && bytes == "MZ a worm that copies itself");
  const std::string finds = MakeScratchFolder("D:", "qm finds again");
  ASSERT_TRUE(WriteBytes(finds + "\\late.exe", "MZ late"));
  // A new quarantine into the same folder must be both stored and removed. The loop after it
  // checks that writing its container overwrote none of the foreign files.
  const QuarantineOutcome late = QuarantineFile(program_, finds + "\\late.exe", "W32.Test", nullptr);
  EXPECT_TRUE(late.stored && late.removed);
  for (const auto& [name, foreign_bytes] : foreign) {
    std::string now;
    EXPECT_TRUE(ReadBytes(folder + name, now) && now == foreign_bytes) << name;
  }
}

// A click on a frame does what its button does; BACK TO MENU plays its
// tones before it hands over.
TEST_F(QuarantineMonitor, FramesActLikeTheirButtonsAndBackPlaysSixTones) {
  // A frame rectangle with zero width would put the clicks below outside any frame.
  const RECT frame = window_->FrameOf(FormQuarantine::kDeleteSelectedId);
  ASSERT_LT(frame.left, frame.right);
  // Inside the frame, beside its button.
  const LPARAM at = MAKELPARAM(frame.left + 3, frame.top + 3);
  // Sent straight to the window procedure, with no pumping, so the message below comes from this
  // click alone.
  SendMessageA(window_->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(window_->hwnd(), WM_LBUTTONUP, 0, at);
  // Nothing is selected yet at this point, so DELETE SELECTED answers kNoFileToDelete.
  EXPECT_EQ(box_.shown, std::vector<std::string>{kNoFileToDelete}) << "nothing selected";

  SelectAlone(List(), 0);
  const RECT all = window_->FrameOf(FormQuarantine::kDeleteAllId);
  const LPARAM in_all = MAKELPARAM(all.left + 3, all.bottom - 3);
  // A button-up alone, with no button-down before it, is enough to trigger DELETE ALL's frame.
  SendMessageA(window_->hwnd(), WM_LBUTTONUP, 0, in_all);
  // Only the last message is checked, since a confirmation may come before kAllDeleted.
  EXPECT_EQ(box_.shown.back(), kAllDeleted);
  EXPECT_EQ(ItemCount(List()), 0);
  const std::string folder = Folder();
  // The trailing separator is removed because FolderEntries takes the folder itself. An empty
  // result means every container is gone.
  EXPECT_TRUE(win::FolderEntries(folder.substr(0, folder.size() - 1)).empty());

  Click(window_->hwnd(), FormQuarantine::kBackId);
  // Six 20 ms tones rising from 500 Hz to 1000 Hz in steps of 100 Hz, played before the handler
  // runs once.
  const std::vector<std::pair<unsigned, unsigned>> tones = {
      {500, 20}, {600, 20}, {700, 20}, {800, 20}, {900, 20}, {1000, 20}};
  EXPECT_EQ(beeper_.tones, tones);
  EXPECT_EQ(backs_, 1);
}

}  // namespace
}  // namespace karvo::test
