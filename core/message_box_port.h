// The program's message box as the rest of the code sees it.
//
// Every message to the user goes through the program's own box (it types
// the text out and returns which button was pressed); the window that does
// this implements MessageBoxPort, and code that only needs to ask takes a
// MessageBoxPort& so tests can hand it a recording fake.
#pragma once

#include <cstdint>
#include <string>

namespace karvo {

// Result texts; callers compare the returned text with these.
inline constexpr char kMessageOk[] = "6";      // OK pressed
inline constexpr char kMessageCancel[] = "7";  // Cancel pressed
inline constexpr char kMessageClosed[] = "4";  // closed without a button

struct MessageBoxRequest {
  std::string text;
  bool cancel_visible = false;  // the "&Cancel" button besides "&OK"
  std::uintptr_t owner = 0;     // owner window (an HWND on Windows); 0 none
  bool typing = true;           // type the text out character by character
};

class MessageBoxPort {
 public:
  virtual ~MessageBoxPort() = default;

  // Shows the box modally and returns kMessageOk, kMessageCancel or
  // kMessageClosed.
  virtual std::string Show(const MessageBoxRequest& request) = 0;
  // A notice: the text with OK only, which asks nothing and is not waited
  // for where the box can show it so (the program's box queues notices
  // one at a time); by default shown as any other message.
  virtual void Notice(const std::string& text) { Show({text, false, 0, true}); }

  // The program's three call shapes. cancel_appearance 0 hides Cancel, any
  // other value shows it.
  std::string PesanNew(const std::string& text, int cancel_appearance) {
    return Show({text, cancel_appearance != 0, 0, true});
  }
  std::string Pesan(const std::string& text, std::uintptr_t owner, int cancel_appearance) {
    return Show({text, cancel_appearance != 0, owner, true});
  }
  // Without the typing: the whole text at once.
  std::string PesanNew2(const std::string& text, int cancel_appearance) {
    return Show({text, cancel_appearance != 0, 0, false});
  }
};

}  // namespace karvo
