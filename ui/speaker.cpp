/*
 * Each tone goes straight to the Win32 Beep call.
 */
#include "ui/speaker.h"

#include <windows.h>

namespace karvo::ui {

void Speaker::Tone(unsigned hertz, unsigned milliseconds) { Beep(hertz, milliseconds); }

}  // namespace karvo::ui
