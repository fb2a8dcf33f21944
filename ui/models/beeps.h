// The program's beeps: the warning beep of the shield and the heuristics,
// and the detection beep of the result lists. Both set the process-wide
// BeepPlayed flag, whatever the sound option says; the tones go to a
// Beeper (the speaker on Windows, a recorder in tests).
#pragma once

#include <string_view>

namespace karvo {

class Beeper {
 public:
  virtual ~Beeper() = default;
  virtual void Tone(unsigned hertz, unsigned milliseconds) = 0;
};

// WarningBeep: sets `beep_played`; only when the option sndmess is "0"
// ("Turn Off Warning Sound" unticked), 800 Hz then 500 Hz, 80 ms each.
void WarningBeep(std::string_view sndmess, Beeper& beeper, bool& beep_played);

// The detection beep: sets `beep_played`; unless sndmess is "1", six 20 ms
// tones rising from 1500 to 2000 Hz.
void DetectionBeep(std::string_view sndmess, Beeper& beeper, bool& beep_played);

}  // namespace karvo
