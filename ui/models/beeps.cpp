/*
 * Plays the two beeps: each sets beep_played first, then returns without tones when the sound
 * option rules them out.
 */
#include "ui/models/beeps.h"

namespace karvo {

void WarningBeep(std::string_view sndmess, Beeper& beeper, bool& beep_played) {
  beep_played = true;
  if (sndmess != "0") return;
  beeper.Tone(800, 80);
  beeper.Tone(500, 80);
}

void DetectionBeep(std::string_view sndmess, Beeper& beeper, bool& beep_played) {
  beep_played = true;
  if (sndmess == "1") return;
  for (unsigned hertz = 1500; hertz <= 2000; hertz += 100) beeper.Tone(hertz, 20);
}

}  // namespace karvo
