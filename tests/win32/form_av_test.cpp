// The main window FormAV as a real window: it shows its model (rows,
// counters, texts, title, tabs), routes button clicks to the hooks, sorts on
// header clicks, takes the user's choices back into the model, and leaves
// screenshots for people to look at.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "shell/models/form_control.h"
#include "shell/windows/form_av.h"
#include "tests/win32/ui_test_util.h"
#include "winapi/system_folders.h"

namespace karvo::test {
namespace {

class RecordingBeeper final : public Beeper {
 public:
  void Tone(unsigned hertz, unsigned milliseconds) override {
    tones.emplace_back(hertz, milliseconds);
  }
  std::vector<std::pair<unsigned, unsigned>> tones;
};

int ItemCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

std::string ItemText(HWND list, int item, int sub_item) {
  char text[512] = "";
  LVITEMA lv{};
  lv.iSubItem = sub_item;
  lv.pszText = text;
  lv.cchTextMax = sizeof(text);
  SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lv));
  return text;
}

std::vector<std::string> Column(HWND list, int sub_item) {
  std::vector<std::string> out;
  for (int i = 0; i < ItemCount(list); ++i) out.push_back(ItemText(list, i, sub_item));
  return out;
}

std::string ColumnCaption(HWND list, int column) {
  char text[128] = "";
  LVCOLUMNA c{};
  c.mask = LVCF_TEXT;
  c.pszText = text;
  c.cchTextMax = sizeof(text);
  SendMessageA(list, LVM_GETCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c));
  return text;
}

bool Visible(HWND hwnd) { return hwnd && (GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE) != 0; }

// A real mouse click at the middle of a rectangle of a control.
void ClickAt(HWND control, const RECT& r) {
  LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(control, WM_LBUTTONUP, 0, at);
}

