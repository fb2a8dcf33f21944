/*
 * Drives a sliding status popup as plain state, with no window. The text setters fill the heading,
 * colour, picture and three lines. LoadStatusPopup places the popup just below the screen's bottom
 * edge and starts it rising, and RiseTick lifts it on each tick. StayElapsed swaps in the shield
 * texts and starts the sink, and SinkTick lowers the popup until it is off screen, then resets it.
 * A click on the frame marks the popup and starts the sink; a later load of a marked popup resets
 * it instead of showing it.
 */
#include "shell/models/status_popup_model.h"

namespace karvo {

void SetShieldStatusTexts(StatusPopupModel& popup, bool shield_active) {
  if (shield_active) {
    popup.heading = "Shield is Active";
    popup.heading_color = kStatusBlue;
    popup.picture_visible = false;
    popup.lines = {"Resident Shield Activity.", "KARVO Guard will protect",
                   "your computer from viruses."};
  } else {
    popup.heading = "Warning !!";
    popup.heading_color = kStatusRed;
    popup.picture_visible = true;
    popup.lines = {"Shield Not Active.", "Please activate your frmwarning.",
                   "Your computer may be at risk!"};
  }
}

void SetWarningTexts(StatusPopupModel& popup, const std::string& heading,
                     const std::array<std::string, 3>& lines) {
  popup.heading = heading;
  popup.heading_color = kStatusRed;
  popup.picture_visible = true;
  popup.lines = lines;
}

bool LoadStatusPopup(StatusPopupModel& popup, int screen_width, int screen_height) {
  // A marked, loaded popup is replaced by a default model, which also clears loaded, visible and
  // the mark.
  if (popup.loaded && popup.marked) {
    popup = StatusPopupModel{};
    return false;
  }
  popup.visible = true;
  if (popup.loaded) return true;  // already up: shown again where it is
  popup.loaded = true;
  popup.rise_ticks = 0;
  popup.height = kStatusPopupHeight;
  popup.top = screen_height;
  popup.left = screen_width - popup.width;
  popup.rising = true;
  popup.sinking = false;
  popup.stay_timer = true;
  return true;
}

void GrowStatusPopup(StatusPopupModel& popup, int label_height) {
  // The height is set from the base, not added to the current height: two calls with 300 give
  // 2640, not 2940.
  if (label_height > 0) popup.height = kStatusPopupHeight + label_height;
}

void RiseTick(StatusPopupModel& popup, int screen_height) {
  if (!popup.rising) return;
  ++popup.rise_ticks;
  // On a 9000-twip screen at base height, the target is 9000-2340-250 = 6410. From a top of 9000,
  // the 26th tick reaches 6400 and movement stops, while the ticks keep counting to 51.
  const int target = screen_height - popup.height - kStatusPopupBottomGap;
  if (popup.top > target) popup.top -= kStatusPopupStep;
  if (popup.rise_ticks >= kStatusPopupRiseTicks) popup.rising = false;
}

void StayElapsed(StatusPopupModel& popup, bool shield_active) {
  popup.stay_timer = false;
  SetShieldStatusTexts(popup, shield_active);
  popup.rising = false;
  popup.sinking = true;
}

bool SinkTick(StatusPopupModel& popup, int screen_height) {
  if (!popup.sinking) return false;
  popup.top += kStatusPopupStep;
  if (popup.top < screen_height) return false;
  popup = StatusPopupModel{};
  return true;
}

void HideStatusPopup(StatusPopupModel& popup) { popup.visible = false; }

void ClickStatusPopupFrame(StatusPopupModel& popup) {
  popup.marked = true;
  popup.rising = false;
  popup.sinking = true;
}

}  // namespace karvo
