// The main window FormAV as a real window: it shows its model (rows,
// counters, texts, title, tabs), routes button clicks to the hooks, sorts on
// header clicks, takes the user's choices back into the model, and leaves
// screenshots for people to look at.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/path_text.h"
#include "shell/models/form_control.h"
#include "shell/models/main_window_reports.h"
#include "shell/windows/main_window.h"
#include "tests/win32/script_names.h"
#include "tests/win32/ui_test_util.h"
#include "shell/windows/main_window_icons.h"
#include "winapi/file_api.h"
#include "winapi/system_folders.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

class RecordingBeeper final : public Beeper {
 public:
  void Tone(unsigned hertz, unsigned milliseconds) override {
    tones.emplace_back(hertz, milliseconds);
  }
  std::vector<std::pair<unsigned, unsigned>> tones;
};

int ItemCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

std::vector<std::string> Column(HWND list, int sub_item) {
  std::vector<std::string> out;
  for (int i = 0; i < ItemCount(list); ++i) out.push_back(ListCellText(list, i, sub_item));
  return out;
}

std::string ColumnCaption(HWND list, int column) {
  wchar_t text[128] = L"";
  LVCOLUMNW c{};
  c.mask = LVCF_TEXT;
  c.pszText = text;
  c.cchTextMax = static_cast<int>(std::size(text));
  SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c));
  return win::Utf8(text);
}

bool Visible(HWND hwnd) { return hwnd && (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0; }

// A real mouse click at the middle of a rectangle of a control.
void ClickAt(HWND control, const RECT& r) {
  LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(control, WM_LBUTTONUP, 0, at);
}

// A click on a list view's column header, through its header control.
void ClickHeader(HWND list, int column) {
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  RECT r{};
  SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
  ClickAt(header, r);
}

class FormAvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(form_.Create());
    form_.SetBeeper(&beeper_);
    form_.Show();
    PumpMessages(30);
  }

  HWND Control(int id) { return form_.Control(id); }

  void AddThreat(const std::string& name, const std::string& path) {
    AddRecord(model_, "LVDetect", name + "|" + path + "|Executable File|", form_.icons(), 1, "",
              false, 2, "");
  }

  FindingsStore store_;
  MainWindowModel model_;
  ResultViews views_{store_, model_};
  FormAv form_{model_};
  RecordingBeeper beeper_;
};

TEST_F(FormAvTest, ShowsTheControlsOfTheWindow) {
  const std::pair<FormAvButton, const char*> buttons[] = {
      {FormAvButton::kStartScan, "START SCAN"},
      {FormAvButton::kQuarantineShow, "QUARANTINE SHOW"},
      {FormAvButton::kRtpShow, "RTP SHOW"},
      {FormAvButton::kOpen, "OPEN"},
      {FormAvButton::kExit, "EXIT"},
      {FormAvButton::kMin, "MIN"},
      {FormAvButton::kFileQuarantineAll, "QUARANTINE ALL"},
      {FormAvButton::kTabCleanAll, "CLEAN ALL FILE"}};
  for (const auto& [b, caption] : buttons) {
    HWND button = Control(ButtonControlId(b));
    ASSERT_NE(button, nullptr) << caption;
    EXPECT_EQ(WindowText(button), caption);
    EXPECT_TRUE(Visible(button));
  }
  EXPECT_EQ(form_.Button(FormAvButton::kRtpShow)->Tip(), "Show Real Time Protecion");
  EXPECT_EQ(form_.Button(FormAvButton::kTabDeleteAll)->Tip(), "Delete All File/Reg");

  // 9330 x 8625 twips: 622 x 575 pixels at 96 dots per inch.
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  if (dpi == 96) {
    RECT r{};
    GetWindowRect(form_.hwnd(), &r);
    EXPECT_EQ(r.right - r.left, 622);
    EXPECT_EQ(r.bottom - r.top, 575);
  }

  // A fixed tool window without minimise and maximise boxes.
  LONG style = GetWindowLongW(form_.hwnd(), GWL_STYLE);
  LONG ex_style = GetWindowLongW(form_.hwnd(), GWL_EXSTYLE);
  EXPECT_TRUE(ex_style & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));

  const std::vector<std::string> file_columns = {"File Path", "File Size", "File Date",
                                                 "Scanning Type", "Threat Type", "File Name",
                                                 "Scan Status"};
  for (int c = 0; c < 7; ++c) EXPECT_EQ(ColumnCaption(Control(kIdListView1), c), file_columns[c]);
  EXPECT_EQ(ColumnCaption(Control(kIdLVRegDet), 1), "Value Path");
  EXPECT_EQ(ColumnCaption(Control(kIdLVProcDet), 2), "PID");

  HWND tab = Control(kIdTabDet);
  ASSERT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 3);
  wchar_t text[64] = L"";
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = static_cast<int>(std::size(text));
  SendMessageW(tab, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(win::Utf8(text), "Register Infected");
  EXPECT_EQ(WindowText(Control(kIdNotice)), kNoticeText);
  EXPECT_TRUE(Visible(Control(kIdLblJmlInf)));
  EXPECT_FALSE(Visible(Control(kIdLblJmlVirusProc)));  // the hidden pair
  EXPECT_FALSE(Visible(Control(kIdPBMain)));
}

