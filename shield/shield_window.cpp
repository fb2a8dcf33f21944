/*
 * The resident shield's window: it builds its labels, option boxes and buttons, shows the shield
 * model (`model_`) and the option boxes' copies (`boxes_`) in them, and turns clicks, menu choices
 * and tray messages into calls on the host and on the `actions_` callbacks. Three timers drive it:
 * the display timer re-reads the option copies while the window shows, and the process and
 * Explorer timers run their ticks and then refresh. Refresh writes only what changed, through the
 * `shown_` text cache and a snapshot of model and boxes. Load must come first: it creates the
 * window, adds the tray icon, reads the options, zeroes the counters and starts the protection
 * through Toggle.
 */
#include "shield/shield_window.h"

#include <string>

#include "ui/art.h"
#include "ui/paint.h"
#include "ui/window_placement.h"
#include "winapi/wide_text.h"

namespace karvo {

using namespace shield_window;

namespace {

// The tray icons' callback: the mouse-move message, whose lParam carries
// the real mouse message.
constexpr UINT kTrayCallback = WM_MOUSEMOVE;
// Runs only while the window is visible: each tick re-reads the option copies so the boxes follow
// changes made elsewhere.
constexpr UINT_PTR kDisplayTimer = 1;
constexpr UINT kDisplayMs = 250;
// tmrProcRef ticks every 50 ms. The Explorer watcher asks for the same: the
// foreground window is looked at 20 times a second, and a folder is checked
// only when it newly shows, so a faster tick would buy nothing.
constexpr UINT_PTR kProcRefTimer = 2;
constexpr UINT kProcRefMs = 50;
constexpr UINT_PTR kExplorerTimer = 3;
constexpr UINT kExplorerMs = 50;

// The client area's size; Create grows it by the frame with AdjustWindowRectEx, so the controls'
// coordinates below are client coordinates.
constexpr int kWidth = 640, kHeight = 470;
constexpr int kBandHeight = 60;
// Edges of the status column and of the options column; PaintClient draws the dividing line at
// kRight - 10.
constexpr int kLeft = 14, kLeftRight = 316;
constexpr int kRight = 334, kRightRight = 628;
constexpr COLORREF kCaptionColor = RGB(90, 100, 120);
constexpr COLORREF kValueColor = RGB(20, 30, 60);

// A status label's caption and the id of its value label; each value starts at "0", the signature
// count's at "", and Refresh does not set the signature count.
struct StatusRow {
  const char* caption;
  int id;
};
constexpr StatusRow kStatusRows[] = {
    {"Curent Scanning Status", kIdLblCountVir}, {"Process Runing Status", kIdLblProcRun},
    {"Deleted", kIdLblFoundVir},                {"Moved", kIdLblZabl},
    {"Quarantine", kIdLblCleanedVir},           {"Size [ Byte ]", kIdLblDeleteVir},
    {"Total Signature Count", kIdLabel34},
};

// The option controls top to bottom, with their indent.
struct OptionRow {
  OptionControl control;
  int indent;
};
// Laid out 19 pixels apart from y = 84, so the 14 rows end at 350, where the booster box goes; the
// level buttons then follow at 376, 395 and 414.
constexpr OptionRow kOptionRows[] = {
    {OptionControl::kMessageWarning, 0},  {OptionControl::kAutoQuaWarning, 0},
    {OptionControl::kAutoQua1, 18},       {OptionControl::kAutoQua2, 18},
    {OptionControl::kSoundWarning, 0},    {OptionControl::kAutoScan, 0},
    {OptionControl::kTaskMgr, 0},         {OptionControl::kEndProcess, 18},
    {OptionControl::kEndProcessTree, 18}, {OptionControl::kAutoDelTemp, 0},
    {OptionControl::kAutoDelTempInt, 0},  {OptionControl::kFileTypeAll, 18},
    {OptionControl::kFileTypeExe, 18},    {OptionControl::kMemBooster, 0},
};
// Radio buttons: OnOptionClick always passes them as checked, so a click selects a level and never
// clears one.
constexpr OptionControl kLevelButtons[] = {OptionControl::kBasicProtection,
                                           OptionControl::kTotalProtection,
                                           OptionControl::kExpertProtection};

bool IsLevel(OptionControl c) {
  return c == OptionControl::kBasicProtection || c == OptionControl::kTotalProtection ||
         c == OptionControl::kExpertProtection;
}

// Made on the first call and kept for the process's life, because WM_CTLCOLORSTATIC hands it back
// on every static control's paint.
HBRUSH WhiteBrush() {
  static HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
  return brush;
}

}  // namespace

FrmTest::FrmTest(ShieldHost& host, ShieldModel& model, Actions actions, Beeper& beeper)
    : host_(host), model_(model), actions_(std::move(actions)), beeper_(beeper) {}

FrmTest::~FrmTest() { Destroy(); }

// Idempotent: an existing window returns true at once. The class is registered once through the
// static, and the window is centred on the primary screen.
bool FrmTest::Create() {
  if (hwnd()) return true;
  static const ui::WindowClass cls = ui::ClassOf<FrmTest>(kClassName, art::ProgramIcon(false));
  RECT frame = {0, 0, kWidth, kHeight};
  const DWORD style = WS_POPUP | WS_CAPTION | WS_BORDER | WS_CLIPCHILDREN;
  const DWORD ex_style = WS_EX_TOOLWINDOW;
  AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  if (!ui::Window::Create(cls, {.caption = kCaption, .style = style, .ex_style = ex_style,
                                .bounds = {x, y, x + w, y + h}}))
    return false;
  CreateControls();
  return true;
}

// Left column, traced: seven status rows from y = 110 in 21-pixel steps end at 257, plus 6 gives
// 263 for the protection status and its two path lines, then 323 for the folder status and its
// read-only edit at 343–365.
void FrmTest::CreateControls() {
  HFONT small = art::Font("Arial", 8.25, false);
  HFONT bold = art::Font("Tahoma", 8.25, true);
  auto label = [&](int id, const std::string& text, RECT r, COLORREF color, HFONT font,
                   UINT format) {
    labels_.push_back(ui::Label::Create(hwnd(), id, text, r, format | DT_NOPREFIX, color, font));
  };
  const UINT line = DT_LEFT | DT_SINGLELINE | DT_VCENTER;
  label(0, kShieldHeading, RECT{68, 8, 400, 30}, RGB(255, 255, 255),
        art::Font("Tahoma", 13, true), line);
  label(0, kShieldDescription, RECT{68, 30, kWidth - 12, 58}, art::kAccentCyan,
        art::Font("Tahoma", 7.5, false), DT_LEFT | DT_WORDBREAK);

  // Held apart from `labels_` so Refresh can change its colour when the model's state colour
  // changes.
  state_label_ = ui::Label::Create(hwnd(), kIdLblMonme, model_.state_text,
                                   RECT{kLeft, 68, kLeftRight, 102}, line,
                                   static_cast<COLORREF>(model_.state_color),
                                   art::Font("Tahoma", 16, true));
  int y = 110;
  for (const StatusRow& row : kStatusRows) {
    label(0, row.caption, RECT{kLeft, y, 200, y + 19}, kCaptionColor, bold, line);
    label(row.id, row.id == kIdLabel34 ? "" : "0", RECT{204, y, kLeftRight, y + 19}, kValueColor,
          small, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    y += 21;
  }
  y += 6;
  label(0, "Real Time Protection Status", RECT{kLeft, y, kLeftRight, y + 18}, kCaptionColor, bold,
        line);
  label(kIdLblPathText, "", RECT{kLeft, y + 18, kLeftRight, y + 36}, kValueColor, small,
        line | DT_PATH_ELLIPSIS);
  label(kIdLblPathText2, "", RECT{kLeft, y + 36, kLeftRight, y + 54}, kValueColor, small,
        line | DT_PATH_ELLIPSIS);
  y += 60;
  label(0, "Scanning Folder and File Status", RECT{kLeft, y, kLeftRight, y + 18}, kCaptionColor,
        bold, line);
  AddControl("EDIT", "", ES_READONLY | ES_AUTOHSCROLL | WS_BORDER,
             RECT{kLeft, y + 20, kLeftRight, y + 42}, kIdTxtPosisi, 0, small);
  // The last threat reported (TxVirus) is kept, not shown.
  label(kIdTxVirus, "", RECT{0, 0, 1, 1}, kValueColor, small, line);
  if (HWND tx = Child(kIdTxVirus)) ShowWindow(tx, SW_HIDE);

  // The options.
  label(0, "Options", RECT{kRight, 64, kRightRight, 82}, kCaptionColor, bold, line);
  y = 84;
  for (const OptionRow& row : kOptionRows) {
    AddControl("BUTTON", std::string(OptionCaption(row.control)), BS_CHECKBOX | WS_TABSTOP,
               RECT{kRight + row.indent, y, kRightRight, y + 18}, OptionControlId(row.control), 0,
               small);
    y += 19;
  }
  label(0, "Speed Up in Bytes", RECT{kRight + 18, y, kRight + 140, y + 20}, kValueColor, small,
        line);
  AddControl("EDIT", boxes_.booster_text, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
             RECT{kRight + 144, y, kRight + 204, y + 20}, kIdTxtMemVal, 0, small);
  y += 26;
  for (OptionControl c : kLevelButtons) {
    AddControl("BUTTON", std::string(OptionCaption(c)), BS_RADIOBUTTON | WS_TABSTOP,
               RECT{kRight, y, kRightRight, y + 18}, OptionControlId(c), 0, small);
    y += 19;
  }
  label(0, "(Use this option wisely)", RECT{kRight + 18, y, kRightRight, y + 18}, kCaptionColor,
        small, line);

  // The buttons.
  const int top = kHeight - 46, bottom = kHeight - 14;
  switch_ = ui::SkinnedButton::Create(hwnd(), kIdSwitch, model_.switch_caption,
                                      RECT{kLeft, top, kLeft + 130, bottom}, ui::SkinAccent());
  back_ = ui::SkinnedButton::Create(hwnd(), kIdBack, "Back",
                                    RECT{kLeft + 140, top, kLeft + 240, bottom});
  exit_ = ui::SkinnedButton::Create(hwnd(), kIdExitShield, "X",
                                    RECT{kLeft + 248, top, kLeft + 282, bottom}, ui::SkinDanger());
  if (exit_) exit_->SetTip("Exit Resident Shield...");
  // Created hidden, with no place on the window.
  if (HWND unload = AddControl("BUTTON", "UnLoad", BS_PUSHBUTTON, RECT{0, 0, 60, 20}, kIdUnload))
    ShowWindow(unload, SW_HIDE);
}

// Paints white, then the gradient band 60 pixels high with the shield drawn blue and active or red
// and inactive from the model, then a 1-pixel divider at x = 324 from y = 68 down to 414.
void FrmTest::PaintClient(HDC dc) {
  RECT client;
  GetClientRect(hwnd(), &client);
  ui::FillSolid(dc, client, RGB(255, 255, 255));
  ui::FillGradient(dc, RECT{0, 0, client.right, kBandHeight}, art::kNavyTop, art::kNavyBottom);
  art::DrawShield(dc, RECT{14, 8, 56, 52},
                  model_.Active() ? art::kShieldBlue : art::kShieldRed, model_.Active());
  ui::FillSolid(dc, RECT{kRight - 10, kBandHeight + 8, kRight - 9, kHeight - 56},
                RGB(220, 224, 232));
}

// Skips the Windows call when the cache already holds this text for the id; the text is cut at its
// first NUL before conversion, and the cache is written only once the control exists.
void FrmTest::SetText(int id, const std::string& text) {
  auto it = shown_.find(id);
  if (it != shown_.end() && it->second == text) return;
  HWND control = Child(id);
  if (!control) return;
  SetWindowTextW(control, win::Wide(text.substr(0, text.find('\0'))).c_str());
  shown_[id] = text;
}

// When visible it always rewrites; when hidden it returns early if model and boxes equal the last
// snapshot.
void FrmTest::Refresh() {
  if (!hwnd()) return;
  // Hidden, as it nearly always is, the window is brought up to date only
  // when something it shows changed: the timers refresh it some 40 times a
  // second, and each refresh asks some forty things of its controls.
  const bool visible = IsWindowVisible(hwnd()) != FALSE;
  if (!visible && shown_state_ && shown_state_->first == model_ && shown_state_->second == boxes_)
    return;
  // Raised while controls are set, so that notifications such as the booster box's EN_CHANGE that
  // this writing causes are ignored in OnCommand rather than taken as user input.
  syncing_ = true;
  SetText(kIdLblMonme, model_.state_text);
  if (state_label_ && shown_state_color_ != model_.state_color) {
    state_label_->SetColor(static_cast<COLORREF>(model_.state_color));
    shown_state_color_ = model_.state_color;
    const RECT band = {0, 0, kWidth, kBandHeight};
    // The band is repainted because PaintClient draws the shield's colour there from the model's
    // active state.
    InvalidateRect(hwnd(), &band, FALSE);
  }
  SetText(kIdLblCountVir, std::to_string(model_.scanned));
  SetText(kIdLblProcRun, std::to_string(model_.processes));
  SetText(kIdLblFoundVir, std::to_string(model_.found));
  SetText(kIdLblZabl, std::to_string(model_.moved));
  SetText(kIdLblCleanedVir, std::to_string(model_.quarantined));
  SetText(kIdLblDeleteVir, std::to_string(model_.deleted_files));
  SetText(kIdLblPathText, model_.path_text);
  SetText(kIdLblPathText2, model_.process_path);
  SetText(kIdTxtPosisi, model_.position);
  SetText(kIdTxVirus, model_.last_threat);
  if (switch_ && switch_->Caption() != model_.switch_caption) switch_->SetCaption(model_.switch_caption);
  for (int i = 0; i < kOptionControlCount; ++i) {
    const OptionControl c = static_cast<OptionControl>(i);
    HWND box = Child(OptionControlId(c));
    if (!box) continue;
    const WPARAM check = IsChecked(boxes_, c) ? BST_CHECKED : BST_UNCHECKED;
    if (static_cast<WPARAM>(SendMessageW(box, BM_GETCHECK, 0, 0)) != check)
      SendMessageW(box, BM_SETCHECK, check, 0);
    const bool enabled = IsEnabled(boxes_, c);
    if ((IsWindowEnabled(box) != FALSE) != enabled) EnableWindow(box, enabled);
  }
  SetText(kIdTxtMemVal, boxes_.booster_text);
  syncing_ = false;
  // The snapshot is taken after writing, so the next hidden refresh compares against what the
  // controls now show.
  shown_state_.emplace(model_, boxes_);
}

void FrmTest::MirrorOptionCopies() {
  boxes_.checked = host_.OptionCopies();
  Refresh();
}

// `loaded_` is set before Create, so a failed Create is not retried by a later call. The counters
// are zeroed before Toggle starts the shield, and the window is shown only when start-up has
// already been handed over.
void FrmTest::Load() {
  if (loaded_) return;
  loaded_ = true;
  if (!Create()) return;
  // 1. The tray icon: hides this window and the main window (loading it).
  host_.AddShieldIcon();
  host_.MarkShieldLoaded();
  // The booster amount into its box, the counters to "0", the process
  // watcher off.
  boxes_.booster_text = std::to_string(host_.BoosterAmount());
  boxes_.checked = host_.OptionCopies();
  ResetShieldCounters(model_);
  if (!host_.StartupPhase()) Show();
  // The switch reads "Start RTP": the protection starts.
  Toggle();
  if (hwnd()) ui::SetTopmost(hwnd(), true);
  Refresh();
}

// The display timer runs only while the window shows.
void FrmTest::Show() {
  if (!hwnd()) return;
  MirrorOptionCopies();
  ShowWindow(hwnd(), SW_SHOW);
  StartTimer(kDisplayTimer, kDisplayMs);
  SetForegroundWindow(hwnd());
}

// Only the display timer stops; the process and Explorer timers keep running while hidden.
void FrmTest::Hide() {
  if (!hwnd()) return;
  ShowWindow(hwnd(), SW_HIDE);
  StopTimer(kDisplayTimer);
}

// Starting checks all running processes before the watcher timer begins and clears the last
// threat; stopping also ends the start-up phase, so a later Load-free start shows normally.
void FrmTest::Toggle() {
  if (SwitchStarts(model_)) {
    StartShield(model_);
    if (actions_.check_all_processes) actions_.check_all_processes();
    model_.last_threat.clear();
    Refresh();
    host_.ShowStatusPopup(true);
    SetProcessWatcher(true);
    if (actions_.start_monitor) actions_.start_monitor();
  } else {
    StopShield(model_);
    Refresh();
    host_.ShowStatusPopup(false);
    SetProcessWatcher(false);
    host_.EndStartupPhase();
    // The monitor runs only while the shield is on.
    if (actions_.stop_monitor) actions_.stop_monitor();
  }
  Refresh();
}

// `process_timer_on_` records whether StartTimer succeeded, not merely that it was asked.
void FrmTest::SetProcessWatcher(bool on) {
  if (!hwnd()) return;
  if (on) {
    process_timer_on_ = StartTimer(kProcRefTimer, kProcRefMs);
  } else {
    StopTimer(kProcRefTimer);
    process_timer_on_ = false;
  }
}

void FrmTest::StartExplorerWatcher() {
  // Guarded so a second call neither restarts the timer nor overwrites its flag.
  if (hwnd() && !explorer_timer_on_) explorer_timer_on_ = StartTimer(kExplorerTimer, kExplorerMs);
}

// One 20 ms tone per 100 Hz step, both ends included: 500 to 1000 plays 500, 600, …, 1000, six
// tones.
void FrmTest::Tones(unsigned from, unsigned to) {
  for (unsigned hz = from; hz <= to; hz += 100) beeper_.Tone(hz, 20);
}

// The switch item carries the switch button's caption, so it reads as start or stop. The window is
// made foreground before TrackPopupMenu and a WM_NULL is posted after it, the usual Windows
// pairing that lets a tray menu close when the user clicks elsewhere; choices come back as
// WM_COMMAND with the kMenu ids.
void FrmTest::ShowMenu() {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  AppendMenuW(menu, MF_STRING, kMenuShowScan, L"Show Scan Menu");
  AppendMenuW(menu, MF_STRING, kMenuAbout, L"About");
  AppendMenuW(menu, MF_STRING, kMenuSwitch, win::Wide(model_.switch_caption).c_str());
  AppendMenuW(menu, MF_STRING, kMenuHide, L"Hide");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, kMenuExit, L"Exit Program");
  POINT pt;
  GetCursorPos(&pt);
  SetForegroundWindow(hwnd());
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, pt.x, pt.y, 0, hwnd(), nullptr);
  PostMessageW(hwnd(), WM_NULL, 0, 0);
  DestroyMenu(menu);
}

