// The PC speaker as a Beeper (Beep; it blocks for each tone on Windows).
#pragma once

#include "ui/models/beeps.h"

namespace karvo::ui {

class Speaker final : public Beeper {
 public:
  void Tone(unsigned hertz, unsigned milliseconds) override;
};

}  // namespace karvo::ui
