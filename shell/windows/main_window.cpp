/*
 * Builds and runs the scanner's main window: it lays out the controls in twips from the measured
 * captions, paints the title band, frame and heading rules itself, and mirrors MainWindowModel
 * into the controls. Create makes the window and calls CreateControls, which must build the fonts
 * and image list before any TextWidth or list is made; the layout then runs top to bottom, with
 * each step returning the next free y. Refresh copies the model into the controls, skipping texts,
 * checks, progress, tab and status parts that match the last values it wrote. It runs every 100 ms
 * while the window shows, on a posted refresh request, and after each handled click or
 * notification. Input goes the other way: OnCommand, OnNotify and OnButton change the model, call
 * Refresh, and call the FormAvHandlers hook last, because a hook may destroy the window.
 */
#include "shell/windows/main_window.h"

#include <algorithm>
#include <utility>

#include "ui/paint.h"
#include "ui/text.h"
#include "ui/window_placement.h"
#include "winapi/system_folders.h"
#include "winapi/wide_text.h"

namespace karvo {
namespace {

// Two timer ids, kept apart so WM_TIMER can tell the display refresh from Timer1; at 100 ms the
// display timer refreshes at most ten times a second.
constexpr UINT_PTR kDisplayTimer = 7;
constexpr UINT_PTR kTimer1 = 8;
constexpr UINT kDisplayMs = 100;
// Private messages in the WM_APP range: one asks for a coalesced Refresh, the other drains the
// RunSoon queue.
constexpr UINT kRefreshMessage = WM_APP + 1;
constexpr UINT kRunSoonMessage = WM_APP + 2;

// The design, in twips (15 make a pixel at 96 dots per inch).
constexpr int kMargin = 120;
// At 96 dots per inch the 660-twip band is 44 pixels high. A button pitch of 315 against a height
// of 285 leaves 30 twips (2 pixels) between stacked buttons.
constexpr int kHeaderHeight = 660;  // the dark title band
constexpr int kGap = 120;           // between the content and the button column
constexpr int kLineHeight = 240;    // one line of text
constexpr int kButtonHeight = 285;  // the buttons of the button column
constexpr int kButtonPitch = 315;

// The band is a vertical gradient from kBandTop to kBandBottom. kAccentLine draws both the line
// under the band and the short underline of each list heading.
constexpr COLORREF kBandTop = RGB(14, 38, 82);
constexpr COLORREF kBandBottom = RGB(26, 70, 138);
constexpr COLORREF kAccentLine = RGB(47, 186, 116);
constexpr COLORREF kHeadingText = RGB(22, 62, 132);
constexpr COLORREF kStatusText = RGB(170, 34, 34);
constexpr COLORREF kCaptionText = RGB(100, 108, 120);
constexpr COLORREF kValueText = RGB(22, 62, 132);
constexpr COLORREF kRuleColor = RGB(214, 222, 234);
constexpr COLORREF kNoticeFace = RGB(255, 247, 221);
constexpr COLORREF kNoticeInk = RGB(150, 60, 0);

// Converts hundredths of a point into a negative pixel height for the screen's dpi. For example,
// 825 at 96 dpi gives -MulDiv(825, 96, 7200) = -11.
HFONT MakeFont(int points_x100, int weight, HDC dc) {
  int height = -MulDiv(points_x100, GetDeviceCaps(dc, LOGPIXELSY), 7200);
  return ui::MakeFont("Tahoma", height, weight);
}

// START SCAN sits on the title band, so its accent skin takes the band colour as backdrop. The
// other five top-bar buttons use the on-dark skin, the delete buttons the danger skin, the clean
// buttons the accent skin and the quarantine buttons the neutral skin. The return after the switch
// covers values outside the enum.
ui::ButtonSkin SkinFor(FormAvButton b, COLORREF band) {
  ui::ButtonSkin skin;
  switch (b) {
    case FormAvButton::kStartScan:
      skin = ui::SkinAccent();
      skin.backdrop = band;
      return skin;
    case FormAvButton::kQuarantineShow:
    case FormAvButton::kRtpShow:
    case FormAvButton::kOpen:
    case FormAvButton::kExit:
    case FormAvButton::kMin:
      return ui::SkinOnDark();
    case FormAvButton::kFileDeleteSelected:
    case FormAvButton::kFileDeleteAll:
    case FormAvButton::kTabDeleteSelected:
    case FormAvButton::kTabDeleteAll:
      return ui::SkinDanger();
    case FormAvButton::kFileCleanSelected:
    case FormAvButton::kFileCleanAll:
    case FormAvButton::kTabCleanSelected:
    case FormAvButton::kTabCleanAll:
      return ui::SkinAccent();
    case FormAvButton::kFileQuarantine:
    case FormAvButton::kFileQuarantineAll:
      return ui::SkinNeutral();
  }
  return ui::SkinNeutral();
}

// Every id from kIdCaptionFirst upward counts as a caption; the counter captions use
// kIdCaptionFirst + 0 through + 9.
bool IsCaptionId(int id) { return id >= kIdCaptionFirst; }
bool IsHeadingId(int id) { return id == kIdFileHeading || id == kIdTabHeading; }
// The counter value labels that OnControlColor draws in kValueText.
bool IsCounterId(int id) {
  switch (id) {
    case kIdLblJmlInf: case kIdLblJmlDel: case kIdLblJmlClean: case kIdLblJmlQua:
    case kIdLblJmlSuspect:
    case kIdLblJmlVirusList: case kIdLblJmlRegInfected: case kIdLblJmlVirusProc:
    case kIdLblJmlThreatDel: case kIdLblJmlThreatClean: case kIdLblJmlVariant:
    case kIdLabel59: case kIdLblJmlString:
      return true;
    default:
      return false;
  }
}

// The list bindings, in the order of FormAv::lists_.
constexpr int kListIds[4] = {kIdListView1, kIdLVDetect, kIdLVRegDet, kIdLVProcDet};

}  // namespace

// Only stores the model and the handlers; no window exists until Create.
FormAv::FormAv(MainWindowModel& model, FormAvHandlers handlers)
    : model_(model), handlers_(std::move(handlers)) {}

FormAv::~FormAv() {
  // The children go before the window, then the image list they share.
  intro_.reset();
  flash_idle_.reset();
  flash_muter_.reset();
  for (auto& button : buttons_) button.reset();
  Destroy();
  // The image list goes last because the list views used it. It is null when Create never reached
  // CreateControls.
  if (images_) ImageList_Destroy(images_);
}

// Valid only after Create has measured twips_per_pixel_. All layout goes through this conversion.
int FormAv::Px(int twips) const { return TwipsToPixels(twips, twips_per_pixel_); }

// Starts or restarts Timer1 and runs the hook once at once, so the first tick does not wait a
// whole period. It does nothing without a window.
void FormAv::EnableTimer1(unsigned ms) {
  if (!hwnd()) return;
  StartTimer(kTimer1, ms);
  if (handlers_.timer1) handlers_.timer1();
}

// Calling it again after success returns true without doing anything. It returns false only when
// the top-level window cannot be made. ICC_BAR_CLASSES registers the status bar, and the other
// flags register the list, tab and progress controls.
bool FormAv::Create() {
  if (hwnd()) return true;
  const ui::WindowClass cls = ui::ClassOf<FormAv>(
      kClassName, LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION)));
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES |
                                            ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
  // The lists' duplicate tests and sorting fold the case of every script.
  ui::UseSystemCaseFolding();
  // Must come before the first Px, which the window bounds below already use.
  twips_per_pixel_ = ui::ScreenTwipsPerPixel();
  // A fixed tool window: no minimise or maximise box, no taskbar button.
  if (!Window::Create(cls, {.caption = "",
                            .style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
                            .ex_style = WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT,
                            .bounds = ui::CentredOnScreen(Px(kFormAvWidthTwips),
                                                          Px(kFormAvHeightTwips))}))
    return false;
  // Needs the window as parent and as the device context that fonts and text widths are measured
  // on. The Refresh that follows fills in the model's values before the window is first shown.
  CreateControls();
  Refresh();
  return true;
}