// Clicks on disabled boxes are dropped. A level button is always clicked as checked, any other box
// is clicked as the opposite of its current state, and the host applies the resulting changes
// before the window is refreshed.
void FrmTest::OnOptionClick(OptionControl control) {
  if (!IsEnabled(boxes_, control)) return;
  const bool checked = IsLevel(control) ? true : !IsChecked(boxes_, control);
  const OptionClickResult result = ClickOption(boxes_, control, checked, host_.BoosterAmount());
  host_.ApplyOptionChanges(result);
  Refresh();
}

// Reads at most 63 characters. The typed text is put in the cache first, so the following Refresh
// does not rewrite the box with the same text unless the booster text comes back different.
void FrmTest::OnBoosterText() {
  HWND edit = Child(kIdTxtMemVal);
  if (!edit) return;
  wchar_t text[64] = L"";
  GetWindowTextW(edit, text, 64);
  const std::string typed = win::Utf8(text);
  shown_[kIdTxtMemVal] = typed;
  const OptionClickResult result = ChangeBoosterText(boxes_, typed, host_.BoosterAmount());
  host_.ApplyOptionChanges(result);
  Refresh();
}

void FrmTest::OnCommand(int id, int code) {
  // Option ids are contiguous from kIdOptionFirst, so subtracting it gives the OptionControl.
  if (id >= kIdOptionFirst && id < kIdOptionFirst + kOptionControlCount) {
    if (code == BN_CLICKED && !syncing_) OnOptionClick(static_cast<OptionControl>(id - kIdOptionFirst));
    return;
  }
  switch (id) {
    case kIdTxtMemVal:
      if (code == EN_CHANGE && !syncing_) OnBoosterText();
      return;
    case kIdSwitch:
    case kMenuSwitch:
      Toggle();
      return;
    // A rising 500–1000 Hz run, then the tray icon, which hides this window, and then the main
    // window.
    case kIdBack:
      Tones(500, 1000);
      host_.AddShieldIcon();
      host_.ShowMainWindow();
      return;
    // The "X" button only hides into the tray; the program ends only through the menu's "Exit
    // Program".
    case kIdExitShield:
      Tones(1500, 2000);
      host_.AddShieldIcon();
      return;
    case kIdUnload:
      host_.RemoveShieldIcon();
      return;
    case kMenuShowScan:
      host_.ShowMainWindow();
      return;
    case kMenuAbout:
      host_.ShowAbout();
      return;
    case kMenuExit:
      host_.EndProgram();
      return;
    default:
      return;
  }
}