// A click on a list view's column header, through its header control.
void ClickHeader(HWND list, int column) {
  HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  RECT r{};
  SendMessageA(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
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

  MainWindowModel model_;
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
  LONG style = GetWindowLongA(form_.hwnd(), GWL_STYLE);
  LONG ex_style = GetWindowLongA(form_.hwnd(), GWL_EXSTYLE);
  EXPECT_TRUE(ex_style & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));

  const std::vector<std::string> file_columns = {"File Path", "File Size", "File Date",
                                                 "Scanning Type", "Threat Type", "File Name",
                                                 "Scan Status"};
  for (int c = 0; c < 7; ++c) EXPECT_EQ(ColumnCaption(Control(kIdListView1), c), file_columns[c]);
  EXPECT_EQ(ColumnCaption(Control(kIdLVRegDet), 1), "Value Path");
  EXPECT_EQ(ColumnCaption(Control(kIdLVProcDet), 2), "PID");

  HWND tab = Control(kIdTabDet);
  ASSERT_EQ(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0), 3);
  char text[64] = "";
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof(text);
  SendMessageA(tab, TCM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(text, "Register Infected");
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
  AddFileThreat(model_, {"D:\\x.exe", "1 Kb", "Variant", "Infected File by Alpha", "D:\\x.exe"},
                "3/10/2013");
  model_.SetStatus("Please wait...doing analyze your pc!");
  model_.txtPosisi = "D:\\x.exe";
  model_.PBMain = {40, true};
  form_.Refresh();

  HWND detect = Control(kIdLVDetect);
  ASSERT_EQ(ItemCount(detect), 2);
  EXPECT_EQ(ItemText(detect, 0, 1), "C:\\windows\\notepad.exe");
  EXPECT_EQ(ItemText(detect, 1, 0), "W32.Beta");
  EXPECT_EQ(ItemText(detect, 1, 2), "Executable File");
  HWND files = Control(kIdListView1);
  ASSERT_EQ(ItemCount(files), 1);
  EXPECT_EQ(ItemText(files, 0, 4), "Infected File by Alpha");
  EXPECT_EQ(WindowText(Control(kIdLblJmlInf)), "1");
  EXPECT_EQ(WindowText(Control(kIdLblJmlVirusList)), "2");
  EXPECT_EQ(WindowText(Control(kIdLblPesan)), "Please wait...doing analyze your pc!");
  EXPECT_EQ(WindowText(Control(kIdTxtPosisi)), "D:\\x.exe");
  EXPECT_TRUE(Visible(Control(kIdPBMain)));
  EXPECT_EQ(SendMessageA(Control(kIdPBMain), PBM_GETPOS, 0, 0), 40);

  // An existing file has a shell icon in the image list.
  LVITEMA item{};
  item.mask = LVIF_IMAGE;
  item.iItem = 0;
  SendMessageA(detect, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(item.iImage, model_.LVDetect.Row(1)->icon - 1);

  // Selection and the current row follow the model.
  model_.LVDetect.SetSelected(2, true);
  form_.Refresh();
  EXPECT_EQ(SendMessageA(detect, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageA(detect, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);

  // Cells written later, rows removed and lists emptied follow too.
  SetCell(model_, "LVDetect", 2, 3, "Deleted");
  model_.ListView1.Clear();
  form_.Refresh();
  EXPECT_EQ(ItemText(detect, 1, 3), "Deleted");
  EXPECT_EQ(ItemCount(files), 0);

  // Without an explicit refresh the display timer catches up.
  model_.LblJmlDel.Add();
  PumpMessages(300);
  EXPECT_EQ(WindowText(Control(kIdLblJmlDel)), "1");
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
  SendMessageA(Control(ButtonControlId(FormAvButton::kStartScan)), BM_CLICK, 0, 0);
  HWND del = Control(ButtonControlId(FormAvButton::kFileDeleteSelected));
  SendMessageA(del, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(del, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  SendMessageA(form_.hwnd(), WM_COMMAND,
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
  SendMessageA(start, BM_CLICK, 0, 0);
  EXPECT_EQ(pressed.size(), 3u);
}

TEST_F(FormAvTest, OpenHidesTheAnimationAndExitOrMinBringsItBack) {
  HWND intro = Control(kIdIntroAnimation);
  ASSERT_TRUE(Visible(intro));
  EXPECT_TRUE(form_.intro_animation()->playing());
  bool opened = false;
  form_.handlers().On(FormAvButton::kOpen) = [&] { opened = true; };
  SendMessageA(Control(ButtonControlId(FormAvButton::kOpen)), BM_CLICK, 0, 0);
  EXPECT_TRUE(opened);
  EXPECT_FALSE(Visible(intro));
  EXPECT_FALSE(model_.intro_animation.playing);

  SendMessageA(Control(ButtonControlId(FormAvButton::kMin)), WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
  EXPECT_TRUE(Visible(intro));
  EXPECT_TRUE(model_.intro_animation.playing);

  // The animation's own "START" signal (a click on it) stops and hides it.
  SendMessageA(intro, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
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
    SendMessageA(tab, TCM_GETITEMRECT, static_cast<WPARAM>(t - 1), reinterpret_cast<LPARAM>(&r));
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
  EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 2);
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
    LVITEMA state{};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    SendMessageA(detect, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&state));
  }
  EXPECT_EQ(SelectedValues(model_, "LVDetect", 1, 0), "C:\\a.exe|C:\\c.exe");
  EXPECT_EQ(SelectedValues(model_, "LVDetect", 0, 1), "1|3");
  // A later refresh keeps the user's selection.
  AddThreat("D", "C:\\d.exe");
  form_.Refresh();
  EXPECT_EQ(SendMessageA(detect, LVM_GETSELECTEDCOUNT, 0, 0), 2);

  int option_changes = 0;
  form_.handlers().options_changed = [&] { ++option_changes; };
  SendMessageA(Control(kIdOptionScan2), BM_CLICK, 0, 0);
  EXPECT_TRUE(model_.OptionScan2);
  EXPECT_EQ(SendMessageA(Control(kIdOptionScan2), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(Control(kIdOptionScan1), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_FALSE(IsWindowEnabled(Control(kIdCkSubFolder)));
  SendMessageA(Control(kIdCkRegFix), BM_CLICK, 0, 0);
  EXPECT_FALSE(model_.CkRegFix.checked);
  EXPECT_EQ(SendMessageA(Control(kIdCkRegFix), BM_GETCHECK, 0, 0), BST_UNCHECKED);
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
  std::string title = WindowText(form_.hwnd());
  EXPECT_EQ(title, model_.title);
  std::string letters;
  for (size_t i = 2; i < title.size(); i += 3) letters += title[i];
  EXPECT_EQ(letters, kWindowTitleBase);
  EXPECT_EQ(model_.LbDBCount, "Virus DB : 1");
  char panel[128] = "";
  SendMessageA(Control(kIdStatusBar), SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(panel));
  EXPECT_STREQ(panel, "10-03-2013");
}

TEST(FormAvScreenshotTest, MainWindowWithResults) {
  MainWindowModel model;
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
  SendMessageA(form.Control(ButtonControlId(FormAvButton::kOpen)), BM_CLICK, 0, 0);
  const std::string windir = win::WindowsDirectory();
  const FileThreatRow files[] = {
      {"E:\\Photos.exe", "412.5 Kb", "Variant", "Infected File by Sality", "E:\\Photos.exe"},
      {"E:\\autorun.inf", "0.1 Kb", "Str File", "Detected", "E:\\autorun.inf"},
      {"D:\\Docs\\x7kq2mzp.exe", "88 Kb", "exploit File", "Suspected file",
       "D:\\Docs\\x7kq2mzp.exe", true},
      {"E:\\New Folder.lnk", "1.2 Kb", "exploit File", "Deleted", "E:\\New Folder.lnk"}};
  for (const FileThreatRow& row : files) AddFileThreat(model, row, "3/10/2013 4:05 PM");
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
  SendMessageA(form.Control(ButtonControlId(FormAvButton::kFileCleanAll)), WM_MOUSEMOVE, 0,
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

}  // namespace
}  // namespace karvo::test