// The display timer and the animations run only while the window shows:
// hidden, it costs nothing, and it is brought up to date when it shows
// again (a routine that asks for a refresh still gets it meanwhile).
void FormAv::Show() {
  // Refreshing before ShowWindow means the first paint already shows current values. Each panel's
  // UpdateTimer then restarts its own timer now that the window is visible, and UpdateWindow
  // paints at once.
  if (!hwnd()) return;
  Refresh();
  ShowWindow(hwnd(), SW_SHOW);
  StartTimer(kDisplayTimer, kDisplayMs);
  for (AnimationPanel* panel : {intro_.get(), flash_idle_.get(), flash_muter_.get()})
    if (panel) panel->UpdateTimer();
  UpdateWindow(hwnd());
}

// Stops the display timer and lets each panel stop its own, so a hidden window spends no time on
// them.
void FormAv::Hide() {
  if (!hwnd()) return;
  ShowWindow(hwnd(), SW_HIDE);
  StopTimer(kDisplayTimer);
  for (AnimationPanel* panel : {intro_.get(), flash_idle_.get(), flash_muter_.get()})
    if (panel) panel->UpdateTimer();
}

// ---- layout ----

HWND FormAv::AddFormControl(const char* cls, const char* text, DWORD style, int x, int y, int w,
                            int h, int id, DWORD ex_style) {
  // WS_CLIPSIBLINGS keeps overlapping siblings, such as the tab strip and its lists, from drawing
  // over each other. Every control gets the bold form font unless a caller replaces it afterwards.
  return AddControl(cls, text, WS_CLIPSIBLINGS | style, RECT{x, y, x + w, y + h}, id, ex_style,
                    font_.Get());
}

// Without icons the list gets no image list at all.
HWND FormAv::AddList(ResultListModel& list, int id, const RECT& bounds, bool icons) {
  return ui::ListViewBinding::CreateListView(hwnd(), id, bounds, list, list_font_.Get(),
                                             icons ? images_ : nullptr);
}

// Stored at the enum's index, which is the index Refresh and Button use. The caption here is the
// model's value at creation; Refresh keeps it current afterwards.
void FormAv::AddButton(FormAvButton b, int x, int y, int w, int h) {
  buttons_[static_cast<size_t>(b)] =
      ui::SkinnedButton::Create(hwnd(), ButtonControlId(b), model_.Button(b).caption,
                                RECT{x, y, x + w, y + h}, SkinFor(b, kBandTop));
}

// Measures with the bold form font, so font_ must exist first; CreateControls makes it before any
// layout.
int FormAv::TextWidth(const char* text) const {
  ui::WindowDc dc(hwnd());
  ui::Selection font(dc.Get(), font_);
  return ui::MeasureText(dc.Get(), text).cx;
}

// A caption and its counter beside it; returns where the next pair starts.
int FormAv::AddCounter(const char* caption, int id, int caption_id, int x, int y) {
  const int caption_w = TextWidth(caption) + Px(60);
  const int value_x = x + caption_w + Px(30), value_w = Px(480);
  AddFormControl("STATIC", caption, SS_LEFTNOWORDWRAP | SS_NOPREFIX, x, y, caption_w,
                 Px(kLineHeight), caption_id);
  AddFormControl("STATIC", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX, value_x, y, value_w,
                 Px(kLineHeight), id);
  return value_x + value_w + Px(90);
}

