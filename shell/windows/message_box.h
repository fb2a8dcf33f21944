// FrmPesanBox: the program's own message box. It types the message out
// character by character, holds the whole text a moment, starts over, and
// returns which button closed it: "6" OK, "7" Cancel, "4" closed otherwise.
//
// Every box is modal: the windows of the program are disabled while it is
// open, but its loop dispatches every message, so the program's timers
// keep running. Boxes may nest (a box opened from a timer while another is
// open); each has its own window and state.
#pragma once

#include <windows.h>

#include <string>

#include "core/message_box_port.h"

namespace karvo {

class FrmPesanBox : public MessageBoxPort {
 public:
  // Window class and control identifiers (tests drive the box by them).
  static constexpr char kClassName[] = "FrmPesanBox";
  static constexpr int kLabelId = 100;
  static constexpr int kOkId = IDOK;
  static constexpr int kCancelId = IDCANCEL;

  std::string Show(const MessageBoxRequest& request) override;
};

}  // namespace karvo