TEST_F(FormAvTest, ShowsModelRowsCountersAndTexts) {
  AddThreat("W32.Alpha", "C:\\windows\\notepad.exe");
  AddThreat("W32.Beta", "D:\\beta.exe");
  AddThreat("W32.Again", "c:\\WINDOWS\\NOTEPAD.EXE");  // the same path: not listed again
  model_.LblJmlVirusList.Set(static_cast<int64_t>(model_.LVDetect.size()));
  AddFileThreat(views_, {"D:\\x.exe", "1 Kb", "Variant", "Infected File by Alpha", "D:\\x.exe"},
                "3/10/2013");
  model_.SetStatus("Please wait...doing analyze your pc!");
  model_.txtPosisi = "D:\\x.exe";
  model_.PBMain = {40, true};
  form_.Refresh();

  HWND detect = Control(kIdLVDetect);
  ASSERT_EQ(ItemCount(detect), 2);
  EXPECT_EQ(ListCellText(detect, 0, 1), "C:\\windows\\notepad.exe");
  EXPECT_EQ(ListCellText(detect, 1, 0), "W32.Beta");
  EXPECT_EQ(ListCellText(detect, 1, 2), "Executable File");
  HWND files = Control(kIdListView1);
  ASSERT_EQ(ItemCount(files), 1);
  EXPECT_EQ(ListCellText(files, 0, 4), "Infected File by Alpha");
  EXPECT_EQ(WindowText(Control(kIdLblJmlInf)), "1");
  EXPECT_EQ(WindowText(Control(kIdLblJmlVirusList)), "2");
  EXPECT_EQ(WindowText(Control(kIdLblPesan)), "Please wait...doing analyze your pc!");
  EXPECT_EQ(WindowText(Control(kIdTxtPosisi)), "D:\\x.exe");
  EXPECT_TRUE(Visible(Control(kIdPBMain)));
  EXPECT_EQ(SendMessageW(Control(kIdPBMain), PBM_GETPOS, 0, 0), 40);

  // An existing file has a shell icon in the image list.
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = 0;
  SendMessageW(detect, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(item.iImage, model_.LVDetect.Row(1)->icon - 1);

  // Selection and the current row follow the model.
  model_.LVDetect.SetSelected(2, true);
  form_.Refresh();
  EXPECT_EQ(SendMessageW(detect, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageW(detect, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);

  // Cells written later, rows removed and lists emptied follow too.
  SetCell(model_, "LVDetect", 2, 3, "Deleted");
  model_.ListView1.Clear();
  form_.Refresh();
  EXPECT_EQ(ListCellText(detect, 1, 3), "Deleted");
  EXPECT_EQ(ItemCount(files), 0);

  // Without an explicit refresh the display timer catches up.
  model_.LblJmlDel.Add();
  PumpMessages(300);
  EXPECT_EQ(WindowText(Control(kIdLblJmlDel)), "1");
}

// A folder of files named in every script (D: of the test session), made
// through the W functions; the paths are UTF-8.
std::vector<std::string> MakeFilesInScripts(const std::string& folder) {
  EXPECT_TRUE(CreateDirectoryW(win::Wide(folder).c_str(), nullptr)) << GetLastError();
  std::vector<std::string> paths;
  for (const ScriptName& name : ScriptNames()) {
    const std::string path = folder + "\\" + name.text + ".exe";
    HANDLE file = CreateFileW(win::Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << name.script;
    CloseHandle(file);
    paths.push_back(path);
  }
  return paths;
}

// Rows, captions and texts that name files in any script show as they are:
// each cell reads back from the list view (LVM_GETITEMTEXTW) exactly, the
// files' icons and dates are found by their names, and the window's caption,
// status and current-file box hold such names too.
TEST_F(FormAvTest, NamesInAnyScriptShowAsTheyAre) {
  const std::string folder = "D:\\form av " + std::to_string(GetCurrentProcessId()) +
                             " \xE7\x97\x85\xE6\xAF\x92";
  const std::vector<std::string> paths = MakeFilesInScripts(folder);
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string& name = ScriptNames()[i].text;
    AddThreat("W32." + name, paths[i]);
    AddFileThreat(views_, {paths[i], "0 Kb", "Variant", "Infected File by " + name, paths[i]},
                  win::FileDateText(paths[i]));
  }
  model_.title = "KARVO \xE2\x80\x94 " + ScriptNames()[3].text;  // an em dash
  model_.SetStatus("Deleting " + paths[1]);
  model_.txtPosisi = paths.back();  // the emoji
  form_.Refresh();

  HWND detect = Control(kIdLVDetect), files = Control(kIdListView1);
  ASSERT_EQ(ItemCount(detect), static_cast<int>(paths.size()));
  ASSERT_EQ(ItemCount(files), static_cast<int>(paths.size()));
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(ScriptNames()[i].script);
    const int row = static_cast<int>(i);
    EXPECT_EQ(ListCellText(detect, row, 0), "W32." + ScriptNames()[i].text);
    EXPECT_EQ(ListCellText(detect, row, 1), paths[i]);
    EXPECT_EQ(ListCellText(files, row, 0), paths[i]);
    EXPECT_EQ(ListCellText(files, row, 4), "Infected File by " + ScriptNames()[i].text);
    EXPECT_EQ(ListCellText(files, row, 5), paths[i]);
    // The shell found the file by its name: it has an icon and a date.
    EXPECT_GT(model_.LVDetect.Row(i + 1)->icon, 0);
    EXPECT_FALSE(ListCellText(files, row, 2).empty());
  }
  EXPECT_EQ(WindowText(form_.hwnd()), model_.title);
  EXPECT_EQ(WindowText(Control(kIdLblPesan)), "Deleting " + paths[1]);
  EXPECT_EQ(WindowText(Control(kIdTxtPosisi)), paths.back());

  // The duplicate test folds the case of every script: the Cyrillic file
  // spelled in capitals is the same file and is not listed again.
  AddThreat("Again", ToUpperAscii(folder) + "\\\xD0\x92\xD0\x98\xD0\xA0\xD0\xA3\xD0\xA1.EXE");
  EXPECT_EQ(model_.LVDetect.size(), paths.size());
}

TEST_F(FormAvTest, HeaderClicksSortTheThreatListAscendingThenDescending) {
  AddThreat("beta", "C:\\b.exe");
  AddThreat("alpha", "C:\\c.exe");
  AddThreat("Gamma", "C:\\a.exe");
  model_.SwitchTab(kTabThreatList);
  form_.Refresh();
  HWND detect = Control(kIdLVDetect);

  ClickHeader(detect, 0);
  PumpMessages(20);
  EXPECT_EQ(Column(detect, 0), (std::vector<std::string>{"alpha", "beta", "Gamma"}));
  ClickHeader(detect, 0);
  PumpMessages(20);
  EXPECT_EQ(Column(detect, 0), (std::vector<std::string>{"Gamma", "beta", "alpha"}));
  EXPECT_EQ(Column(detect, 1), (std::vector<std::string>{"C:\\a.exe", "C:\\b.exe", "C:\\c.exe"}));
  // The model holds the same order, so the actions' row numbers match.
  EXPECT_EQ(AllValues(model_, "LVDetect", 0, 0), "Gamma|beta|alpha");

  // The registry list ignores header clicks.
  AddRecord(model_, "LVRegDet", "b|HKCU\\b|Suspected String Value", form_.icons(), -1, "", false,
            2, "Delete|-2147483647|x|b");
  AddRecord(model_, "LVRegDet", "a|HKCU\\a|Suspected String Value", form_.icons(), -1, "", false,
            2, "Delete|-2147483647|x|a");
  model_.SwitchTab(kTabRegisterInfected);
  form_.Refresh();
  ClickHeader(Control(kIdLVRegDet), 0);
  PumpMessages(20);
  EXPECT_EQ(Column(Control(kIdLVRegDet), 0), (std::vector<std::string>{"b", "a"}));
}

TEST_F(FormAvTest, ButtonsReachTheirHooks) {
  std::vector<FormAvButton> pressed;
  for (size_t i = 0; i < kFormAvButtonCount; ++i) {
    auto b = static_cast<FormAvButton>(i);
    form_.handlers().On(b) = [&pressed, b] { pressed.push_back(b); };
  }
  // By message to the button, by mouse on it, and as the parent's command.
  SendMessageW(Control(ButtonControlId(FormAvButton::kStartScan)), BM_CLICK, 0, 0);
  HWND del = Control(ButtonControlId(FormAvButton::kFileDeleteSelected));
  SendMessageW(del, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(del, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  SendMessageW(form_.hwnd(), WM_COMMAND,
               MAKEWPARAM(ButtonControlId(FormAvButton::kTabCleanAll), BN_CLICKED), 0);
  EXPECT_EQ(pressed, (std::vector<FormAvButton>{FormAvButton::kStartScan,
                                                FormAvButton::kFileDeleteSelected,
                                                FormAvButton::kTabCleanAll}));

  // A disabled button in the model is disabled on screen and does nothing.
  model_.Button(FormAvButton::kStartScan).enabled = false;
  model_.Button(FormAvButton::kStartScan).caption = "STOP SCAN";
  form_.Refresh();
  HWND start = Control(ButtonControlId(FormAvButton::kStartScan));
  EXPECT_EQ(WindowText(start), "STOP SCAN");
  EXPECT_FALSE(IsWindowEnabled(start));
  SendMessageW(start, BM_CLICK, 0, 0);
  EXPECT_EQ(pressed.size(), 3u);
}

TEST_F(FormAvTest, OpenHidesTheAnimationAndExitOrMinBringsItBack) {
  HWND intro = Control(kIdIntroAnimation);
  ASSERT_TRUE(Visible(intro));
  EXPECT_TRUE(form_.intro_animation()->playing());
  bool opened = false;
  form_.handlers().On(FormAvButton::kOpen) = [&] { opened = true; };
  SendMessageW(Control(ButtonControlId(FormAvButton::kOpen)), BM_CLICK, 0, 0);
  EXPECT_TRUE(opened);
  EXPECT_FALSE(Visible(intro));
  EXPECT_FALSE(model_.intro_animation.playing);

  SendMessageW(Control(ButtonControlId(FormAvButton::kMin)), WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
  EXPECT_TRUE(Visible(intro));
  EXPECT_TRUE(model_.intro_animation.playing);

  // The animation's own "START" signal (a click on it) stops and hides it.
  SendMessageW(intro, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_FALSE(Visible(intro));
  EXPECT_FALSE(model_.intro_animation.visible);
}

TEST_F(FormAvTest, TabClicksShowOneListAtATime) {
  HWND tab = Control(kIdTabDet);
  EXPECT_TRUE(Visible(Control(kIdLVDetect)));
  EXPECT_FALSE(Visible(Control(kIdLVRegDet)));
  int changes = 0;
  form_.handlers().tab_changed = [&] { ++changes; };
  for (int t : {2, 3, 1}) {
    RECT r{};
    SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(t - 1), reinterpret_cast<LPARAM>(&r));
    ClickAt(tab, r);
    PumpMessages(10);
    EXPECT_EQ(model_.TabDet, t);
    EXPECT_EQ(Visible(Control(kIdLVDetect)), t == 1);
    EXPECT_EQ(Visible(Control(kIdLVRegDet)), t == 2);
    EXPECT_EQ(Visible(Control(kIdLVProcDet)), t == 3);
  }
  EXPECT_EQ(changes, 3);
  // And from the model: the strip follows.
  model_.SwitchTab(kTabScanProcess);
  form_.Refresh();
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 2);
  EXPECT_TRUE(Visible(Control(kIdLVProcDet)));
}

TEST_F(FormAvTest, UserChoicesGoIntoTheModel) {
  AddThreat("A", "C:\\a.exe");
  AddThreat("B", "C:\\b.exe");
  AddThreat("C", "C:\\c.exe");
  form_.Refresh();
  EXPECT_EQ(SelectedValues(model_, "LVDetect", 0, 0), "");
  // The user selects rows 1 and 3 in the list.
  HWND detect = Control(kIdLVDetect);
  for (int i : {0, 2}) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    SendMessageW(detect, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&state));
  }
  EXPECT_EQ(SelectedValues(model_, "LVDetect", 1, 0), "C:\\a.exe|C:\\c.exe");
  EXPECT_EQ(SelectedValues(model_, "LVDetect", 0, 1), "1|3");
  // A later refresh keeps the user's selection.
  AddThreat("D", "C:\\d.exe");
  form_.Refresh();
  EXPECT_EQ(SendMessageW(detect, LVM_GETSELECTEDCOUNT, 0, 0), 2);

  int option_changes = 0;
  form_.handlers().options_changed = [&] { ++option_changes; };
  SendMessageW(Control(kIdOptionScan2), BM_CLICK, 0, 0);
  EXPECT_TRUE(model_.OptionScan2);
  EXPECT_EQ(SendMessageW(Control(kIdOptionScan2), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(Control(kIdOptionScan1), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_FALSE(IsWindowEnabled(Control(kIdCkSubFolder)));
  SendMessageW(Control(kIdCkRegFix), BM_CLICK, 0, 0);
  EXPECT_FALSE(model_.CkRegFix.checked);
  EXPECT_EQ(SendMessageW(Control(kIdCkRegFix), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(option_changes, 2);
  // A scan disables the option frame.
  model_.options_enabled = false;
  form_.Refresh();
  EXPECT_FALSE(IsWindowEnabled(Control(kIdOptionScan1)));
  EXPECT_FALSE(IsWindowEnabled(Control(kIdCkSystemScan)));
}

TEST_F(FormAvTest, BeepsTitleAndStatusBar) {
  bool played = false;
  form_.DetectionBeep("1", played);
  EXPECT_TRUE(played);
  EXPECT_TRUE(beeper_.tones.empty());
  form_.DetectionBeep("0", played);
  EXPECT_EQ(beeper_.tones.size(), 6u);

  bool warned = false;
  form_.handlers().show_file_warning = [&] { warned = true; };
  beeper_.tones.clear();
  played = false;
  form_.Message("0", played);
  EXPECT_TRUE(played && warned);
  EXPECT_EQ(beeper_.tones, (std::vector<std::pair<unsigned, unsigned>>{{800, 80}, {500, 80}}));

  KnownVirusList known{{{"Alpha", "1A2B"}}, "Virus DB : 1", "Version : 4.0"};
  form_.FillVirusNameList(known);
  // The caption reads back as the model holds it, its no-break spaces
  // included: two filler characters before each letter.
  std::string title = WindowText(form_.hwnd());
  EXPECT_EQ(title, model_.title);
  const std::wstring wide = win::Wide(title);
  std::string letters;
  for (size_t i = 2; i < wide.size(); i += 3) letters += static_cast<char>(wide[i]);
  EXPECT_EQ(letters, kWindowTitleBase);
  EXPECT_EQ(model_.LbDBCount, "Virus DB : 1");
  wchar_t panel[128] = L"";
  SendMessageW(Control(kIdStatusBar), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(panel));
  EXPECT_EQ(win::Utf8(panel), "10-03-2013");
}

TEST(FormAvScreenshotTest, MainWindowWithResults) {
  FindingsStore store;
  MainWindowModel model;
  ResultViews views(store, model);
  FormAv form(model);
  ASSERT_TRUE(form.Create());
  form.Show();
  KnownVirusList known{{{"Alpha", "1A2B"}}, "Virus DB : 139", "Version : 4.0"};
  form.FillVirusNameList(known);
  PumpMessages(200);

  // The window as it opens: the large animation covers the result area.
  int w = 0, h = 0;
  HBITMAP intro = CaptureWindow(form.hwnd(), w, h);
  ASSERT_NE(intro, nullptr);
  SaveArtifactBmp(intro, "form_av_intro.bmp");
  DeleteObject(intro);

  // OPEN, then a scan's worth of findings.
  SendMessageW(form.Control(ButtonControlId(FormAvButton::kOpen)), BM_CLICK, 0, 0);
  const std::string windir = win::WindowsDirectory();
  const FileThreatRow files[] = {
      {"E:\\Photos.exe", "412.5 Kb", "Variant", "Infected File by Sality", "E:\\Photos.exe"},
      {"E:\\autorun.inf", "0.1 Kb", "Str File", "Detected", "E:\\autorun.inf"},
      {"D:\\Docs\\x7kq2mzp.exe", "88 Kb", "exploit File", "Suspected file",
       "D:\\Docs\\x7kq2mzp.exe", true},
      {"E:\\New Folder.lnk", "1.2 Kb", "exploit File", "Deleted", "E:\\New Folder.lnk"}};
  for (const FileThreatRow& row : files) AddFileThreat(views, row, "3/10/2013 4:05 PM");
  model.ListView1.SetColor(4, kRowTextBlue);
  model.LblJmlDel.Set(1);
  AddRecord(model, "LVDetect", "W32.Sality|" + windir + "\\notepad.exe|Executable File|",
            form.icons(), 1, "", false, 2, "");
  AddRecord(model, "LVDetect", "Brontok|" + windir + "\\regedit.exe|Process File|Deleted",
            form.icons(), 1, "", true, 2, "");
  AddRecord(model, "LVDetect",
            "Tati.Variant|E:\\Tati.exe|Executable File|Virus Variant,  Please send this file to "
            "my e-mail : ",
            form.icons(), 1, "", false, 2, "");
  model.LblJmlVirusList.Set(3);
  AddRecord(model, "LVRegDet", "Shell|HKLM\\...\\Winlogon\\Shell|Suspected String Value",
            form.icons(), 0, windir + "\\Regedit.exe", false, 2, "FixString|-2147483646|x|Shell|Explorer.exe");
  model.LblJmlRegInfected.Set(1);
  model.SetStatus("Please wait...scanning file (variant)!");
  model.parent_path_visible = true;
  model.LblFolder = "E:\\";
  model.Label59.Set(1284);
  model.LblJmlString.Set(1113);
  model.LblJmlVariant.Set(907);
  model.txtPosisi = "E:\\Music\\track07.mp3";
  model.PBMain = {62, true};
  model.FlashIdle.Show();
  model.FlashIdle.Play();
  model.FlashMuter.Show();
  model.FlashMuter.Play();
  model.Button(FormAvButton::kStartScan).caption = "STOP SCAN";
  model.options_enabled = false;
  form.Refresh();
  // The mouse rests on a button: its hover look shows in the picture.
  SendMessageW(form.Control(ButtonControlId(FormAvButton::kFileCleanAll)), WM_MOUSEMOVE, 0,
               MAKELPARAM(5, 5));
  PumpMessages(400);
  RedrawWindow(form.hwnd(), nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  PumpMessages(100);

  HBITMAP shot = CaptureWindow(form.hwnd(), w, h);
  ASSERT_NE(shot, nullptr);
  RECT client{};
  GetClientRect(form.hwnd(), &client);
  POINT origin{0, 0};
  ClientToScreen(form.hwnd(), &origin);
  RECT frame{};
  GetWindowRect(form.hwnd(), &frame);
  int dx = origin.x - frame.left, dy = origin.y - frame.top;
  // The title band is painted: dark blue at its left edge, not white or black.
  COLORREF band = PixelAt(shot, dx + 2, dy + 20);
  EXPECT_LT(GetRValue(band), 60);
  EXPECT_GT(GetBValue(band), 60);
  // Below it the face is white.
  EXPECT_EQ(PixelAt(shot, dx + client.right - 3, dy + 60), RGB(255, 255, 255));
  std::string path = SaveArtifactBmp(shot, "form_av.bmp");
  DeleteObject(shot);
  if (std::getenv("KARVO_ARTIFACTS_DIR")) {
    EXPECT_FALSE(path.empty());
  }
}

// For people to look at: the lists holding names in every script, as a
// scan of such a folder would show them.
TEST(FormAvScreenshotTest, MainWindowWithNamesInScripts) {
  FindingsStore store;
  MainWindowModel model;
  ResultViews views(store, model);
  FormAv form(model);
  ASSERT_TRUE(form.Create());
  form.Show();
  KnownVirusList known{{{"Alpha", "1A2B"}}, "Virus DB : 139", "Version : 4.0"};
  form.FillVirusNameList(known);
  SendMessageW(form.Control(ButtonControlId(FormAvButton::kOpen)), BM_CLICK, 0, 0);
  const std::string folder =
      std::string("D:\\") + kProgramsFolderName + " " + std::to_string(GetCurrentProcessId());
  const std::vector<std::string> paths = MakeFilesInScripts(folder);
  for (size_t i = 0; i < paths.size(); ++i) {
    const ScriptName& name = ScriptNames()[i];
    AddFileThreat(views, {paths[i], "0 Kb", "Variant", "Infected File by " + name.text, paths[i]},
                  win::FileDateText(paths[i]));
    AddRecord(model, "LVDetect", name.text + "|" + paths[i] + "|Executable File|" + name.script,
              form.icons(), 1, "", false, 2, "");
  }
  model.LblJmlVirusList.Set(static_cast<int64_t>(model.LVDetect.size()));
  model.LVDetect.SetCurrentRow(1);  // scrolled to its first rows
  model.SetStatus("Please wait...scanning file (variant)!");
  model.LblFolder = folder;
  model.parent_path_visible = true;
  model.txtPosisi = paths[3];
  form.Refresh();
  PumpMessages(300);
  RedrawWindow(form.hwnd(), nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  PumpMessages(100);
  int w = 0, h = 0;
  HBITMAP shot = CaptureWindow(form.hwnd(), w, h);
  ASSERT_NE(shot, nullptr);
  const std::string path = SaveArtifactBmp(shot, "form_av_scripts.bmp");
  DeleteObject(shot);
  if (std::getenv("KARVO_ARTIFACTS_DIR")) {
    EXPECT_FALSE(path.empty());
  }
}

}  // namespace
}  // namespace karvo::test
