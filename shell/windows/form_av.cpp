/*
 * The main scan window: a hand-built Win32 window whose controls mirror a MainWindowModel. Refresh
 * copies the model into the controls and skips any value already shown, which is kept in the
 * shown_* fields and in each list's ListView record. It runs on a 100 ms timer, on the message
 * RequestRefresh posts, and after user actions. Those actions (buttons, option boxes, tab
 * switches, list selections and column clicks) first change the model, then call Refresh and the
 * matching FormAvHandlers hook. syncing_ blocks nested Refresh calls and stops list notifications
 * raised by Refresh from being read back into the model. Create must run before Show or Refresh do
 * anything.
 */
#include "shell/windows/form_av.h"

#include <algorithm>
#include <utility>

#include "ui/gdi_colors.h"

namespace karvo {
namespace {

// Display timer: each 100 ms tick runs Refresh, so model changes show within a tenth of a second
// even when nobody asks.
constexpr UINT_PTR kDisplayTimer = 7;
constexpr UINT kDisplayMs = 100;
// Private message; RequestRefresh keeps at most one of these queued at a time.
constexpr UINT kRefreshMessage = WM_APP + 1;

// 9330 x 8625 twips at 15 twips a pixel.
constexpr int kWindowWidth = 622;
// 8625 twips / 15 = 575 px.
constexpr int kWindowHeight = 575;
constexpr int kMargin = 8;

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

using ui::FillSolid;
using ui::Mix;

// Sizes come in hundredths of a point: 825 is 8.25 pt, and at 96 dpi MulDiv(825, 96, 7200) gives a
// character height of 11 px.
HFONT MakeFont(int points_x100, int weight, HDC dc) {
  int height = -MulDiv(points_x100, GetDeviceCaps(dc, LOGPIXELSY), 7200);
  return CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma");
}

// Skins by button group; `band` is used only as the Start Scan button's backdrop, since that
// button sits on the title band.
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
  // Reached only for values outside the enum.
  return ui::SkinNeutral();
}

// Each counter caption takes an id from kIdCaptionFirst upward (+0 to +8), so every id from there
// up is coloured as a caption.
bool IsCaptionId(int id) { return id >= kIdCaptionFirst; }
bool IsHeadingId(int id) { return id == kIdFileHeading || id == kIdTabHeading; }
// The value labels that are drawn in kValueText.
bool IsCounterId(int id) {
  switch (id) {
    case kIdLblJmlInf: case kIdLblJmlDel: case kIdLblJmlClean: case kIdLblJmlQua:
    case kIdLblJmlVirusList: case kIdLblJmlRegInfected: case kIdLblJmlVirusProc:
    case kIdLblJmlThreatDel: case kIdLblJmlThreatClean: case kIdLblJmlVariant:
    case kIdLabel59: case kIdLblJmlString:
      return true;
    default:
      return false;
  }
}

}  // namespace

FormAv::FormAv(MainWindowModel& model, FormAvHandlers handlers)
    : model_(model), handlers_(std::move(handlers)) {}

FormAv::~FormAv() {
  *alive_ = false;
  // The user-data pointer and hwnd_ are cleared before DestroyWindow, so the messages destruction
  // sends find no owner in WindowProc and go to DefWindowProc.
  if (hwnd_) {
    HWND hwnd = hwnd_;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
    DestroyWindow(hwnd);
  }
  // GDI objects are deleted only after the window and its controls are gone, since the controls
  // were given these font handles.
  for (HFONT f : {font_, list_font_, heading_font_, brand_font_}) {
    if (f) DeleteObject(f);
  }
  if (white_) DeleteObject(white_);
  if (notice_brush_) DeleteObject(notice_brush_);
  // The lists were made with LVS_SHAREIMAGELISTS, so they don't free the image list; it is freed
  // here.
  if (images_) ImageList_Destroy(images_);
}

bool FormAv::Create() {
  // Idempotent: a second call builds nothing.
  if (hwnd_) return true;
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES |
                                            ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  // The class is registered once per process; later windows find it and reuse it.
  if (!GetClassInfoExA(instance, kClassName, &wc)) {
    wc = WNDCLASSEXA{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &FormAv::WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wc.lpszClassName = kClassName;
    if (!RegisterClassExA(&wc)) return false;
  }
  // Centred on the primary screen, clamped at 0 when the screen is smaller than the window.
  int x = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - kWindowWidth) / 2);
  int y = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - kWindowHeight) / 2);
  // A fixed tool window: no minimise or maximise box, no taskbar button.
  HWND hwnd = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT, kClassName, "",
                              WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, x, y,
                              kWindowWidth, kWindowHeight, nullptr, nullptr, instance, this);
  // On failure no controls or timer are made, and a later Create tries again.
  if (!hwnd) return false;
  CreateControls();
  // The display timer runs for the window's whole life.
  SetTimer(hwnd_, kDisplayTimer, kDisplayMs, nullptr);
  // The controls take the model's values before the window is first shown.
  Refresh();
  return true;
}

void FormAv::Show() {
  // Nothing to show before Create has succeeded.
  if (!hwnd_) return;
  // Refreshes first, so the first paint already holds current values.
  Refresh();
  ShowWindow(hwnd_, SW_SHOW);
  UpdateWindow(hwnd_);
}

void FormAv::Hide() {
  if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
}

