// What the main window FormAV shows, kept apart from the window: the scan,
// shield, sweep and action routines read and write these fields (labels
// that count, texts, lists, check boxes, the selected tab, the title) and
// the window displays them on its next refresh. Field names are the
// window's control names, so the routines read as they are described.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/models/animation_model.h"
#include "ui/models/result_list_model.h"

namespace karvo {

// A label used as a counter: it holds a decimal number as text. Counting
// reads the number, adds and writes it back; an empty label counts as 0
// and a cleared one shows nothing.
struct CounterLabel {
  std::string text;

  // The number the text begins with (spaces and a sign allowed), as a
  // label's numeric value reads; 0 for an empty or non-numeric text.
  int64_t Value() const;
  void Set(int64_t value) { text = std::to_string(value); }
  void Add(int64_t amount = 1);
  void Clear() { text.clear(); }
};

struct CheckBoxModel {
  bool checked = false;
  bool enabled = true;
};

struct ButtonModel {
  std::string caption;
  std::string tip;
  bool enabled = true;
  bool visible = true;
};

struct ProgressModel {
  double value = 0;  // 0 to 100
  bool visible = false;
};

// The skinned buttons of the window, top bar first.
enum class FormAvButton : int {
  kStartScan,
  kQuarantineShow,
  kRtpShow,
  kOpen,
  kExit,
  kMin,
  // Under "List of File Threat" (ListView1).
  kFileDeleteSelected,
  kFileDeleteAll,
  kFileCleanSelected,
  kFileCleanAll,
  kFileQuarantine,
  kFileQuarantineAll,
  // Under the result tabs (the list on the selected tab).
  kTabDeleteSelected,
  kTabDeleteAll,
  kTabCleanSelected,
  kTabCleanAll,
};
inline constexpr size_t kFormAvButtonCount = 16;

// Tabs of the tab strip TabDet, numbered from 1.
inline constexpr int kTabThreatList = 1;        // "Threat List": LVDetect
inline constexpr int kTabRegisterInfected = 2;  // "Register Infected": LVRegDet
inline constexpr int kTabScanProcess = 3;       // "Scan Process": LVProcDet

inline constexpr char kWindowTitleBase[] = "KARVO ANTI VIRUS 4.0";
inline constexpr char kSignatureDbDate[] = "10-03-2013";
inline constexpr char kNoticeText[] =
    "Choose the Clean Menu for infected file, otherwise Delete Menu may risk your system "
    "unfunctionally !";

struct MainWindowModel {
  MainWindowModel();

  // Caption: see BuildWindowTitle.
  std::string title;

  std::array<ButtonModel, kFormAvButtonCount> buttons;
  ButtonModel& Button(FormAvButton b) { return buttons[static_cast<size_t>(b)]; }
  const ButtonModel& Button(FormAvButton b) const { return buttons[static_cast<size_t>(b)]; }
  // Hidden buttons whose captions the scan routine uses as state.
  ButtonModel cmdCari;  // "Mulai Pencarian"
  ButtonModel cmdDel;   // "DELETE FILE"

  // Scan options (one frame; disabled with its controls while a scan runs).
  bool OptionScan1 = true;   // "Folder Scan"
  bool OptionScan2 = false;  // "Full Scan"
  CheckBoxModel CkSubFolder{true, true};   // "Sub Folder"
  CheckBoxModel CkSystemScan{true, true};  // "Sys&tem Area"
  CheckBoxModel CkRegFix{true, true};      // "&Registry Value"
  bool options_enabled = true;
  // Choosing "Full Scan" ticks and disables "Sub Folder"; choosing
  // "Folder Scan" enables it again.
  void ChooseScanOption(bool full_scan);

  // Status area.
  std::string LblPesan;           // status text
  std::string remembered_status;  // restored by the blinking status label
  std::string LblFolder;          // folder being scanned
  bool parent_path_visible = false;  // the "Parent Path:" label (Label1)
  CounterLabel Label59;           // items the progress step divides by
  CounterLabel LblJmlString;      // files examined by the string passes
  std::string txtPosisi;          // frame "File Scan": the file being examined
  // Status text shown and remembered, as every status change does.
  void SetStatus(std::string text);

  // File threats; the rows have check boxes.
  ResultListModel ListView1;
  CounterLabel LblJmlInf;    // "Infected"
  CounterLabel LblJmlDel;    // "Deleted"
  CounterLabel LblJmlClean;  // "Clean"
  CounterLabel LblJmlQua;    // "Quarantine"
  // "Suspect": the file list's suspects (no engine named them) still
  // listed, left unticked for the user to judge.
  CounterLabel LblJmlSuspect;
  ProgressModel PBMain;
  CounterLabel LblJmlVariant;  // files examined by the variant pass

  // Result tabs; only the list of the selected tab is visible.
  int TabDet = kTabThreatList;
  ResultListModel LVDetect;
  ResultListModel LVRegDet;
  ResultListModel LVProcDet;
  CounterLabel LblJmlVirusList;    // "Threat List"
  CounterLabel LblJmlRegInfected;  // "Reg Infected"
  CounterLabel LblJmlVirusProc;    // "Scan Process" (the pair is hidden)
  CounterLabel LblJmlThreatDel;    // "Deleted"
  CounterLabel LblJmlThreatClean;  // "Clean"
  // Tab strip click: remembers the tab; shows its list, hides the others.
  void SwitchTab(int tab) { TabDet = tab; }
  bool TabListVisible(int tab) const { return TabDet == tab; }
  ResultListModel* TabList(int tab);
  ResultListModel* SelectedTabList() { return TabList(TabDet); }

  // Hidden controls that carry values between routines.
  ResultListModel LVDBViri;  // known viruses: "Virus Name", "Virus Checksum"
  ResultListModel xLV;       // the same columns
  std::string LbVersion;     // "Version : ..."
  std::string LbDBCount;     // "Virus DB : ..."
  CounterLabel TxDeleted;    // deleted-files count
  std::string txtKata;       // search word of the heuristic pass
  std::string Drive1;        // drive being scanned
  std::string Dir1;          // folder being scanned

  // Decorative animations: the large one covers the result area when the
  // window opens; the two small ones show while a scan runs.
  AnimationModel intro_animation;
  AnimationModel FlashIdle;
  AnimationModel FlashMuter;

  // Status bar panels: the signature database date, and the product name
  // with the legal notice.
  std::array<std::string, 2> status_bar;
};

}  // namespace karvo
