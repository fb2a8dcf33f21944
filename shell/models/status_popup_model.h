// The sliding status popup PesanKARVO ("Shield Status") without its window.
// Positions and sizes are in twips; the window converts them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace karvo {

inline constexpr char kStatusPopupCaption[] = "Shield Status";
inline constexpr int kStatusPopupWidth = 3705;
inline constexpr int kStatusPopupHeight = 2340;
inline constexpr int kStatusPopupStep = 100;       // twips per timer tick
inline constexpr int kStatusPopupBottomGap = 250;  // above the screen's bottom
inline constexpr int kStatusPopupRiseTicks = 51;
inline constexpr unsigned kStatusPopupTimerMs = 50;
inline constexpr unsigned kStatusPopupStayMs = 20000;

// Colours in COLORREF order (0x00BBGGRR).
inline constexpr uint32_t kStatusBlue = 0xFF0000;
inline constexpr uint32_t kStatusRed = 0x0000FF;

struct StatusPopupModel {
  int left = 0, top = 0;
  int width = kStatusPopupWidth, height = kStatusPopupHeight;
  int rise_ticks = 0;
  bool loaded = false;
  bool visible = false;
  bool rising = false;
  bool sinking = false;
  bool stay_timer = false;  // the 20-second timer is armed
  bool marked = false;      // the frame around "Hide" was clicked
  bool picture_visible = false;
  std::string heading;
  uint32_t heading_color = kStatusBlue;
  std::array<std::string, 3> lines;
  std::string detail;  // the word-wrapping label under the lines
};

// The texts for the shield's state: active (heading "Shield is Active" in
// blue) or not ("Warning !!" in red, with the warning picture).
void SetShieldStatusTexts(StatusPopupModel& popup, bool shield_active);

// A caller's texts: its heading in red with the warning picture, and its
// three lines (the process watcher's "Warning !!" after a detection).
void SetWarningTexts(StatusPopupModel& popup, const std::string& heading,
                     const std::array<std::string, 3>& lines);

// Show: a popup not yet loaded is loaded below the bottom edge, its right
// edge on the screen's right edge, with its rise and stay timers started; a
// loaded one is only made visible where it is. The texts are the caller's
// (set before or after). A popup that is marked is unloaded at once instead
// (the mark is cleared with it); returns false then.
bool LoadStatusPopup(StatusPopupModel& popup, int screen_width, int screen_height);

// Resize: the height grows by the auto-size label's height.
void GrowStatusPopup(StatusPopupModel& popup, int label_height);

// One rise tick: up by 100 twips until the top is at or above the screen
// height less the popup's height less 250; the rise timer ends at its 51st
// tick.
void RiseTick(StatusPopupModel& popup, int screen_height);

// The 20-second timer: the texts follow the shield's state and the popup
// starts sinking.
void StayElapsed(StatusPopupModel& popup, bool shield_active);

// One sink tick: down by 100 twips. Returns true when the popup is out of
// view (its top at the screen's bottom edge or lower) and is unloaded.
bool SinkTick(StatusPopupModel& popup, int screen_height);

// "Hide": hidden at once. The frame around it: marked and sinking.
void HideStatusPopup(StatusPopupModel& popup);
void ClickStatusPopupFrame(StatusPopupModel& popup);

}  // namespace karvo