// The column is at least 1800 twips (120 pixels), or the longest caption from kFileDeleteSelected
// onward plus 270 twips. It hugs the right margin, and the content takes what is left. Example:
// client width 800, margin 8 and column 120 give column_x 672 and content width 656.
FormAv::Frame FormAv::MeasureFrame() {
  RECT rc;
  GetClientRect(hwnd(), &rc);
  Frame f;
  f.width = rc.right;
  f.height = rc.bottom;
  f.margin = Px(kMargin);
  // The right-hand button column is as wide as its longest caption.
  f.column_width = Px(1800);
  for (size_t i = static_cast<size_t>(FormAvButton::kFileDeleteSelected); i < kFormAvButtonCount;
       ++i) {
    f.column_width = std::max(f.column_width, TextWidth(model_.buttons[i].caption.c_str()) + Px(270));
  }
  f.column_x = f.width - f.margin - f.column_width;
  f.content_width = f.column_x - Px(kGap) - f.margin;
  return f;
}

// The order matters: fonts before TextWidth, the image list before AddList, and header_height_
// before CreateTopBar uses it. The notice is placed up from the bottom, so the tab area fills the
// space between the file threats and the notice.
void FormAv::CreateControls() {
  {
    ui::WindowDc screen(hwnd());
    font_.Reset(MakeFont(825, FW_BOLD, screen.Get()));
    // At 96 dpi these come to 11, 11, 12 and 21 pixels; the 1600 case gives -MulDiv(1600, 96,
    // 7200) = -21.
    list_font_.Reset(MakeFont(825, FW_NORMAL, screen.Get()));
    heading_font_.Reset(MakeFont(900, FW_BOLD, screen.Get()));
    brand_font_.Reset(MakeFont(1600, FW_BOLD, screen.Get()));
  }
  white_ = ui::SolidBrush(RGB(255, 255, 255));
  notice_brush_ = ui::SolidBrush(kNoticeFace);
  // Small-icon sized, 32-bit with a mask, starting with room for 16 images and growing by 16.
  images_ = ImageList_Create(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                             ILC_COLOR32 | ILC_MASK, 16, 16);
  icons_ = std::make_unique<ShellIconSource>(images_);
  header_height_ = Px(kHeaderHeight);

  const Frame f = MeasureFrame();
  int y = CreateTopBar(f);
  y = CreateOptions(f, y);
  y = CreateStatus(f, y);
  const int result_top = y - Px(60);
  y = CreateFileThreats(f, y);
  const int notice_top = CreateNoticeAndStatusBar(f);
  CreateResultTabs(f, y, notice_top);

  // Buttons are made with the default font; the form font is applied to them afterwards.
  for (auto& button : buttons_) {
    if (button) button->SetFont(font_.Get());
  }
  for (int id : {kIdFileHeading, kIdTabHeading}) {
    SendMessageW(Control(id), WM_SETFONT, reinterpret_cast<WPARAM>(heading_font_.Get()), FALSE);
  }
  // Hovering Exit or Min replays the large intro animation.
  for (FormAvButton b : {FormAvButton::kExit, FormAvButton::kMin}) {
    if (ui::SkinnedButton* button = Button(b)) {
      button->on_mouse_over = [this] {
        model_.intro_animation.Play();
        model_.intro_animation.Show();
        Refresh();
      };
    }
  }

  // Same order as kListIds and lists_, so index i binds list view i to model i.
  ResultListModel* models[4] = {&model_.ListView1, &model_.LVDetect, &model_.LVRegDet,
                                &model_.LVProcDet};
  for (size_t i = 0; i < lists_.size(); ++i) {
    // The file threat list shows no icons.
    lists_[i].Bind(Control(kListIds[i]), *models[i], /*icons=*/i != 0);
  }

  // The large animation covers the result area (brought to the top when shown).
  intro_ = AnimationPanel::Create(hwnd(), kIdIntroAnimation,
                                  RECT{0, result_top, f.width, notice_top - Px(60)},
                                  AnimationPanel::Style::kIntro);
  // The panel reports its signals back here; OnIntroSignal acts only on "START".
  if (intro_) intro_->on_signal = [this](const std::string& s) { OnIntroSignal(s); };
}

// The six buttons, right-aligned on the title band; START SCAN fits
// "STOP SCAN" too.
int FormAv::CreateTopBar(const Frame& f) {
  // The first six enum values form the top bar. Each button is its caption plus 240 twips wide,
  // with 60-twip gaps between them. START SCAN is at least as wide as "STOP SCAN", so relabelling
  // it needs no resize. The row is right-aligned inside the margin and placed at 135 twips in the
  // 660-twip band.
  int widths[6];
  int total = 0;
  for (int i = 0; i < 6; ++i) {
    widths[i] = TextWidth(model_.buttons[static_cast<size_t>(i)].caption.c_str()) + Px(240);
    if (i == 0) widths[i] = std::max(widths[i], TextWidth("STOP SCAN") + Px(240));
    total += widths[i] + (i ? Px(60) : 0);
  }
  int x = f.width - f.margin - total;
  for (int i = 0; i < 6; ++i) {
    AddButton(static_cast<FormAvButton>(i), x, Px(135), widths[i], Px(390));
    x += widths[i] + Px(60);
  }
  return header_height_ + Px(120);
}

