// What the shield window FrmTest shows, kept apart from the window: the
// state label and switch, the counters, the path lines and the flags the
// shield's routines share. Routines of other modules write here and the
// window displays it on its next refresh.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace karvo {

// The state label lblMonme: the shield is on exactly when it reads
// kShieldActiveText.
inline constexpr std::string_view kShieldActiveText = "Shield Activity";
inline constexpr std::string_view kShieldInactiveText = "Shield not active!";
// The switch (button and menu item l3): its caption says what a click does.
inline constexpr std::string_view kStartRtpCaption = "Start RTP";
inline constexpr std::string_view kStopRtpCaption = "Stop RTP";

// Colours in COLORREF order (0x00BBGGRR).
inline constexpr uint32_t kShieldBlue = 0xFF0000;
inline constexpr uint32_t kShieldRed = 0x0000FF;

struct ShieldModel {
  std::string state_text = std::string(kShieldInactiveText);  // lblMonme
  uint32_t state_color = kShieldRed;
  std::string switch_caption = std::string(kStartRtpCaption);  // button and l3

  // Counters, shown as decimal numbers.
  long scanned = 0;         // lblCountVir "Curent Scanning Status"
  long processes = 0;       // lblProcRun "Process Runing Status"
  long found = 0;           // lblFoundVir "Deleted"
  long moved = 0;           // lblZabl "Moved" (rises with `found`)
  long quarantined = 0;     // lblCleanedVir "Quarantine"
  long deleted_files = 0;   // lblDeleteVir "Size [ Byte ]": found files deleted

  // Hidden last-threat text (TxVirus): the threat the shield last reported.
  std::string last_threat;
  // lblPathText "Real Time Protection Status": the process or registry entry
  // being checked.
  std::string path_text;
  // Second path line (lblPathText2): the process the process routines of
  // the remediation toolkit are looking at.
  std::string process_path;
  // txtPosisi "Scanning Folder and File Status": the file or folder of a
  // shield walk.
  std::string position;
  // The heuristic word (txtKata) the real-time checks look for.
  std::string word;

  // The process file check goes on only while this is set; closing a
  // warning clears it (RtpContinue).
  bool rtp_continue = false;
  // The process watcher's full checks run only while this is set.
  bool process_watch_on = false;
  // The real-time folder walks stop while a warning is open (RtpHalt).
  bool rtp_halt = false;
  // The latest per-file check was for a system-area file: the walkers do
  // not show the file they are at (SystemAreaFlag).
  bool system_area = false;

  bool Active() const { return state_text == kShieldActiveText; }
};

// The switch's decision: its caption "Start RTP" starts, any other stops.
bool SwitchStarts(const ShieldModel& shield);

// What starting and stopping do to the window's state (the status popup,
// the process watcher and the directory monitor are the callers'):
// start: TxVirus cleared, captions "Stop RTP", the label "Shield Activity"
// in blue, RtpContinue and ProcessWatchOn set.
// stop: captions "Start RTP", the label "Shield not active!" in red,
// RtpContinue cleared, TxVirus cleared, both process counters "0".
void StartShield(ShieldModel& shield);
void StopShield(ShieldModel& shield);

// The window's load: the five result counters "0", the process watcher
// off (ProcessWatchOn cleared).
void ResetShieldCounters(ShieldModel& shield);

}  // namespace karvo
