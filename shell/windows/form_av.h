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
#include "shell/windows/form_control_win.h"
#include "ui/buttons/skinned_button.h"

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
  kIdCaptionFirst = 1200,  // captions of the counter labels
};

inline int ButtonControlId(FormAvButton b) { return kIdButtonFirst + static_cast<int>(b); }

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
};

class FormAv {
 public:
  static constexpr char kClassName[] = "KarvoFormAV";

  FormAv(MainWindowModel& model, FormAvHandlers handlers = {});
  ~FormAv();
  FormAv(const FormAv&) = delete;
  FormAv& operator=(const FormAv&) = delete;

  // Creates the window and its controls, hidden, at the middle of the
  // screen. False when it cannot be made.
  bool Create();
  HWND hwnd() const { return hwnd_; }
  void Show();
  void Hide();

  // Brings every control in line with the model now.
  void Refresh();
  // The same at the next message pump (several requests make one refresh).
  void RequestRefresh();

  MainWindowModel& model() { return model_; }
  FormAvHandlers& handlers() { return handlers_; }
  // Icons drawn into the window's image list ImageList1, for AddRecord.
  IconSource& icons() { return *icons_; }
  HIMAGELIST image_list() const { return images_; }
  // The speaker by default; tests put a recorder here.
  void SetBeeper(Beeper* beeper) { beeper_ = beeper ? beeper : &speaker_; }

  // The detection beep (sets `beep_played`, tones unless sndmess is "1").
  void DetectionBeep(std::string_view sndmess, bool& beep_played);
  // Message: the shield's beep, then its file warning window (hook).
  void Message(std::string_view sndmess, bool& beep_played);
  // The known-virus list fill: LVDBViri with the SHELL32.DLL icon, a new
  // title, the version and database labels and the status bar.
  void FillVirusNameList(const KnownVirusList& known);
  // Keep on top: -1 topmost, 0 not.
  void KeepOnTop(int flag);

  ui::SkinnedButton* Button(FormAvButton b) const { return buttons_[static_cast<size_t>(b)].get(); }
  HWND Control(int id) const { return hwnd_ ? GetDlgItem(hwnd_, id) : nullptr; }
  AnimationPanel* intro_animation() const { return intro_.get(); }

 private:
  struct ListView {
    HWND hwnd = nullptr;
    ResultListModel* model = nullptr;
    std::vector<ListRow> shown;
    size_t shown_current = 0;
    uint64_t revision = ~uint64_t{0};
    bool enabled = true;
  };

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void CreateControls();
  HWND AddControl(const char* cls, const char* text, DWORD style, int x, int y, int w, int h,
                  int id, DWORD ex_style = 0);
  HWND AddList(ResultListModel& list, int id, int x, int y, int w, int h, bool icons);
  int AddCounter(const char* caption, int id, int caption_id, int x, int y);
  int TextWidth(const char* text) const;
  void PaintBackground(HDC dc);
  void OnCommand(int id, int code);
  LRESULT OnNotify(NMHDR* header);
  LRESULT OnListCustomDraw(ListView& lv, NMLVCUSTOMDRAW* draw);
  void OnButton(FormAvButton b);
  void OnIntroSignal(const std::string& signal);
  ListView* FindList(HWND hwnd);

  void SetText(int id, const std::string& text);
  void SetVisible(int id, bool visible);
  void SetEnabled(int id, bool enabled);
  void SetCheck(int id, bool checked);
  void SyncList(ListView& lv);
  void SyncAnimation(AnimationPanel* panel, const AnimationModel& model, int& shown_rewinds);

  MainWindowModel& model_;
  FormAvHandlers handlers_;
  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;       // Tahoma 8.25 bold
  HFONT list_font_ = nullptr;  // the same, regular weight, for rows and boxes
  HFONT heading_font_ = nullptr;
  HFONT brand_font_ = nullptr;
  HBRUSH white_ = nullptr;
  HBRUSH notice_brush_ = nullptr;
  HIMAGELIST images_ = nullptr;
  std::unique_ptr<ShellIconSource> icons_;
  SpeakerBeeper speaker_;
  Beeper* beeper_ = &speaker_;

  std::array<std::unique_ptr<ui::SkinnedButton>, kFormAvButtonCount> buttons_;
  std::array<ListView, 4> lists_;  // ListView1, LVDetect, LVRegDet, LVProcDet
  std::unique_ptr<AnimationPanel> intro_, flash_idle_, flash_muter_;
  int intro_rewinds_ = 0, idle_rewinds_ = 0, muter_rewinds_ = 0;
  std::map<int, std::string> shown_texts_;
  std::string shown_title_;
  std::array<std::string, 2> shown_status_;
  int shown_tab_ = 0;
  int shown_progress_ = -1;
  bool syncing_ = false;
  // Cleared when the object goes, so code after a hook that destroyed the
  // window object does not touch it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool refresh_posted_ = false;
  int header_height_ = 44;
  RECT file_frame_{};
};

}  // namespace karvo
