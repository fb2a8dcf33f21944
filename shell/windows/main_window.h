// The main window FormAV: shows a MainWindowModel and routes the user's
// clicks to handlers.
//
// Routines of other modules change the model and the window follows: at
// once through Refresh(), at the next message pump through
// RequestRefresh(), and in any case on its display timer (100 ms). What
// the user changes in the window (option boxes, tab, row selection, sort
// order) goes into the model at once. Buttons whose work belongs to other
// modules (scans, result actions, the quarantine and shield windows, the
// tray) call the std::function hooks of FormAvHandlers; an unset hook
// does nothing.
//
// The layout is designed in twips (9330 x 8625 for the window) and drawn
// with the screen's twips per pixel, so it keeps its proportions at any
// screen resolution; at 96 dots per inch a twip is 1/15 pixel.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "detect/known_virus_list.h"
#include "shell/models/form_control.h"
#include "shell/models/main_window_model.h"
#include "shell/windows/animation_panel.h"
#include "shell/windows/main_window_icons.h"
#include "ui/buttons/skinned_button.h"
#include "ui/gdi.h"
#include "ui/list_view_binding.h"
#include "ui/models/beeps.h"
#include "ui/speaker.h"
#include "ui/window.h"

namespace karvo {

// Control identifiers of the window's children.
enum FormAvControlId : int {
  kIdButtonFirst = 1000,  // + FormAvButton
  kIdOptionScan1 = 1100,  // "Folder Scan"
  kIdOptionScan2,         // "Full Scan"
  kIdCkSubFolder,
  kIdCkSystemScan,
  kIdCkRegFix,
  kIdLblPesan,
  kIdParentPath,  // "Parent Path:"
  kIdLblFolder,
  kIdLabel59,
  kIdLblJmlString,
  kIdFileScanFrame,  // caption of the frame "File Scan"
  kIdTxtPosisi,
  kIdFileHeading,  // "List of File Threat"
  kIdListView1,
  kIdLblJmlInf,
  kIdLblJmlDel,
  kIdLblJmlClean,
  kIdLblJmlQua,
  kIdPBMain,
  kIdLblJmlVariant,
  kIdTabHeading,  // "List of Registry Threat"
  kIdTabDet,
  kIdLVDetect,
  kIdLVRegDet,
  kIdLVProcDet,
  kIdLblJmlVirusList,
  kIdLblJmlRegInfected,
  kIdLblJmlVirusProc,
  kIdLblJmlThreatDel,
  kIdLblJmlThreatClean,
  kIdNotice,
  kIdStatusBar,
  kIdIntroAnimation,
  kIdFlashIdle,
  kIdFlashMuter,
  kIdLbVersion,   // hidden: "Version : 4.0"
  kIdLbDBCount,   // hidden: "Virus DB : 139"
  kIdLblJmlSuspect,  // suspects left for the user to judge
  kIdCaptionFirst = 1200,  // captions of the counter labels
};

inline int ButtonControlId(FormAvButton b) { return kIdButtonFirst + static_cast<int>(b); }

// The window's size as designed, in twips.
inline constexpr int kFormAvWidthTwips = 9330;
inline constexpr int kFormAvHeightTwips = 8625;

struct FormAvHandlers {
  // One hook per skinned button (FormAvButton order). OPEN first stops and
  // hides the large animation itself.
  std::array<std::function<void()>, kFormAvButtonCount> buttons;
  std::function<void()>& On(FormAvButton b) { return buttons[static_cast<size_t>(b)]; }

  // The user changed a scan option (the model already holds the change).
  std::function<void()> options_changed;
  // The user switched the result tab (the model already holds it).
  std::function<void()> tab_changed;
  // The window is being closed (close box, Alt+F4): the end-of-program
  // clean-up. Unset, the window is destroyed.
  std::function<void()> unload;
  // Message: shows the shield's file warning window modally.
  std::function<void()> show_file_warning;
  // Timer1: the periodic sweep.
  std::function<void()> timer1;
};

class FormAv : public ui::Window {
 public:
  static constexpr char kClassName[] = "KarvoFormAV";

  FormAv(MainWindowModel& model, FormAvHandlers handlers = {});
  ~FormAv();

  // Creates the window and its controls, hidden, at the middle of the
  // screen. False when it cannot be made.
  bool Create();
  void Show();
  void Hide();

  // Timer1 (the sweep) every `ms` milliseconds, and one sweep at once.
  void EnableTimer1(unsigned ms);

