// FrmTest ("KARVO RTP MONITOR"): the shield window. It holds the switch
// "Start RTP" / "Stop RTP", the state label and counters the shield's
// routines write, the shield's options, and it receives the shield's tray
// icon messages and shows its menu. It has a fixed border and no control
// box: it is only ever hidden.
//
// The window shows a ShieldModel and the option boxes (ShieldOptionBoxes);
// its display timer brings the controls in line with them, and sets the
// boxes from the option copies as the main window's sweep would. Setting a
// control from the model or the copies never runs a handler; a click does
// (shield/models/shield_options_rules.h), and its changes are written at
// once through the host.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "shield/models/shield_model.h"
#include "shield/models/shield_options_rules.h"
#include "shield/shield_host.h"
#include "ui/buttons/skinned_button.h"
#include "ui/controls/label.h"
#include "ui/models/beeps.h"
#include "ui/window.h"

namespace karvo {

namespace shield_window {

// Control identifiers of the shield window.
enum ControlId : int {
  kIdLblMonme = 700,
  kIdLblCountVir,
  kIdLblProcRun,
  kIdLblFoundVir,
  kIdLblZabl,
  kIdLblCleanedVir,
  kIdLblDeleteVir,
  kIdLabel34,
  kIdLblPathText,
  kIdLblPathText2,
  kIdTxtPosisi,
  kIdTxVirus,  // hidden
  kIdSwitch,   // "Start RTP" / "Stop RTP"
  kIdBack,
  kIdExitShield,  // the picture around "Back": "Exit Resident Shield..."
  kIdUnload,      // hidden "UnLoad"
  kIdTxtMemVal,
  kIdOptionFirst = 750,  // + OptionControl
};
// Shield menu items.
enum MenuId : int {
  kMenuShowScan = 611,
  kMenuAbout = 612,
  kMenuHide = 613,
  kMenuExit = 614,
  kMenuSwitch = 615,  // l3
};

inline int OptionControlId(OptionControl c) { return kIdOptionFirst + static_cast<int>(c); }

}  // namespace shield_window

inline constexpr char kShieldHeading[] = "Shield Control";
inline constexpr char kShieldDescription[] =
    "The Shield Component  is an antivirus Monitor Services  Which Resides in the memory of "
    "computer Scan Files in Real Time Protection";

class FrmTest : public ui::Window {
 public:
  static constexpr char kClassName[] = "FrmTest";
  static constexpr char kCaption[] = "KARVO RTP MONITOR";

  struct Actions {
    // Start: the directory monitor (StartDirMon); stop: StopDirMon.
    std::function<void()> start_monitor;
    std::function<void()> stop_monitor;
    // The full process check at each start (before the process watcher's
    // timer runs), and the ticks of the process watcher tmrProcRef and the
    // Explorer location watcher tmrGetAddExplo2.
    std::function<void()> check_all_processes;
    std::function<void()> process_tick;
    std::function<void()> explorer_tick;
  };

  FrmTest(ShieldHost& host, ShieldModel& model, Actions actions, Beeper& beeper);
  ~FrmTest();

  bool Loaded() const { return loaded_; }
  // The window's load: the tray icon (which loads the main window), the
  // booster amount, the counters, shown when start-up is over, then the
  // switch, which starts the protection; topmost last.
  void Load();
  void Show();
  void Hide();

  // The switch: its caption "Start RTP" starts the protection, any other
  // stops it.
  void Toggle();

  // Brings every control in line with the model and the boxes now.
  void Refresh();
  // The boxes from the option copies, as the sweep sets them (no handler
  // runs).
  void MirrorOptionCopies();

  // The process watcher's timer runs while the shield is on; the Explorer
  // watcher's, once started, for the rest of the program.
  void SetProcessWatcher(bool on);
  void StartExplorerWatcher();
  bool ProcessWatcherRunning() const { return process_timer_on_; }

  ShieldOptionBoxes& boxes() { return boxes_; }
  ShieldModel& model() { return model_; }
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  // Draws the whole client area (the window base routes the paint
  // messages here).
  void PaintClient(HDC dc);

 private:
  bool Create();
  void CreateControls();
  void OnCommand(int id, int code);
  void OnOptionClick(OptionControl control);
  void OnBoosterText();
  void ShowMenu();
  void Tones(unsigned from, unsigned to);
  void SetText(int id, const std::string& text);

  ShieldHost& host_;
  ShieldModel& model_;
  Actions actions_;
  Beeper& beeper_;
  ShieldOptionBoxes boxes_;
  // What the controls last showed (Refresh skips a hidden window's refresh
  // when nothing changed).
  std::optional<std::pair<ShieldModel, ShieldOptionBoxes>> shown_state_;
  bool loaded_ = false;
  bool syncing_ = false;  // controls are being set from the model
  std::map<int, std::string> shown_;  // control id -> the text it shows
  std::vector<std::unique_ptr<ui::Label>> labels_;
  std::unique_ptr<ui::Label> state_label_;
  std::unique_ptr<ui::SkinnedButton> switch_;
  std::unique_ptr<ui::SkinnedButton> back_;
  std::unique_ptr<ui::SkinnedButton> exit_;
  uint32_t shown_state_color_ = 0xFFFFFFFF;
  bool process_timer_on_ = false;
  bool explorer_timer_on_ = false;
};

}  // namespace karvo
