/*
 * Applies the switch's start and stop to the shared ShieldModel and decides from the caption which
 * one a click means; no window or timer is touched.
 */
#include "shield/models/shield_model.h"

namespace karvo {

bool SwitchStarts(const ShieldModel& shield) {
  return shield.switch_caption == kStartRtpCaption;
}

void StartShield(ShieldModel& shield) {
  shield.last_threat.clear();
  shield.switch_caption = std::string(kStopRtpCaption);
  shield.state_color = kShieldBlue;
  shield.rtp_continue = true;
  shield.state_text = std::string(kShieldActiveText);
  shield.process_watch_on = true;
}

// Unlike ResetShieldCounters, this leaves process_watch_on as it was and keeps found, moved and
// quarantined.
void StopShield(ShieldModel& shield) {
  shield.switch_caption = std::string(kStartRtpCaption);
  shield.state_color = kShieldRed;
  shield.rtp_continue = false;
  shield.state_text = std::string(kShieldInactiveText);
  shield.last_threat.clear();
  shield.scanned = 0;
  shield.processes = 0;
}

void ResetShieldCounters(ShieldModel& shield) {
  shield.found = 0;
  shield.moved = 0;
  shield.quarantined = 0;
  shield.scanned = 0;
  shield.deleted_files = 0;
  shield.process_watch_on = false;
}

}  // namespace karvo