// Every control is a visible child with the bold font_ as its font; callers replace the font where
// they want another.
HWND FormAv::AddControl(const char* cls, const char* text, DWORD style, int x, int y, int w,
                        int h, int id, DWORD ex_style) {
  HWND control = CreateWindowExA(ex_style, cls, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
                                 x, y, w, h, hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleA(nullptr), nullptr);
  // The font is set without a redraw, because the control hasn't painted yet.
  if (control) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  return control;
}

// Columns come from the model's definitions in order, so column c of the control is cell c of each
// row in SyncList.
HWND FormAv::AddList(ResultListModel& list, int id, int x, int y, int w, int h, bool icons) {
  HWND lv = AddControl(WC_LISTVIEWA, "",
                       WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS, x, y,
                       w, h, id, WS_EX_CLIENTEDGE);
  if (!lv) return nullptr;
  SendMessageA(lv, WM_SETFONT, reinterpret_cast<WPARAM>(list_font_), FALSE);
  SendMessageA(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_LABELTIP);
  // Only lists made with icons get the shared small-image list; ListView1 gets none, and SyncList
  // leaves LVIF_IMAGE off for it.
  if (icons) SendMessageA(lv, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images_));
  for (size_t c = 0; c < list.column_count(); ++c) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.cx = list.columns()[c].width;
    column.pszText = const_cast<char*>(list.columns()[c].caption.c_str());
    column.iSubItem = static_cast<int>(c);
    SendMessageA(lv, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&column));
  }
  return lv;
}

// Measured in font_, the bold font that labels and buttons use, so widths can be known before a
// control exists; font_ must already be made.
int FormAv::TextWidth(const char* text) const {
  HDC dc = GetDC(hwnd_);
  HGDIOBJ old = SelectObject(dc, font_);
  SIZE size{};
  GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  return size.cx;
}

// Caption label as wide as its text plus 4, then a 38 px value label 2 px later; returns the next
// pair's x, 8 px on. A 50 px caption at x 8 puts the value at 64 and the next pair at 110.
int FormAv::AddCounter(const char* caption, int id, int caption_id, int x, int y) {
  int w = TextWidth(caption) + 4;
  AddControl("STATIC", caption, SS_LEFTNOWORDWRAP | SS_NOPREFIX, x, y, w, 16, caption_id);
  AddControl("STATIC", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX, x + w + 2, y, 38, 16, id);
  return x + w + 2 + 38 + 8;
}