// "Folder Scan", "Full Scan" (one group) and the three check boxes.
int FormAv::CreateOptions(const Frame& f, int top) {
  // Widths come from the plain texts in options, while the captions carry & accelerators that are
  // not drawn. The ids are paired with the plain texts.
  const std::pair<const char*, int> options[] = {{"Folder Scan", kIdOptionScan1},
                                                 {"Full Scan", kIdOptionScan2},
                                                 {"Sub Folder", kIdCkSubFolder},
                                                 {"System Area", kIdCkSystemScan},
                                                 {"Registry Value", kIdCkRegFix}};
  const char* captions[] = {"Folder Scan", "Full Scan", "Sub Folder", "Sys&tem Area",
                            "&Registry Value"};
  int x = f.margin;
  for (int i = 0; i < 5; ++i) {
    // These are not auto buttons: a click does not change their state. OnCommand updates the model
    // and Refresh writes the check. WS_GROUP on the first radio starts the tab group.
    DWORD style = i < 2 ? BS_RADIOBUTTON : BS_CHECKBOX | WS_TABSTOP;
    if (i == 0) style |= WS_TABSTOP | WS_GROUP;
    const int w = TextWidth(options[i].first) + Px(360);
    AddFormControl("BUTTON", captions[i], style, x, top, w, Px(270), options[i].second);
    // The wider 330-twip gap after the second radio sets the two scan options apart from the check
    // boxes.
    x += w + Px(i == 1 ? 330 : 150);
  }
  return top + Px(360);
}

// The status line and its counters, "Parent Path:" with the folder, the two
// small scan animations, and the frame "File Scan" with the current file
// and the progress bar.
int FormAv::CreateStatus(const Frame& f, int top) {
  // The first row holds the status text across the content width and two counters, one in each
  // half of the button column. Here half is (column_width - 90 twips) / 2, leaving 90 twips
  // between the two halves.
  const int m = f.margin, column = f.column_x, lw = f.content_width;
  int y = top;
  AddFormControl("STATIC", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_ENDELLIPSIS, m, y, lw,
                 Px(kLineHeight), kIdLblPesan);
  const int half = (f.column_width - Px(90)) / 2;
  AddFormControl("STATIC", "", SS_RIGHT | SS_NOPREFIX, column, y, half, Px(kLineHeight),
                 kIdLabel59);
  AddFormControl("STATIC", "", SS_RIGHT | SS_NOPREFIX, column + f.column_width - half, y, half,
                 Px(kLineHeight), kIdLblJmlString);
  y += Px(270);
  const int pw = TextWidth("Parent Path:") + Px(90);
  AddFormControl("STATIC", "Parent Path:", SS_LEFTNOWORDWRAP | SS_NOPREFIX, m, y, pw,
                 Px(kLineHeight), kIdParentPath);
  AddFormControl("STATIC", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_PATHELLIPSIS, m + pw, y,
                 lw - pw, Px(kLineHeight), kIdLblFolder);
  // Each animation is a square with side min(half, 870 twips), centred in its half of the column
  // and placed under the status row.
  const int anim = std::min(half, Px(870));
  const int anim_top = y + Px(60);
  flash_idle_ = AnimationPanel::Create(
      hwnd(), kIdFlashIdle,
      RECT{column + (half - anim) / 2, anim_top, column + (half + anim) / 2, anim_top + anim},
      AnimationPanel::Style::kSpinner);
  const int mx = column + f.column_width - half;
  flash_muter_ = AnimationPanel::Create(
      hwnd(), kIdFlashMuter,
      RECT{mx + (half - anim) / 2, anim_top, mx + (half + anim) / 2, anim_top + anim},
      AnimationPanel::Style::kRadar);

  // Frame "File Scan": drawn on the window's face, so nothing overlaps the box.
  y += Px(300);
  // The rounded box starts 105 twips below the label's top, so the label sits across the box's
  // upper edge. PaintBackground draws it only once this rectangle is set.
  file_frame_ = RECT{m, y + Px(105), m + lw, y + Px(660)};
  AddFormControl("STATIC", " File Scan ", SS_LEFTNOWORDWRAP | SS_NOPREFIX, m + Px(120), y,
                 TextWidth(" File Scan ") + Px(30), Px(210), kIdFileScanFrame);
  // The current file, and the scan's progress beside it.
  const int bar_w = Px(1800);
  // The edit width, lw - 360 twips - bar_w, leaves 120 twips at the left, between the edit and the
  // bar, and at the right.
  AddFormControl("EDIT", "", ES_READONLY | ES_AUTOHSCROLL, m + Px(120), y + Px(255),
                 lw - Px(360) - bar_w, Px(285), kIdTxtPosisi, WS_EX_CLIENTEDGE);
  SendMessageW(Control(kIdTxtPosisi), WM_SETFONT, reinterpret_cast<WPARAM>(list_font_.Get()),
               FALSE);
  AddFormControl(PROGRESS_CLASSA, "", PBS_SMOOTH, m + lw - Px(120) - bar_w, y + Px(285), bar_w,
                 Px(225), kIdPBMain);
  // A range of 0 to 100; Refresh clamps the model's value into it.
  SendMessageW(Control(kIdPBMain), PBM_SETRANGE32, 0, 100);
  return y + Px(750);
}

// "List of File Threat": ListView1 with its six buttons and counters.
int FormAv::CreateFileThreats(const Frame& f, int top) {
  const int m = f.margin, column = f.column_x, lw = f.content_width;
  int y = top;
  AddFormControl("STATIC", "List of File Threat", SS_LEFTNOWORDWRAP | SS_NOPREFIX, m, y, lw,
                 Px(kLineHeight), kIdFileHeading);
  y += Px(300);
  // The six file buttons, from kFileDeleteSelected to kFileQuarantineAll, stack at the button
  // pitch beside a 1860-twip list. The counters go 90 twips under the list.
  const int list_h = Px(1860);
  AddList(model_.ListView1, kIdListView1, RECT{m, y, m + lw, y + list_h}, /*icons=*/false);
  int by = y;
  for (int i = static_cast<int>(FormAvButton::kFileDeleteSelected);
       i <= static_cast<int>(FormAvButton::kFileQuarantineAll); ++i) {
    AddButton(static_cast<FormAvButton>(i), column, by, f.column_width, Px(kButtonHeight));
    by += Px(kButtonPitch);
  }
  y += list_h + Px(90);
  int cx = m;
  cx = AddCounter("Infected", kIdLblJmlInf, kIdCaptionFirst + 0, cx, y);
  cx = AddCounter("Deleted", kIdLblJmlDel, kIdCaptionFirst + 1, cx, y);
  cx = AddCounter("Clean", kIdLblJmlClean, kIdCaptionFirst + 2, cx, y);
  cx = AddCounter("Quarantine", kIdLblJmlQua, kIdCaptionFirst + 3, cx, y);
  // Suspect uses caption id + 9, because ids + 4 to + 8 belong to the tab counters.
  AddCounter("Suspect", kIdLblJmlSuspect, kIdCaptionFirst + 9, cx, y);
  AddFormControl("STATIC", "", SS_RIGHT | SS_NOPREFIX, column, y, f.column_width,
                 Px(kLineHeight), kIdLblJmlVariant);
  return y + Px(360);
}

