// FrmPesanBox: the program's own message box. It types the message out
// character by character, holds the whole text a moment, starts over, and
// returns which button closed it: "6" OK, "7" Cancel, "4" closed otherwise.
//
// A box that asks is modal: the windows of the program are disabled while
// it is open, but it runs the program's one message loop, so the timers and
// the shield keep running. Boxes may nest (a box opened from a timer while
// another is open); each has its own window and state. A notice (Notice,
// the port's Notice) asks nothing and holds no one: it is shown and its caller
// goes on at once; notices come one box at a time, the next when the one
// shown is closed, and a text already waiting is not queued twice.
#pragma once

#include <windows.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/message_box_port.h"
#include "ui/popup_owner.h"

namespace karvo {

class FrmPesanBox : public MessageBoxPort {
 public:
  // Window class and control identifiers (tests drive the box by them).
  static constexpr char kClassName[] = "FrmPesanBox";
  static constexpr int kLabelId = 100;
  static constexpr int kOkId = IDOK;
  static constexpr int kCancelId = IDCANCEL;

  FrmPesanBox();
  ~FrmPesanBox();

  std::string Show(const MessageBoxRequest& request) override;
  // The text in a box with OK only, without waiting for it.
  void Notice(const std::string& text) override;

  class BoxWindow;

 private:
  void ShowNextNotice();

  // Owns every box that has no owner of its own: a box gets no taskbar
  // button (and outlives none of them).
  ui::PopupOwner owner_;
  std::unique_ptr<BoxWindow> notice_;
  std::string notice_text_;
  std::deque<std::string> waiting_notices_;
  std::vector<std::unique_ptr<BoxWindow>> retired_;
};

}  // namespace karvo