void FormAv::CreateControls() {
  HDC screen = GetDC(hwnd_);
  // 8.25 pt bold for controls, 8.25 pt normal for lists, 9 pt bold for headings and 16 pt bold for
  // the brand.
  font_ = MakeFont(825, FW_BOLD, screen);
  list_font_ = MakeFont(825, FW_NORMAL, screen);
  heading_font_ = MakeFont(900, FW_BOLD, screen);
  brand_font_ = MakeFont(1600, FW_BOLD, screen);
  ReleaseDC(hwnd_, screen);
  white_ = CreateSolidBrush(RGB(255, 255, 255));
  notice_brush_ = CreateSolidBrush(kNoticeFace);
  // Small-icon-sized 32-bit images with a mask, starting at 16 slots and growing by 16.
  images_ = ImageList_Create(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                             ILC_COLOR32 | ILC_MASK, 16, 16);
  // The icon source adds its icons into images_; FillVirusNameList hands it to the list filler.
  icons_ = std::make_unique<ShellIconSource>(images_);

  RECT rc;
  GetClientRect(hwnd_, &rc);
  const int W = rc.right, H = rc.bottom;
  const int M = kMargin;
  // The right-hand button column is as wide as its longest caption.
  int column_w = 120;
  for (size_t i = static_cast<size_t>(FormAvButton::kFileDeleteSelected); i < kFormAvButtonCount;
       ++i) {
    column_w = std::max(column_w, TextWidth(model_.buttons[i].caption.c_str()) + 18);
  }
  // RX is the button column's left edge, and LW the width left for content: a 600 px client with a
  // 120 px column gives RX 472 and LW 456.
  const int RX = W - M - column_w;
  const int LW = RX - 8 - M;  // width of the left-hand content
  // Each button is stored at its enum index, the same index Refresh uses for its model.
  auto make_button = [&](FormAvButton b, int x, int y, int w, int h) {
    RECT r{x, y, x + w, y + h};
    buttons_[static_cast<size_t>(b)] = ui::SkinnedButton::Create(
        hwnd_, ButtonControlId(b), model_.Button(b).caption, r, SkinFor(b, kBandTop));
  };

  // Top bar, right-aligned on the title band; START SCAN fits "STOP SCAN" too.
  int widths[6];
  int total = 0;
  // The first six enum values are the top-bar buttons, left to right; button 0 is at least as wide
  // as "STOP SCAN", so a caption change doesn't crop it.
  for (int i = 0; i < 6; ++i) {
    widths[i] = TextWidth(model_.buttons[static_cast<size_t>(i)].caption.c_str()) + 16;
    if (i == 0) widths[i] = std::max(widths[i], TextWidth("STOP SCAN") + 16);
    total += widths[i] + (i ? 4 : 0);
  }
  // The row starts where it will end flush with the right margin, with 4 px gaps.
  int x = W - M - total;
  for (int i = 0; i < 6; ++i) {
    make_button(static_cast<FormAvButton>(i), x, 9, widths[i], 26);
    x += widths[i] + 4;
  }

  // Scan options.
  int y = header_height_ + 8;
  x = M;
  // Widths are measured from the plain text here, while the captions shown carry & mnemonics,
  // drawn as underlines.
  const std::pair<const char*, int> options[] = {{"Folder Scan", kIdOptionScan1},
                                                 {"Full Scan", kIdOptionScan2},
                                                 {"Sub Folder", kIdCkSubFolder},
                                                 {"System Area", kIdCkSystemScan},
                                                 {"Registry Value", kIdCkRegFix}};
  const char* captions[] = {"Folder Scan", "Full Scan", "Sub Folder", "Sys&tem Area",
                            "&Registry Value"};
  for (int i = 0; i < 5; ++i) {
    // Neither radio nor check boxes are the AUTO kinds, so their checks change only through the
    // model: OnCommand updates the model and Refresh sets the check.
    DWORD style = i < 2 ? BS_RADIOBUTTON : BS_CHECKBOX | WS_TABSTOP;
    // WS_GROUP on the first radio starts the group that the arrow keys move through.
    if (i == 0) style |= WS_TABSTOP | WS_GROUP;
    int w = TextWidth(options[i].first) + 24;
    AddControl("BUTTON", captions[i], style, x, y, w, 18, options[i].second);
    // A 22 px gap after the radio pair sets it apart from the check boxes.
    x += w + (i == 1 ? 22 : 10);
  }

  // Status.
  y += 24;
  AddControl("STATIC", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_ENDELLIPSIS, M, y, LW, 16,
             kIdLblPesan);
  // The status row's two right-hand labels split the button column; a 120 px column gives halves
  // of 57.
  const int half = (column_w - 6) / 2;
  AddControl("STATIC", "", SS_RIGHT | SS_NOPREFIX, RX, y, half, 16, kIdLabel59);
  AddControl("STATIC", "", SS_RIGHT | SS_NOPREFIX, RX + column_w - half, y, half, 16,
             kIdLblJmlString);
  y += 18;
  int pw = TextWidth("Parent Path:") + 6;
  AddControl("STATIC", "Parent Path:", SS_LEFTNOWORDWRAP | SS_NOPREFIX, M, y, pw, 16,
             kIdParentPath);
  AddControl("STATIC", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_PATHELLIPSIS, M + pw, y, LW - pw,
             16, kIdLblFolder);
  // The two small animations are squares of at most 58 px, each centred in its half of the column.
  const int anim = std::min(half, 58);
  flash_idle_ = AnimationPanel::Create(
      hwnd_, kIdFlashIdle, RECT{RX + (half - anim) / 2, y + 4, RX + (half + anim) / 2, y + 4 + anim},
      AnimationPanel::Style::kSpinner);
  const int mx = RX + column_w - half;
  flash_muter_ = AnimationPanel::Create(
      hwnd_, kIdFlashMuter, RECT{mx + (half - anim) / 2, y + 4, mx + (half + anim) / 2, y + 4 + anim},
      AnimationPanel::Style::kRadar);
  // Frame "File Scan": drawn on the window's face, so nothing overlaps the box.
  y += 20;
  // Kept for PaintBackground, which draws the frame; the caption label sits 7 px above the frame's
  // top line, across it.
  file_frame_ = RECT{M, y + 7, M + LW, y + 44};
  AddControl("STATIC", " File Scan ", SS_LEFTNOWORDWRAP | SS_NOPREFIX, M + 8, y,
             TextWidth(" File Scan ") + 2, 14, kIdFileScanFrame);
  // The current file, and the scan's progress beside it.
  const int bar_w = 120;
  HWND posisi = AddControl("EDIT", "", ES_READONLY | ES_AUTOHSCROLL, M + 8, y + 17,
                           LW - 24 - bar_w, 19, kIdTxtPosisi, WS_EX_CLIENTEDGE);
  SendMessageA(posisi, WM_SETFONT, reinterpret_cast<WPARAM>(list_font_), FALSE);
  // The bar's right edge lines up with the frame's inner margin; its 0..100 range matches the
  // clamp in Refresh.
  HWND bar = AddControl(PROGRESS_CLASSA, "", PBS_SMOOTH, M + LW - 8 - bar_w, y + 19, bar_w, 15,
                        kIdPBMain);
  SendMessageA(bar, PBM_SETRANGE32, 0, 100);

  // File threats.
  y += 50;
  // The intro panel's top edge, 4 px above the file heading.
  const int result_top = y - 4;
  AddControl("STATIC", "List of File Threat", SS_LEFTNOWORDWRAP | SS_NOPREFIX, M, y, LW, 16,
             kIdFileHeading);
  y += 20;
  const int file_list_h = 124;
  AddList(model_.ListView1, kIdListView1, M, y, LW, file_list_h, false);
  int by = y;
  // The file-action buttons stack beside the list at a 21 px pitch, from kFileDeleteSelected
  // through kFileQuarantineAll.
  for (int i = static_cast<int>(FormAvButton::kFileDeleteSelected);
       i <= static_cast<int>(FormAvButton::kFileQuarantineAll); ++i) {
    make_button(static_cast<FormAvButton>(i), RX, by, column_w, 19);
    by += 21;
  }
  y += file_list_h + 6;
  int cx = M;
  cx = AddCounter("Infected", kIdLblJmlInf, kIdCaptionFirst + 0, cx, y);
  cx = AddCounter("Deleted", kIdLblJmlDel, kIdCaptionFirst + 1, cx, y);
  cx = AddCounter("Clean", kIdLblJmlClean, kIdCaptionFirst + 2, cx, y);
  AddCounter("Quarantine", kIdLblJmlQua, kIdCaptionFirst + 3, cx, y);
  AddControl("STATIC", "", SS_RIGHT | SS_NOPREFIX, RX, y, column_w, 16, kIdLblJmlVariant);

  // Result tabs, laid out from the bottom up: status bar, notice, counters.
  y += 24;
  AddControl("STATIC", "List of Registry Threat", SS_LEFTNOWORDWRAP | SS_NOPREFIX, M, y, LW, 16,
             kIdTabHeading);
  y += 20;
  // The status bar sizes and places itself; its height is read back so the rest can be laid out
  // from the bottom up.
  HWND status = AddControl(STATUSCLASSNAMEA, "", 0, 0, 0, 0, 0, kIdStatusBar);
  RECT sr{};
  GetWindowRect(status, &sr);
  const int status_h = sr.bottom - sr.top;
  // The first part is 110 px; -1 runs the second part to the right edge.
  int parts[2] = {110, -1};
  SendMessageA(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
  // The notice sits 25 px above the status bar, and the counters row 22 px above the notice.
  const int notice_y = H - status_h - 25;
  const int counters_y = notice_y - 22;
  HWND notice = AddControl("EDIT", kNoticeText, ES_READONLY | ES_CENTER, M, notice_y, W - 2 * M,
                           19, kIdNotice, WS_EX_STATICEDGE);
  SendMessageA(notice, WM_SETFONT, reinterpret_cast<WPARAM>(list_font_), FALSE);

  // The tab strip fills from the heading down to 6 px above the counters row.
  HWND tab = AddControl(WC_TABCONTROLA, "", WS_TABSTOP, M, y, LW, counters_y - 6 - y, kIdTabDet);
  const char* tab_names[] = {"Threat List", "Register Infected", "Scan Process"};
  for (int i = 0; i < 3; ++i) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(tab_names[i]);
    SendMessageA(tab, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  RECT display{M, y, M + LW, counters_y - 6};
  // With FALSE, TCM_ADJUSTRECT turns the strip's bounds into its page area; all three lists are
  // stacked there, and Refresh shows one at a time.
  SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  const int dw = display.right - display.left, dh = display.bottom - display.top;
  AddList(model_.LVDetect, kIdLVDetect, display.left, display.top, dw, dh, true);
  AddList(model_.LVRegDet, kIdLVRegDet, display.left, display.top, dw, dh, true);
  AddList(model_.LVProcDet, kIdLVProcDet, display.left, display.top, dw, dh, true);
  // The strip lies under its lists (siblings clip each other by z-order).
  SetWindowPos(tab, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  by = display.top;
  for (int i = static_cast<int>(FormAvButton::kTabDeleteSelected);
       i <= static_cast<int>(FormAvButton::kTabCleanAll); ++i) {
    make_button(static_cast<FormAvButton>(i), RX, by, column_w, 19);
    by += 21;
  }
  cx = M;
  // Counters under the tabs, placed left to right from the margin.
  cx = AddCounter("Threat List", kIdLblJmlVirusList, kIdCaptionFirst + 4, cx, counters_y);
  cx = AddCounter("Reg Infected", kIdLblJmlRegInfected, kIdCaptionFirst + 5, cx, counters_y);
  // The "Scan Process" pair keeps its value but is not shown.
  AddCounter("Scan Process", kIdLblJmlVirusProc, kIdCaptionFirst + 6, cx, counters_y);
  // The Scan Process pair is hidden right after creation; its returned x is dropped, so Deleted is
  // placed at the same x, over it.
  SetVisible(kIdCaptionFirst + 6, false);
  SetVisible(kIdLblJmlVirusProc, false);
  cx = AddCounter("Deleted", kIdLblJmlThreatDel, kIdCaptionFirst + 7, cx, counters_y);
  AddCounter("Clean", kIdLblJmlThreatClean, kIdCaptionFirst + 8, cx, counters_y);

  for (auto& button : buttons_) {
    // Skinned buttons get the bold font explicitly.
    if (button) button->SetFont(font_);
  }
  for (int id : {kIdFileHeading, kIdTabHeading}) {
    SendMessageA(Control(id), WM_SETFONT, reinterpret_cast<WPARAM>(heading_font_), FALSE);
  }
  // Hovering Exit or Min replays and shows the intro through the model.
  for (FormAvButton b : {FormAvButton::kExit, FormAvButton::kMin}) {
    if (ui::SkinnedButton* button = Button(b)) {
      button->on_mouse_over = [this] {
        model_.intro_animation.Play();
        model_.intro_animation.Show();
        Refresh();
      };
    }
  }

  // lists_ ties each list's handle to its model; SyncList and FindList rely on it.
  lists_[0].hwnd = Control(kIdListView1);
  lists_[0].model = &model_.ListView1;
  lists_[1].hwnd = Control(kIdLVDetect);
  lists_[1].model = &model_.LVDetect;
  lists_[2].hwnd = Control(kIdLVRegDet);
  lists_[2].model = &model_.LVRegDet;
  lists_[3].hwnd = Control(kIdLVProcDet);
  lists_[3].model = &model_.LVProcDet;

  // The large animation covers the result area (brought to the top when shown).
  intro_ = AnimationPanel::Create(hwnd_, kIdIntroAnimation,
                                  RECT{0, result_top, W, notice_y - 4},
                                  AnimationPanel::Style::kIntro);
  // A click on the intro's START hides it through OnIntroSignal.
  if (intro_) intro_->on_signal = [this](const std::string& s) { OnIntroSignal(s); };
}

void FormAv::PaintBackground(HDC dc) {
  RECT rc;
  GetClientRect(hwnd_, &rc);
  FillSolid(dc, rc, RGB(255, 255, 255));
  // The band's gradient is drawn one line at a time with weight y*100/(header_height_-1), 0 on the
  // top line and 100 on the last; header_height_ must be at least 2 or the division is by zero.
  for (int y = 0; y < header_height_; ++y) {
    RECT line{0, y, rc.right, y + 1};
    FillSolid(dc, line, Mix(kBandTop, kBandBottom, y * 100 / (header_height_ - 1)));
  }
  RECT accent{0, header_height_, rc.right, header_height_ + 2};
  FillSolid(dc, accent, kAccentLine);

  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old = SelectObject(dc, brand_font_);
  SetTextColor(dc, RGB(255, 255, 255));
  RECT brand{12, 0, 140, 30};
  // Bottom-aligned in the top 30 px; DT_BOTTOM works only with DT_SINGLELINE.
  DrawTextA(dc, "KARVO", -1, &brand, DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
  SelectObject(dc, font_);
  SetTextColor(dc, RGB(150, 196, 240));
  RECT sub{13, 27, 140, 42};
  DrawTextA(dc, "ANTI VIRUS 4.0", -1, &sub, DT_LEFT | DT_TOP | DT_SINGLELINE);
  SelectObject(dc, old);

  // The "File Scan" frame.
  if (file_frame_.right > file_frame_.left) {
    HPEN pen = CreatePen(PS_SOLID, 1, kRuleColor);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    RoundRect(dc, file_frame_.left, file_frame_.top, file_frame_.right, file_frame_.bottom, 8, 8);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(pen);
  }

  // Rules under the two list headings.
  for (int id : {kIdFileHeading, kIdTabHeading}) {
    HWND heading = Control(id);
    if (!heading) continue;
    RECT r;
    GetWindowRect(heading, &r);
    // The heading's screen rectangle is turned into client coordinates, both corners at once.
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
    // A 1 px rule from the heading's left to the right margin, with a 36 x 2 accent mark at its
    // start.
    RECT rule{r.left, r.bottom, rc.right - kMargin, r.bottom + 1};
    FillSolid(dc, rule, kRuleColor);
    RECT mark{r.left, r.bottom, r.left + 36, r.bottom + 2};
    FillSolid(dc, mark, kAccentLine);
  }
}

// ---- model -> window ----

void FormAv::SetText(int id, const std::string& text) {
  // Text is sent only when it differs from what was last sent, so the 10 Hz Refresh doesn't
  // flicker the labels; the cache is updated even when the control is missing.
  auto it = shown_texts_.find(id);
  if (it != shown_texts_.end() && it->second == text) return;
  if (HWND control = Control(id)) SetWindowTextA(control, text.c_str());
  shown_texts_[id] = text;
}

void FormAv::SetVisible(int id, bool visible) {
  HWND control = Control(id);
  // Tests the control's own WS_VISIBLE bit, so the answer doesn't depend on the parent's
  // visibility; SW_SHOWNA shows it without activating it.
  if (control && ((GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0) != visible) {
    ShowWindow(control, visible ? SW_SHOWNA : SW_HIDE);
  }
}

void FormAv::SetEnabled(int id, bool enabled) {
  HWND control = Control(id);
  if (control && (IsWindowEnabled(control) != FALSE) != enabled) {
    EnableWindow(control, enabled ? TRUE : FALSE);
  }
}

void FormAv::SetCheck(int id, bool checked) {
  HWND control = Control(id);
  WPARAM state = checked ? BST_CHECKED : BST_UNCHECKED;
  // BM_SETCHECK is sent only when the check differs.
  if (control && static_cast<WPARAM>(SendMessageA(control, BM_GETCHECK, 0, 0)) != state) {
    SendMessageA(control, BM_SETCHECK, state, 0);
  }
}

void FormAv::RequestRefresh() {
  if (hwnd_ && !refresh_posted_) {
    // refresh_posted_ is set only if the post succeeds and is cleared when the message is handled,
    // so a burst of requests becomes one Refresh.
    refresh_posted_ = PostMessageA(hwnd_, kRefreshMessage, 0, 0) != 0;
  }
}

void FormAv::Refresh() {
  // A nested call returns at once; the running pass or the next timer tick covers what it would
  // have done.
  if (!hwnd_ || syncing_) return;
  syncing_ = true;

  if (model_.title != shown_title_) {
    SetWindowTextA(hwnd_, model_.title.c_str());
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
  // options_enabled gates all five boxes; each check box also needs its own enabled flag.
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
  SetText(kIdLblJmlVariant, model_.LblJmlVariant.text);
  SetText(kIdLblJmlVirusList, model_.LblJmlVirusList.text);
  SetText(kIdLblJmlRegInfected, model_.LblJmlRegInfected.text);
  SetText(kIdLblJmlVirusProc, model_.LblJmlVirusProc.text);
  SetText(kIdLblJmlThreatDel, model_.LblJmlThreatDel.text);
  SetText(kIdLblJmlThreatClean, model_.LblJmlThreatClean.text);

  // Clamped to 0..100 and truncated: 42.9 becomes 42; sent only when it changes.
  int progress = static_cast<int>(std::clamp(model_.PBMain.value, 0.0, 100.0));
  if (progress != shown_progress_) {
    SendMessageA(Control(kIdPBMain), PBM_SETPOS, static_cast<WPARAM>(progress), 0);
    shown_progress_ = progress;
  }
  SetVisible(kIdPBMain, model_.PBMain.visible);

  for (ListView& lv : lists_) SyncList(lv);
  if (model_.TabDet != shown_tab_) {
    // TabDet is 1-based while the strip is 0-based; an out-of-range value is still recorded as
    // shown but changes no selection.
    if (model_.TabDet >= kTabThreatList && model_.TabDet <= kTabScanProcess) {
      SendMessageA(Control(kIdTabDet), TCM_SETCURSEL, static_cast<WPARAM>(model_.TabDet - 1), 0);
    }
    shown_tab_ = model_.TabDet;
  }
  // Which of the stacked lists shows is decided by the model, not by the strip's selection.
  SetVisible(kIdLVDetect, model_.TabListVisible(kTabThreatList));
  SetVisible(kIdLVRegDet, model_.TabListVisible(kTabRegisterInfected));
  SetVisible(kIdLVProcDet, model_.TabListVisible(kTabScanProcess));

  // Each panel has its own count of rewinds already applied.
  SyncAnimation(intro_.get(), model_.intro_animation, intro_rewinds_);
  SyncAnimation(flash_idle_.get(), model_.FlashIdle, idle_rewinds_);
  SyncAnimation(flash_muter_.get(), model_.FlashMuter, muter_rewinds_);

  HWND status = Control(kIdStatusBar);
  // Two status bar parts; only the changed ones are sent.
  for (size_t i = 0; i < 2; ++i) {
    if (model_.status_bar[i] == shown_status_[i]) continue;
    SendMessageA(status, SB_SETTEXTA, i, reinterpret_cast<LPARAM>(model_.status_bar[i].c_str()));
    shown_status_[i] = model_.status_bar[i];
  }
  syncing_ = false;
}

// Several rewinds counted in the model between refreshes become one panel rewind. Visibility is
// set before play state, so Play's UpdateTimer already sees the panel shown and starts its timer.
void FormAv::SyncAnimation(AnimationPanel* panel, const AnimationModel& m, int& shown_rewinds) {
  if (!panel) return;
  if (m.rewinds != shown_rewinds) {
    panel->Rewind();
    shown_rewinds = m.rewinds;
  }
  bool shown = (GetWindowLongA(panel->hwnd(), GWL_STYLE) & WS_VISIBLE) != 0;
  if (m.visible && !shown) panel->Show();
  if (!m.visible && shown) panel->Hide();
  if (m.playing != panel->playing()) m.playing ? panel->Play() : panel->Stop();
}

// Brings the list control in line with its model row by row against the `shown` copy; a list whose
// revision already matches costs only the enabled check.
void FormAv::SyncList(ListView& lv) {
  if (!lv.hwnd || !lv.model) return;
  const ResultListModel& m = *lv.model;
  if (lv.enabled != m.enabled()) {
    EnableWindow(lv.hwnd, m.enabled() ? TRUE : FALSE);
    lv.enabled = m.enabled();
  }
  if (m.revision() == lv.revision) return;
  const std::vector<ListRow>& rows = m.rows();
  // Icons are used for every list but ListView1.
  const bool icons = lv.hwnd != Control(kIdListView1);
  size_t changes = rows.size() > lv.shown.size() ? rows.size() - lv.shown.size() : 0;
  // Redraw is held off when more than 16 rows are added or removed: going from 0 shown to 40 rows
  // gives 40 changes, a batch.
  bool batch = changes > 16 || lv.shown.size() > rows.size() + 16;
  if (batch) SendMessageA(lv.hwnd, WM_SETREDRAW, FALSE, 0);

  // Extra rows are removed from the end, so the remaining rows keep the same indices as in the
  // model.
  while (lv.shown.size() > rows.size()) {
    SendMessageA(lv.hwnd, LVM_DELETEITEM, lv.shown.size() - 1, 0);
    lv.shown.pop_back();
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const ListRow& row = rows[i];
    bool is_new = i >= lv.shown.size();
    const ListRow* old = is_new ? nullptr : &lv.shown[i];
    if (old && *old == row) continue;
    LVITEMA item{};
    item.iItem = static_cast<int>(i);
    // The first cell is the item text; the selection comes from the model.
    item.mask = LVIF_TEXT | LVIF_STATE | (icons ? LVIF_IMAGE : 0);
    item.pszText = const_cast<char*>(row.cells.empty() ? "" : row.cells[0].c_str());
    // The row's icon number is 1-based; the image list's index is 0-based.
    item.iImage = row.icon - 1;
    item.stateMask = LVIS_SELECTED;
    item.state = row.selected ? LVIS_SELECTED : 0;
    if (is_new) {
      // New rows arrive in order, so each inserts at index i, the end of the list.
      SendMessageA(lv.hwnd, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    } else {
      SendMessageA(lv.hwnd, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    for (size_t c = 1; c < row.cells.size(); ++c) {
      // Unchanged subitems are skipped; a new item starts blank, so its empty cells need no call
      // either.
      if (old && c < old->cells.size() && old->cells[c] == row.cells[c]) continue;
      if (is_new && row.cells[c].empty()) continue;
      LVITEMA sub{};
      sub.iSubItem = static_cast<int>(c);
      sub.pszText = const_cast<char*>(row.cells[c].c_str());
      SendMessageA(lv.hwnd, LVM_SETITEMTEXTA, i, reinterpret_cast<LPARAM>(&sub));
    }
    // Colour isn't stored in the control; custom draw reads it from lv.shown, so a colour-only
    // change needs that row repainted after `shown` is updated.
    bool recolour = old && old->color != row.color;
    if (is_new) {
      lv.shown.push_back(row);
    } else {
      lv.shown[i] = row;
    }
    if (recolour) SendMessageA(lv.hwnd, LVM_REDRAWITEMS, i, i);
  }
  // current_row is 1-based and 0 means none; with none, focus is left as it is.
  if (lv.shown_current != m.current_row()) {
    if (m.current_row() > 0) {
      LVITEMA state{};
      state.stateMask = LVIS_FOCUSED;
      state.state = LVIS_FOCUSED;
      SendMessageA(lv.hwnd, LVM_SETITEMSTATE, m.current_row() - 1,
                   reinterpret_cast<LPARAM>(&state));
      SendMessageA(lv.hwnd, LVM_ENSUREVISIBLE, m.current_row() - 1, FALSE);
    }
    lv.shown_current = m.current_row();
  }
  // Redraw is turned back on and the whole list repainted once.
  if (batch) {
    SendMessageA(lv.hwnd, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(lv.hwnd, nullptr, TRUE);
  }
  // Recorded last, so the list counts as synced only after every row is done.
  lv.revision = m.revision();
}

// ---- window -> model ----

FormAv::ListView* FormAv::FindList(HWND hwnd) {
  for (ListView& lv : lists_) {
    if (lv.hwnd && lv.hwnd == hwnd) return &lv;
  }
  return nullptr;
}

// Only "START" is acted on; any other signal is ignored.
void FormAv::OnIntroSignal(const std::string& signal) {
  if (signal != "START") return;
  model_.intro_animation.Stop();
  model_.intro_animation.Hide();
  Refresh();
}

void FormAv::OnButton(FormAvButton b) {
  // Open also hides the intro before its own hook runs.
  if (b == FormAvButton::kOpen) {
    model_.intro_animation.Stop();
    model_.intro_animation.Hide();
    Refresh();
  }
  // A copy: the handler may replace its own hook.
  std::function<void()> hook = handlers_.On(b);
  if (!hook) return;
  // Shared flag that the destructor sets false; the local copy keeps it readable even if the hook
  // destroys this window object.
  std::shared_ptr<bool> alive = alive_;
  hook();
  // Refreshes only if this object survived the hook.
  if (*alive) Refresh();
}

void FormAv::OnCommand(int id, int code) {
  // Button ids run contiguously from kIdButtonFirst, so the enum index is id minus kIdButtonFirst.
  if (id >= kIdButtonFirst && id < kIdButtonFirst + static_cast<int>(kFormAvButtonCount)) {
    if (code == BN_CLICKED) OnButton(static_cast<FormAvButton>(id - kIdButtonFirst));
    return;
  }
  // Past here only clicks on the option boxes matter.
  if (code != BN_CLICKED) return;
  bool changed = true;
  switch (id) {
    case kIdOptionScan1:
      // false picks Folder Scan, true picks Full Scan.
      model_.ChooseScanOption(false);
      break;
    case kIdOptionScan2:
      model_.ChooseScanOption(true);
      break;
    case kIdCkSubFolder:
      // The boxes are non-automatic, so the model is toggled here and Refresh sets the check.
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

LRESULT FormAv::OnListCustomDraw(ListView& lv, NMLVCUSTOMDRAW* draw) {
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      // Requests a notification per item, so each row can get its colour.
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      size_t i = static_cast<size_t>(draw->nmcd.dwItemSpec);
      // The colour is read from the shown copy, so a row not yet synced draws in the default
      // colour; CDRF_NEWFONT makes clrText take effect.
      if (i < lv.shown.size() && lv.shown[i].color != kRowTextDefault) {
        draw->clrText = lv.shown[i].color;
        return CDRF_NEWFONT;
      }
      return CDRF_DODEFAULT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

LRESULT FormAv::OnNotify(NMHDR* header) {
  if (header->idFrom == kIdTabDet && header->code == TCN_SELCHANGE) {
    int selected = static_cast<int>(SendMessageA(header->hwndFrom, TCM_GETCURSEL, 0, 0));
    // The strip's 0-based selection becomes the model's 1-based tab.
    model_.SwitchTab(selected + 1);
    Refresh();
    if (std::function<void()> hook = handlers_.tab_changed) hook();
    return 0;
  }
  ListView* lv = FindList(header->hwndFrom);
  if (!lv) return 0;
  switch (header->code) {
    case NM_CUSTOMDRAW:
      return OnListCustomDraw(*lv, reinterpret_cast<NMLVCUSTOMDRAW*>(header));
    case LVN_COLUMNCLICK: {
      auto* click = reinterpret_cast<NMLISTVIEW*>(header);
      // iSubItem is 0-based; ColumnClick takes a 1-based column and the list's model name.
      ColumnClick(model_, lv->model->name(), click->iSubItem + 1);
      Refresh();
      return 0;
    }
    case LVN_ITEMCHANGED: {
      // Selection changes made by SyncList during Refresh are not read back.
      if (syncing_) return 0;
      auto* change = reinterpret_cast<NMLISTVIEW*>(header);
      // Only selection and focus changes matter; text changes are ignored.
      if (!(change->uChanged & LVIF_STATE)) return 0;
      ResultListModel& m = *lv->model;
      // If the list was in sync before, SetSelected may still bump the model's revision;
      // re-marking it synced at the end spares a full re-sync of states just read from the
      // control.
      bool was_synced = lv->revision == m.revision();
      // An iItem of -1 means every item changed, so all shown rows are read; otherwise only the
      // one. Both are bounded by the shown and model sizes.
      size_t first = change->iItem < 0 ? 0 : static_cast<size_t>(change->iItem);
      size_t last = change->iItem < 0 ? lv->shown.size() : first + 1;
      for (size_t i = first; i < last && i < lv->shown.size() && i < m.size(); ++i) {
        UINT state = static_cast<UINT>(
            SendMessageA(lv->hwnd, LVM_GETITEMSTATE, i, LVIS_SELECTED | LVIS_FOCUSED));
        bool selected = (state & LVIS_SELECTED) != 0;
        // Model rows are 1-based.
        m.SetSelected(i + 1, selected);
        lv->shown[i].selected = selected;
        if ((state & LVIS_FOCUSED) && m.current_row() != i + 1) {
          m.SetCurrentRow(i + 1);
          lv->shown_current = i + 1;
        }
      }
      if (was_synced) lv->revision = m.revision();
      return 0;
    }
    default:
      return 0;
  }
}

// ---- beeps, title, fills ----

void FormAv::DetectionBeep(std::string_view sndmess, bool& beep_played) {
  // beeper_ is dereferenced, so it must be set before any beep.
  karvo::DetectionBeep(sndmess, *beeper_, beep_played);
}

void FormAv::Message(std::string_view sndmess, bool& beep_played) {
  // The beep first, then the file-warning hook if one is set.
  karvo::ShieldBeep(sndmess, *beeper_, beep_played);
  if (std::function<void()> hook = handlers_.show_file_warning) hook();
}

void FormAv::FillVirusNameList(const KnownVirusList& known) {
  // The icon source takes its icons from SHELL32.DLL in the system folder.
  karvo::FillVirusNameList(model_, known, *icons_, SystemFolder() + "\\SHELL32.DLL");
  // Title and status bar texts are rebuilt here, then shown by the Refresh below.
  model_.title = BuildWindowTitle(StartSeed());
  VersionTexts version = ReadVersionTexts();
  model_.status_bar = StatusBarTexts(version.product_name, version.legal_notice);
  Refresh();
}

void FormAv::KeepOnTop(int flag) {
  // Any nonzero flag means on top; without a window nothing happens.
  if (hwnd_) karvo::KeepOnTop(hwnd_, flag != 0);
}

// ---- message routing ----

LRESULT CALLBACK FormAv::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // WM_NCCREATE carries the create parameters; setting hwnd_ here lets Create use it before
  // CreateWindowExA returns.
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<FormAv*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<FormAv*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // Messages that come before WM_NCCREATE, or after the object has detached, go to DefWindowProc.
  if (!self) return DefWindowProcA(hwnd, msg, wp, lp);
  // The last message: the object lets go of the window and resets its list records, so SyncList
  // and FindList won't touch dead handles.
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    for (ListView& lv : self->lists_) lv = ListView{};
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  return self->Handle(msg, wp, lp);
}

LRESULT FormAv::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND:
      // Returning 1 tells the system the background is erased; WM_PRINTCLIENT paints the same
      // background into the given DC.
      PaintBackground(reinterpret_cast<HDC>(wp));
      return 1;
    case WM_PRINTCLIENT:
      PaintBackground(reinterpret_cast<HDC>(wp));
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      HDC dc = reinterpret_cast<HDC>(wp);
      // Colours are picked by control id; the notice gets its own face, ink and brush.
      int id = GetDlgCtrlID(reinterpret_cast<HWND>(lp));
      SetBkMode(dc, TRANSPARENT);
      if (id == kIdNotice) {
        SetBkColor(dc, kNoticeFace);
        SetTextColor(dc, kNoticeInk);
        // The returned brush fills the control's background; FormAv owns it and frees it in the
        // destructor.
        return reinterpret_cast<LRESULT>(notice_brush_);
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
      // Disabled controls are drawn grey, whatever their group colour.
      if (!IsWindowEnabled(reinterpret_cast<HWND>(lp))) text = GetSysColor(COLOR_GRAYTEXT);
      SetTextColor(dc, text);
      return reinterpret_cast<LRESULT>(white_);
    }
    case WM_COMMAND:
      // LOWORD is the control id, HIWORD the notification code.
      OnCommand(LOWORD(wp), HIWORD(wp));
      return 0;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(lp));
    case WM_TIMER:
      // Other timer ids are ignored.
      if (wp == kDisplayTimer) Refresh();
      return 0;
    case kRefreshMessage:
      // Cleared before the Refresh, so a RequestRefresh made during it can post again.
      refresh_posted_ = false;
      Refresh();
      return 0;
    case WM_CLOSE:
      // With an unload hook, the hook decides what closing does; without one, the window is
      // destroyed. DefWindowProc never sees WM_CLOSE.
      if (std::function<void()> hook = handlers_.unload) {
        hook();
      } else {
        DestroyWindow(hwnd_);
      }
      return 0;
    default:
      return DefWindowProcA(hwnd_, msg, wp, lp);
  }
}

}  // namespace karvo