LRESULT FrmTest::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CTLCOLORSTATIC: {
      SetBkColor(reinterpret_cast<HDC>(wp), RGB(255, 255, 255));
      return reinterpret_cast<LRESULT>(WhiteBrush());
    }
    case kTrayCallback: {
      // For the tray callback the real mouse message is in LOWORD(lp); the host decides whether it
      // opens the menu.
      if (host_.TrayMessage(static_cast<unsigned>(LOWORD(lp)))) ShowMenu();
      return 0;
    }
    case WM_COMMAND: {
      OnCommand(LOWORD(wp), HIWORD(wp));
      return 0;
    }
    case WM_TIMER: {
      // The process and Explorer ticks refresh after their work, so counters and paths they change
      // reach the controls on the same tick.
      if (wp == kDisplayTimer) {
        MirrorOptionCopies();
      } else if (wp == kProcRefTimer) {
        if (actions_.process_tick) actions_.process_tick();
        Refresh();
      } else if (wp == kExplorerTimer) {
        if (actions_.explorer_tick) actions_.explorer_tick();
        Refresh();
      }
      return 0;
    }
    case WM_CLOSE: {
      // Swallowed so the window cannot be destroyed by closing; it is only hidden.
      return 0;  // only ever hidden
    }
    default:
      return Default(msg, wp, lp);
  }
}

}  // namespace karvo
