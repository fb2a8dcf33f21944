// A signal that the foreground window changed (in any process), for the
// one message loop's wait: a watcher of the foreground window looks only
// after it changed instead of on every tick. The system delivers the change
// to this thread's message queue (an out-of-context window event), so it
// comes while the loop pumps; the event it sets is what the wait covers.
#pragma once

#include <windows.h>

#include "winapi/unique_handle.h"

namespace karvo::ui {

class ForegroundSignal {
 public:
  ForegroundSignal();
  ~ForegroundSignal();
  ForegroundSignal(const ForegroundSignal&) = delete;
  ForegroundSignal& operator=(const ForegroundSignal&) = delete;

  // False when the system gave no hook: the caller then looks every time.
  bool Armed() const { return hook_ != nullptr; }
  // The event the wait covers (null while not armed).
  HANDLE Handle() const { return Armed() ? event_.Get() : nullptr; }
  // True once after each change, and every time while not armed.
  bool Changed();

 private:
  static void CALLBACK OnEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object,
                               LONG child, DWORD thread, DWORD time);
  HWINEVENTHOOK hook_ = nullptr;
  win::UniqueHandle event_;
};

}  // namespace karvo::ui
