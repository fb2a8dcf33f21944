/*
 * Builds the main window's model, with its lists' columns, its button captions and its initial
 * states, and does the counter labels' arithmetic on their text. A counter holds only text: Value
 * parses it, Add computes a saturated sum and Set writes it back. A label that was cleared or
 * edited as text therefore counts on from what it shows.
 */
#include "shell/models/main_window_model.h"

#include <limits>
#include <utility>

namespace karvo {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Column titles with their widths, seven in all for the file threat list.
std::vector<ListColumn> FileThreatColumns() {
  return {{"File Path", 160}, {"File Size", 62},     {"File Date", 118}, {"Scanning Type", 84},
          {"Threat Type", 150}, {"File Name", 160}, {"Scan Status", 84}};
}

}  // namespace

int64_t CounterLabel::Value() const {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    int digit = text[i] - '0';
    // Tested before multiplying, so value*10+digit never passes kMax. For example,
    // "-9223372036854775808" reaches 922337203685477580, and its last digit 8 exceeds (kMax-8)/10,
    // so it returns kMin.
    if (value > (kMax - digit) / 10) return negative ? kMin : kMax;  // saturate
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

void CounterLabel::Add(int64_t amount) {
  int64_t value = Value();
  // The bounds are tested before adding, so the sum cannot overflow: a value of kMax-1 plus 5
  // stays at kMax.
  if (amount > 0 && value > kMax - amount) {
    value = kMax;
  } else if (amount < 0 && value < kMin - amount) {
    value = kMin;
  } else {
    value += amount;
  }
  Set(value);
}

MainWindowModel::MainWindowModel()
    : ListView1("ListView1", FileThreatColumns()),
      LVDetect("LVDetect",
               {{"Threat Name", 120}, {"Image Path", 200}, {"Type", 100}, {"Information", 220}}),
      LVRegDet("LVRegDet",
               {{"Value Name", 110}, {"Value Path", 220}, {"Type", 150}, {"Information", 90}}),
      LVProcDet("LVProcDet",
                {{"Scan Name", 130}, {"Process Name", 140}, {"PID", 60}, {"Information", 90}}),
      LVDBViri("LVDBViri", {{"Virus Name", 160}, {"Virus Checksum", 200}}),
      xLV("xLV", {{"Virus Name", 160}, {"Virus Checksum", 200}}) {
  // One caption and tip per FormAvButton, in the enum's order; the tab buttons repeat the file
  // buttons' captions but have tips of their own.
  const std::pair<const char*, const char*> captions[kFormAvButtonCount] = {
      {"START SCAN", ""},
      {"QUARANTINE SHOW", "Show Quarantine File"},
      {"RTP SHOW", "Show Real Time Protecion"},
      {"OPEN", "Open List"},
      {"EXIT", "Exit from KARVO Anti Virus"},
      {"MIN", "Minimize to tray"},
      {"DELETE SELECTED FILE", ""},
      {"DELETE ALL FILE", ""},
      {"CLEAN SELECTED FILE", ""},
      {"CLEAN ALL FILE", ""},
      {"QUARANTINE FILE", ""},
      {"QUARANTINE ALL", ""},
      {"DELETE SELECTED FILE", "Delete Selected File/Reg"},
      {"DELETE ALL FILE", "Delete All File/Reg"},
      {"CLEAN SELECTED FILE", "Clean Selected File/Reg"},
      {"CLEAN ALL FILE", "Clean All File/Reg"},
  };
  for (size_t i = 0; i < kFormAvButtonCount; ++i) {
    buttons[i].caption = captions[i].first;
    buttons[i].tip = captions[i].second;
  }
  // The hidden buttons: a caption, no tip, enabled and not visible.
  cmdCari = {"Mulai Pencarian", "", true, false};
  cmdDel = {"DELETE FILE", "", true, false};
  intro_animation.Show();
  intro_animation.Play();
  status_bar[0] = kSignatureDbDate;
  // The quarantine actions take the ticked rows of the file threat list.
  ListView1.SetCheckBoxes(true);
}

void MainWindowModel::ChooseScanOption(bool full_scan) {
  // The two options exclude each other. Choosing Folder Scan only re-enables Sub Folder and leaves
  // the tick that Full Scan set.
  OptionScan1 = !full_scan;
  OptionScan2 = full_scan;
  if (full_scan) {
    CkSubFolder.checked = true;
    CkSubFolder.enabled = false;
  } else {
    CkSubFolder.enabled = true;
  }
}

void MainWindowModel::SetStatus(std::string text) {
  remembered_status = text;
  LblPesan = std::move(text);
}

ResultListModel* MainWindowModel::TabList(int tab) {
  switch (tab) {
    case kTabThreatList:
      return &LVDetect;
    case kTabRegisterInfected:
      return &LVRegDet;
    case kTabScanProcess:
      return &LVProcDet;
    default:
      // Any tab number outside 1 to 3 gives null, so SelectedTabList can return null as well.
      return nullptr;
  }
}

}  // namespace karvo