int FormAv::CreateNoticeAndStatusBar(const Frame& f) {
  // Made with zero size; its real height is read back with GetWindowRect just after.
  HWND status = AddFormControl(STATUSCLASSNAMEA, "", 0, 0, 0, 0, 0, kIdStatusBar);
  RECT sr{};
  GetWindowRect(status, &sr);
  // The first part is 1650 twips wide, and -1 extends the second part to the right edge.
  int parts[2] = {Px(1650), -1};
  SendMessageW(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
  // The notice ends 90 twips above the status bar: 375 twips of room minus its own 285-twip
  // height.
  const int notice_top = f.height - (sr.bottom - sr.top) - Px(375);
  AddFormControl("EDIT", kNoticeText, ES_READONLY | ES_CENTER, f.margin, notice_top,
                 f.width - 2 * f.margin, Px(285), kIdNotice, WS_EX_STATICEDGE);
  SendMessageW(Control(kIdNotice), WM_SETFONT, reinterpret_cast<WPARAM>(list_font_.Get()), FALSE);
  // Hidden labels whose texts the routines read: the program's version and
  // the number of known viruses.
  AddFormControl("STATIC", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, 0, 0, 0, kIdLbVersion);
  AddFormControl("STATIC", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, 0, 0, 0, kIdLbDBCount);
  SetVisible(kIdLbVersion, false);
  SetVisible(kIdLbDBCount, false);
  return notice_top;
}

// "List of Registry Threat": the tab strip over its three lists, their
// buttons and the counters under them.
void FormAv::CreateResultTabs(const Frame& f, int top, int notice_top) {
  const int m = f.margin, column = f.column_x, lw = f.content_width;
  AddFormControl("STATIC", "List of Registry Threat", SS_LEFTNOWORDWRAP | SS_NOPREFIX, m, top, lw,
                 Px(kLineHeight), kIdTabHeading);
  // The tab strip runs from 300 twips under its heading down to 90 twips above the counter row.
  // The counter row itself sits 330 twips above the notice.
  const int y = top + Px(300);
  const int counters_y = notice_top - Px(330);
  HWND tab =
      AddFormControl(WC_TABCONTROLA, "", WS_TABSTOP, m, y, lw, counters_y - Px(90) - y, kIdTabDet);
  const char* tab_names[] = {"Threat List", "Register Infected", "Scan Process"};
  // The strip's index is one below the model's tab number: Refresh subtracts 1 and OnNotify adds
  // 1.
  for (int i = 0; i < 3; ++i) {
    std::wstring name = win::Wide(tab_names[i]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = name.data();
    SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  RECT display{m, y, m + lw, counters_y - Px(90)};
  // TCM_ADJUSTRECT with FALSE shrinks the strip's rectangle to its display area. All three lists
  // share that area, and Refresh shows only one of them.
  SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  AddList(model_.LVDetect, kIdLVDetect, display, /*icons=*/true);
  AddList(model_.LVRegDet, kIdLVRegDet, display, /*icons=*/true);
  AddList(model_.LVProcDet, kIdLVProcDet, display, /*icons=*/true);
  // The strip lies under its lists (siblings clip each other by z-order).
  SetWindowPos(tab, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  int by = display.top;
  for (int i = static_cast<int>(FormAvButton::kTabDeleteSelected);
       i <= static_cast<int>(FormAvButton::kTabCleanAll); ++i) {
    AddButton(static_cast<FormAvButton>(i), column, by, f.column_width, Px(kButtonHeight));
    by += Px(kButtonPitch);
  }
  int cx = m;
  cx = AddCounter("Threat List", kIdLblJmlVirusList, kIdCaptionFirst + 4, cx, counters_y);
  cx = AddCounter("Reg Infected", kIdLblJmlRegInfected, kIdCaptionFirst + 5, cx, counters_y);
  // The "Scan Process" pair keeps its value but is not shown.
  AddCounter("Scan Process", kIdLblJmlVirusProc, kIdCaptionFirst + 6, cx, counters_y);
  SetVisible(kIdCaptionFirst + 6, false);
  SetVisible(kIdLblJmlVirusProc, false);
  cx = AddCounter("Deleted", kIdLblJmlThreatDel, kIdCaptionFirst + 7, cx, counters_y);
  AddCounter("Clean", kIdLblJmlThreatClean, kIdCaptionFirst + 8, cx, counters_y);
}

// Fills the client area white, then draws the gradient band, a 30-twip accent line under it, and
// the brand texts in white and light blue.
void FormAv::PaintBackground(HDC dc) {
  RECT rc;
  GetClientRect(hwnd(), &rc);
  ui::FillSolid(dc, rc, RGB(255, 255, 255));
  ui::FillGradient(dc, RECT{0, 0, rc.right, header_height_}, kBandTop, kBandBottom);
  ui::FillSolid(dc, RECT{0, header_height_, rc.right, header_height_ + Px(30)}, kAccentLine);

  SetBkMode(dc, TRANSPARENT);
  {
    ui::Selection font(dc, brand_font_);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT brand{Px(180), 0, Px(2100), Px(450)};
    ui::PaintText(dc, "KARVO", brand, DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
  }
  {
    ui::Selection font(dc, font_);
    SetTextColor(dc, RGB(150, 196, 240));
    RECT sub{Px(195), Px(405), Px(2100), Px(630)};
    ui::PaintText(dc, "ANTI VIRUS 4.0", sub, DT_LEFT | DT_TOP | DT_SINGLELINE);
  }

  // The "File Scan" frame.
  if (file_frame_.right > file_frame_.left) {
    const ui::Pen pen = ui::SolidPen(kRuleColor);
    // The null brush leaves the box's inside unfilled, so the white face shows through.
    ui::Selection pen_in(dc, pen), brush_in(dc, GetStockObject(NULL_BRUSH));
    RoundRect(dc, file_frame_.left, file_frame_.top, file_frame_.right, file_frame_.bottom,
              Px(120), Px(120));
  }

  // Rules under the two list headings.
  for (int id : {kIdFileHeading, kIdTabHeading}) {
    // Maps the heading's screen rectangle into client coordinates. A 15-twip rule then runs to the
    // right margin, with a 540-twip accent bar, 30 twips thick, over its start.
    HWND heading = Control(id);
    if (!heading) continue;
    RECT r;
    GetWindowRect(heading, &r);
    MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&r), 2);
    ui::FillSolid(dc, RECT{r.left, r.bottom, rc.right - Px(kMargin), r.bottom + Px(15)},
                  kRuleColor);
    ui::FillSolid(dc, RECT{r.left, r.bottom, r.left + Px(540), r.bottom + Px(30)}, kAccentLine);
  }
}

// ---- model -> window ----

void FormAv::SetText(int id, const std::string& text) {
  // Skips texts identical to the last ones written for that id. The text is cached even when no
  // control has that id.
  auto it = shown_texts_.find(id);
  if (it != shown_texts_.end() && it->second == text) return;
  if (HWND control = Control(id)) ui::SetText(control, text);
  shown_texts_[id] = text;
}

void FormAv::SetVisible(int id, bool visible) {
  HWND control = Control(id);
  // Compares the control's own WS_VISIBLE flag rather than IsWindowVisible, so the check also
  // holds while the window itself is hidden. SW_SHOWNA shows the control without activating it.
  if (control && ((GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0) != visible) {
    ShowWindow(control, visible ? SW_SHOWNA : SW_HIDE);
  }
}

void FormAv::SetEnabled(int id, bool enabled) {
  HWND control = Control(id);
  // Changes the state only when it differs, so Refresh sends nothing for unchanged controls.
  if (control && (IsWindowEnabled(control) != FALSE) != enabled) {
    EnableWindow(control, enabled ? TRUE : FALSE);
  }
}

// BM_SETCHECK notifies nobody: copying the model into a box runs no handler.
void FormAv::SetCheck(int id, bool checked) {
  HWND control = Control(id);
  WPARAM state = checked ? BST_CHECKED : BST_UNCHECKED;
  if (control && static_cast<WPARAM>(SendMessageW(control, BM_GETCHECK, 0, 0)) != state) {
    SendMessageW(control, BM_SETCHECK, state, 0);
  }
}

void FormAv::RequestRefresh() {
  // At most one refresh message is pending at a time. If PostMessage fails the flag stays false,
  // so the next call tries again.
  if (hwnd() && !refresh_posted_) {
    refresh_posted_ = PostMessageW(hwnd(), kRefreshMessage, 0, 0) != 0;
  }
}

void FormAv::RunSoon(std::function<void()> work) {
  // Work without a window, or an empty function, is dropped. Only the first item of a batch posts
  // the message; later items join the same drain.
  if (!hwnd() || !work) return;
  soon_.push_back(std::move(work));
  if (soon_.size() == 1) PostMessageW(hwnd(), kRunSoonMessage, 0, 0);
}

void FormAv::Refresh() {
  // refreshing_ stops a nested Refresh that a control triggers while being updated.
  if (!hwnd() || refreshing_) return;
  refreshing_ = true;

  if (model_.title != shown_title_) {
    ui::SetText(hwnd(), model_.title);
    shown_title_ = model_.title;
  }
  for (size_t i = 0; i < kFormAvButtonCount; ++i) {
    ui::SkinnedButton* button = buttons_[i].get();
    if (!button) continue;
    const ButtonModel& m = model_.buttons[i];
    button->SetCaption(m.caption);
    button->SetTip(m.tip);
    button->SetEnabled(m.enabled);
    button->SetVisible(m.visible);
  }

  SetCheck(kIdOptionScan1, model_.OptionScan1);
  SetCheck(kIdOptionScan2, model_.OptionScan2);
  SetCheck(kIdCkSubFolder, model_.CkSubFolder.checked);
  SetCheck(kIdCkSystemScan, model_.CkSystemScan.checked);
  SetCheck(kIdCkRegFix, model_.CkRegFix.checked);
  // options_enabled gates all five option controls, and each check box also needs its own enabled
  // flag.
  bool frame = model_.options_enabled;
  SetEnabled(kIdOptionScan1, frame);
  SetEnabled(kIdOptionScan2, frame);
  SetEnabled(kIdCkSubFolder, frame && model_.CkSubFolder.enabled);
  SetEnabled(kIdCkSystemScan, frame && model_.CkSystemScan.enabled);
  SetEnabled(kIdCkRegFix, frame && model_.CkRegFix.enabled);

  SetText(kIdLblPesan, model_.LblPesan);
  SetText(kIdLblFolder, model_.LblFolder);
  SetVisible(kIdParentPath, model_.parent_path_visible);
  SetText(kIdLabel59, model_.Label59.text);
  SetText(kIdLblJmlString, model_.LblJmlString.text);
  SetText(kIdTxtPosisi, model_.txtPosisi);
  SetText(kIdLblJmlInf, model_.LblJmlInf.text);
  SetText(kIdLblJmlDel, model_.LblJmlDel.text);
  SetText(kIdLblJmlClean, model_.LblJmlClean.text);
  SetText(kIdLblJmlQua, model_.LblJmlQua.text);
  SetText(kIdLblJmlSuspect, model_.LblJmlSuspect.text);
  SetText(kIdLblJmlVariant, model_.LblJmlVariant.text);
  SetText(kIdLblJmlVirusList, model_.LblJmlVirusList.text);
  SetText(kIdLblJmlRegInfected, model_.LblJmlRegInfected.text);
  SetText(kIdLblJmlVirusProc, model_.LblJmlVirusProc.text);
  SetText(kIdLblJmlThreatDel, model_.LblJmlThreatDel.text);
  SetText(kIdLblJmlThreatClean, model_.LblJmlThreatClean.text);
  SetText(kIdLbVersion, model_.LbVersion);
  SetText(kIdLbDBCount, model_.LbDBCount);

  // The value is clamped and then truncated: 57.9 shows as 57, -3 as 0 and 140 as 100. Nothing is
  // sent unless the whole number changed.
  int progress = static_cast<int>(std::clamp(model_.PBMain.value, 0.0, 100.0));
  if (progress != shown_progress_) {
    SendMessageW(Control(kIdPBMain), PBM_SETPOS, static_cast<WPARAM>(progress), 0);
    shown_progress_ = progress;
  }
  SetVisible(kIdPBMain, model_.PBMain.visible);

  // The bindings are synced before the visible list is chosen.
  for (ui::ListViewBinding& list : lists_) list.Sync();
  if (model_.TabDet != shown_tab_) {
    // A tab number outside the three tabs is remembered as shown but leaves the strip's selection
    // as it was.
    if (model_.TabDet >= kTabThreatList && model_.TabDet <= kTabScanProcess) {
      SendMessageW(Control(kIdTabDet), TCM_SETCURSEL, static_cast<WPARAM>(model_.TabDet - 1), 0);
    }
    shown_tab_ = model_.TabDet;
  }
  SetVisible(kIdLVDetect, model_.TabListVisible(kTabThreatList));
  SetVisible(kIdLVRegDet, model_.TabListVisible(kTabRegisterInfected));
  SetVisible(kIdLVProcDet, model_.TabListVisible(kTabScanProcess));

  SyncAnimation(intro_.get(), model_.intro_animation, intro_rewinds_);
  SyncAnimation(flash_idle_.get(), model_.FlashIdle, idle_rewinds_);
  SyncAnimation(flash_muter_.get(), model_.FlashMuter, muter_rewinds_);

  HWND status = Control(kIdStatusBar);
  // The status bar has two parts, matched to the model's two texts; each part is sent only when
  // its text changed.
  for (size_t i = 0; i < 2; ++i) {
    if (model_.status_bar[i] == shown_status_[i]) continue;
    const std::wstring text = win::Wide(model_.status_bar[i]);
    SendMessageW(status, SB_SETTEXTW, i, reinterpret_cast<LPARAM>(text.c_str()));
    shown_status_[i] = model_.status_bar[i];
  }
  refreshing_ = false;
}

// The model counts rewinds, and any difference from the count last seen causes one Rewind. For
// example, a count that went from 3 to 5 between refreshes rewinds once, not twice. Visibility and
// playing then follow the model.
void FormAv::SyncAnimation(AnimationPanel* panel, const AnimationModel& m, int& shown_rewinds) {
  if (!panel) return;
  if (m.rewinds != shown_rewinds) {
    panel->Rewind();
    shown_rewinds = m.rewinds;
  }
  bool shown = (GetWindowLongW(panel->hwnd(), GWL_STYLE) & WS_VISIBLE) != 0;
  if (m.visible && !shown) panel->Show();
  if (!m.visible && shown) panel->Hide();
  if (m.playing != panel->playing()) m.playing ? panel->Play() : panel->Stop();
}

// ---- window -> model ----

void FormAv::OnIntroSignal(const std::string& signal) {
  if (signal != "START") return;
  // Only the "START" signal ends the intro; it stops and hides the animation in the model, and
  // Refresh applies it.
  model_.intro_animation.Stop();
  model_.intro_animation.Hide();
  Refresh();
}

void FormAv::OnButton(FormAvButton b) {
  // Open ends the intro animation before its hook runs.
  if (b == FormAvButton::kOpen) {
    model_.intro_animation.Stop();
    model_.intro_animation.Hide();
    Refresh();
  }
  // A copy: the handler may replace its own hook.
  std::function<void()> hook = handlers_.On(b);
  if (!hook) return;
  // The hook may yield, and what runs meanwhile may destroy the window.
  const ui::WindowGuard guard = Guard();
  hook();
  if (guard.WindowAlive()) Refresh();
}

void FormAv::OnCommand(int id, int code) {
  // Button ids are contiguous from kIdButtonFirst, so the offset is the enum value.
  if (id >= kIdButtonFirst && id < kIdButtonFirst + static_cast<int>(kFormAvButtonCount)) {
    if (code == BN_CLICKED) OnButton(static_cast<FormAvButton>(id - kIdButtonFirst));
    return;
  }
  if (code != BN_CLICKED) return;
  // These buttons do not toggle themselves. The model changes here, and Refresh then copies the
  // change back into the controls.
  bool changed = true;
  switch (id) {
    case kIdOptionScan1:
      model_.ChooseScanOption(false);
      break;
    case kIdOptionScan2:
      model_.ChooseScanOption(true);
      break;
    case kIdCkSubFolder:
      model_.CkSubFolder.checked = !model_.CkSubFolder.checked;
      break;
    case kIdCkSystemScan:
      model_.CkSystemScan.checked = !model_.CkSystemScan.checked;
      break;
    case kIdCkRegFix:
      model_.CkRegFix.checked = !model_.CkRegFix.checked;
      break;
    default:
      changed = false;
  }
  if (!changed) return;
  Refresh();
  if (std::function<void()> hook = handlers_.options_changed) hook();  // last: may end us
}

LRESULT FormAv::OnNotify(NMHDR* header) {
  if (header->idFrom == kIdTabDet && header->code == TCN_SELCHANGE) {
    // The strip's index is 0-based and the model's tab is one higher. The model switches first,
    // then the window refreshes, then the hook runs.
    int selected = static_cast<int>(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0));
    model_.SwitchTab(selected + 1);
    Refresh();
    if (std::function<void()> hook = handlers_.tab_changed) hook();
    return 0;
  }
  for (ui::ListViewBinding& list : lists_) {
    if (list.hwnd() != header->hwndFrom) continue;
    if (header->code == LVN_COLUMNCLICK) {
      auto* click = reinterpret_cast<NMLISTVIEW*>(header);
      // Column sorting goes to the model with a 1-based column, so iSubItem 0 becomes column 1.
      // Every other notification from a bound list goes to its binding.
      ColumnClick(model_, list.model()->name(), click->iSubItem + 1);
      Refresh();
      return 0;
    }
    LRESULT result = 0;
    list.OnNotify(header, result);
    return result;
  }
  return 0;
}

// The notice gets its pale face and dark orange ink. Every other static gets white with a colour
// by kind, and disabled controls are greyed whatever their kind. The brushes are members, so they
// stay alive after the handle is returned.
LRESULT FormAv::OnControlColor(HDC dc, HWND control) {
  const int id = GetDlgCtrlID(control);
  SetBkMode(dc, TRANSPARENT);
  if (id == kIdNotice) {
    SetBkColor(dc, kNoticeFace);
    SetTextColor(dc, kNoticeInk);
    return reinterpret_cast<LRESULT>(notice_brush_.Get());
  }
  SetBkColor(dc, RGB(255, 255, 255));
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  if (IsHeadingId(id) || id == kIdFileScanFrame) {
    text = kHeadingText;
  } else if (id == kIdLblPesan) {
    text = kStatusText;
  } else if (IsCaptionId(id) || id == kIdParentPath) {
    text = kCaptionText;
  } else if (IsCounterId(id)) {
    text = kValueText;
  }
  if (!IsWindowEnabled(control)) text = GetSysColor(COLOR_GRAYTEXT);
  SetTextColor(dc, text);
  return reinterpret_cast<LRESULT>(white_.Get());
}

// ---- beeps, title, fills ----

void FormAv::DetectionBeep(std::string_view sndmess, bool& beep_played) {
  // Dereferences beeper_, so it must be set before any detection is reported.
  karvo::DetectionBeep(sndmess, *beeper_, beep_played);
}

void FormAv::Message(std::string_view sndmess, bool& beep_played) {
  // The beep comes first, then the warning hook.
  WarningBeep(sndmess, *beeper_, beep_played);
  if (std::function<void()> hook = handlers_.show_file_warning) hook();
}

void FormAv::FillVirusNameList(const KnownVirusList& known) {
  // Icons are drawn from SHELL32.DLL in the system directory. The title is built from a seed that
  // differs at each start, and the status bar texts come from the program's version information.
  karvo::FillVirusNameList(model_, known, *icons_, win::SystemDirectory() + "\\SHELL32.DLL");
  model_.title = BuildWindowTitle(StartSeed());
  const VersionTexts version = ReadVersionTexts();
  model_.status_bar = StatusBarTexts(version.product_name, version.legal_notice);
  Refresh();
}

// ---- message routing ----

LRESULT FormAv::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND: {
      // Returning 1 tells Windows the background is erased. WM_PRINTCLIENT draws the same face
      // into another device context.
      PaintBackground(reinterpret_cast<HDC>(wp));
      return 1;
    }
    case WM_PRINTCLIENT: {
      PaintBackground(reinterpret_cast<HDC>(wp));
      return 0;
    }
    // Static controls, read-only edits, check boxes and radio buttons ask for their colours
    // through these messages.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      return OnControlColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    }
    case WM_COMMAND: {
      OnCommand(LOWORD(wp), HIWORD(wp));
      return 0;
    }
    case WM_NOTIFY: {
      return OnNotify(reinterpret_cast<NMHDR*>(lp));
    }
    case WM_TIMER: {
      // The display timer refreshes; Timer1 only calls its hook.
      if (wp == kDisplayTimer) Refresh();
      if (wp == kTimer1 && handlers_.timer1) handlers_.timer1();
      return 0;
    }
    case kRefreshMessage: {
      // The flag is cleared first, so a request made during this Refresh posts a new message.
      refresh_posted_ = false;
      Refresh();
      return 0;
    }
    case kRunSoonMessage: {
      // Taken out first: the work may ask for more.
      std::vector<std::function<void()>> work = std::move(soon_);
      // A moved-from vector is not promised to be empty; clearing it lets RunSoon see a size of 1
      // again and post the next drain.
      soon_.clear();
      for (std::function<void()>& step : work) step();
      return 0;
    }
    case WM_CLOSE: {
      // With an unload hook, the hook decides whether the window closes; without one, the window
      // is destroyed.
      if (std::function<void()> hook = handlers_.unload) {
        hook();
      } else {
        Destroy();
      }
      return 0;
    }
    case WM_DESTROY: {
      // The parent gets WM_DESTROY before its children are destroyed, so the lists are unbound
      // while the list views still exist.
      for (ui::ListViewBinding& list : lists_) list.Unbind();
      return 0;
    }
    default:
      return Default(msg, wp, lp);
  }
}

}  // namespace karvo
