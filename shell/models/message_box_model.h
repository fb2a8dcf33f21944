// The message box FrmPesanBox without its window: the layout numbers (in
// twips, as the window's design is given) and the typing effect.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/message_box_port.h"

namespace karvo {

inline constexpr char kMessageBoxInitialCaption[] = "Pesan dari Sistem";
inline constexpr char kMessageBoxOkCaption[] = "&OK";
inline constexpr char kMessageBoxCancelCaption[] = "&Cancel";

// Design of the box, in twips (15 twips make a pixel at 96 dpi).
inline constexpr int kMessageBoxDesignWidth = 9000;
inline constexpr int kMessageBoxHeight = 765;
inline constexpr int kMessageBoxTwipsPerChar = 225;
inline constexpr int kMessageBoxLabelExtra = 675;
inline constexpr int kMessageBoxButtonGap = 15;
inline constexpr int kMessageBoxButtonWidth = 1035;
inline constexpr int kMessageBoxButtonHeight = 300;
inline constexpr int kMessageBoxButtonTop = 375;
inline constexpr int kMessageBoxLabelTop = 45;
inline constexpr int kMessageBoxLabelHeight = 300;
inline constexpr int kMessageBoxMargin = 120;
// Narrowest box: OK centred with Cancel beside it, inside the margins, so a
// short message never pushes Cancel off the box.
inline constexpr int kMessageBoxMinWidth =
    kMessageBoxButtonWidth + 2 * (kMessageBoxButtonGap + kMessageBoxButtonWidth + kMessageBoxMargin);

// The typing timer: 40 ms per character; the full text then stays for a
// pause before the typing starts over.
inline constexpr unsigned kTypingIntervalMs = 40;
inline constexpr unsigned kTypingPauseMs = 1000;

struct MessageBoxLayout {
  int box_width = kMessageBoxDesignWidth;
  int box_height = kMessageBoxHeight;
  int label_left = 0;  // may be negative: the label is wider than the box
  int label_width = 0;
  int ok_left = 0;
  int cancel_left = 0;
  bool cancel_visible = false;
};

// The characters of a UTF-8 text (code points: a name in any script counts
// one per letter, not per byte).
size_t CharacterCount(std::string_view text);

// The label is 225 twips per character of the message plus 675 wide, the
// box two thirds of that (at least kMessageBoxMinWidth, at most
// `max_box_width` when that is above 0), the label centred on the box, OK
// centred and Cancel 15 twips to its right.
MessageBoxLayout LayoutMessageBox(size_t message_length, bool cancel_visible,
                                  int max_box_width = 0);

// The typing effect: the text is the message with a space added at each
// end; each tick shows its first `shown` characters and counts on, from 0
// again after the whole text. The message is UTF-8 and is typed a
// character at a time, never cut inside one.
class MessageTyping {
 public:
  explicit MessageTyping(const std::string& message = {});

  struct Tick {
    std::string label;   // what the label shows after the tick
    bool pause = false;  // the label holds the whole text: hold it a moment
  };
  Tick Step();

  const std::string& text() const { return text_; }
  size_t shown() const { return shown_; }

 private:
  std::string text_;
  std::vector<size_t> ends_;  // where each character of the text ends
  size_t shown_ = 0;
};

// The box's state between its buttons and its caller.
struct MessageBoxModel {
  std::string result = kMessageClosed;  // "4" until a button is pressed
  bool cancel_visible = false;
  bool typing_on = false;
  MessageTyping typing;

  void PressOk() {
    result = kMessageOk;
    typing_on = false;
  }
  void PressCancel() {
    result = kMessageCancel;
    typing_on = false;
  }
};

}  // namespace karvo