  // Brings every control in line with the model now.
  void Refresh();
  // The same at the next message pump (several requests make one refresh).
  void RequestRefresh();
  // Runs `work` from the message loop once the handler that asks has
  // returned (work of a closed window is dropped).
  void RunSoon(std::function<void()> work);

  MainWindowModel& model() { return model_; }
  FormAvHandlers& handlers() { return handlers_; }
  // Icons drawn into the window's image list ImageList1, for AddRecord.
  IconSource& icons() { return *icons_; }
  HIMAGELIST image_list() const { return images_; }
  // The speaker by default; tests put a recorder here.
  void SetBeeper(Beeper* beeper) { beeper_ = beeper ? beeper : &speaker_; }

  // The detection beep (sets `beep_played`, tones unless sndmess is "1").
  void DetectionBeep(std::string_view sndmess, bool& beep_played);
  // Message: the warning beep, then the shield's file warning window (hook).
  void Message(std::string_view sndmess, bool& beep_played);
  // The known-virus list fill: LVDBViri with the SHELL32.DLL icon, a new
  // title, the version and database labels and the status bar.
  void FillVirusNameList(const KnownVirusList& known);

  ui::SkinnedButton* Button(FormAvButton b) const { return buttons_[static_cast<size_t>(b)].get(); }
  HWND Control(int id) const { return Child(id); }
  AnimationPanel* intro_animation() const { return intro_.get(); }

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);

 private:
  // The window's frame: client size, margins and the right-hand button
  // column, in pixels.
  struct Frame {
    int width = 0, height = 0;
    int margin = 0;
    int column_x = 0, column_width = 0;  // the right-hand button column
    int content_width = 0;               // left of the column
  };

  int Px(int twips) const;
  Frame MeasureFrame();
  void CreateControls();
  // The screen regions, top to bottom; each returns the top of the next.
  int CreateTopBar(const Frame& f);
  int CreateOptions(const Frame& f, int top);
  int CreateStatus(const Frame& f, int top);
  int CreateFileThreats(const Frame& f, int top);
  // The notice line and the status bar, from the bottom: returns the
  // notice's top, where the result tabs end.
  int CreateNoticeAndStatusBar(const Frame& f);
  void CreateResultTabs(const Frame& f, int top, int notice_top);

  HWND AddFormControl(const char* cls, const char* text, DWORD style, int x, int y, int w, int h,
                      int id, DWORD ex_style = 0);
  HWND AddList(ResultListModel& list, int id, const RECT& bounds, bool icons);
  void AddButton(FormAvButton b, int x, int y, int w, int h);
  int AddCounter(const char* caption, int id, int caption_id, int x, int y);
  int TextWidth(const char* text) const;
  void PaintBackground(HDC dc);
  LRESULT OnControlColor(HDC dc, HWND control);
  void OnCommand(int id, int code);
  LRESULT OnNotify(NMHDR* header);
  void OnButton(FormAvButton b);
  void OnIntroSignal(const std::string& signal);

  void SetText(int id, const std::string& text);
  void SetVisible(int id, bool visible);
  void SetEnabled(int id, bool enabled);
  void SetCheck(int id, bool checked);
  void SyncAnimation(AnimationPanel* panel, const AnimationModel& model, int& shown_rewinds);

  MainWindowModel& model_;
  FormAvHandlers handlers_;
  int twips_per_pixel_ = 15;
  ui::Font font_;          // Tahoma 8.25 bold
  ui::Font list_font_;     // the same, regular weight, for rows and boxes
  ui::Font heading_font_;
  ui::Font brand_font_;
  ui::Brush white_;
  ui::Brush notice_brush_;
  HIMAGELIST images_ = nullptr;
  std::unique_ptr<ShellIconSource> icons_;
  ui::Speaker speaker_;
  Beeper* beeper_ = &speaker_;

  std::array<std::unique_ptr<ui::SkinnedButton>, kFormAvButtonCount> buttons_;
  std::array<ui::ListViewBinding, 4> lists_;  // ListView1, LVDetect, LVRegDet, LVProcDet
  std::unique_ptr<AnimationPanel> intro_, flash_idle_, flash_muter_;
  int intro_rewinds_ = 0, idle_rewinds_ = 0, muter_rewinds_ = 0;
  std::map<int, std::string> shown_texts_;
  std::string shown_title_;
  std::array<std::string, 2> shown_status_;
  int shown_tab_ = 0;
  int shown_progress_ = -1;
  bool refreshing_ = false;
  bool refresh_posted_ = false;
  std::vector<std::function<void()>> soon_;
  int header_height_ = 0;
  RECT file_frame_{};
};

}  // namespace karvo
