#include "ui/foreground_signal.h"

#include <algorithm>
#include <vector>

namespace karvo::ui {
namespace {

// The window-event callback carries no context: the signals of the one
// user-interface thread are found here (a process-wide list, as the loop's
// own sources are).
std::vector<ForegroundSignal*>& Signals() {
  static std::vector<ForegroundSignal*> signals;
  return signals;
}

}  // namespace

ForegroundSignal::ForegroundSignal() : event_(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {
  if (!event_) return;
  hook_ = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                          &ForegroundSignal::OnEvent, 0, 0, WINEVENT_OUTOFCONTEXT);
  if (hook_) Signals().push_back(this);
}

ForegroundSignal::~ForegroundSignal() {
  if (!hook_) return;
  UnhookWinEvent(hook_);
  std::erase(Signals(), this);
}

bool ForegroundSignal::Changed() {
  if (!Armed()) return true;
  if (WaitForSingleObject(event_.Get(), 0) != WAIT_OBJECT_0) return false;
  ResetEvent(event_.Get());
  return true;
}

void CALLBACK ForegroundSignal::OnEvent(HWINEVENTHOOK hook, DWORD, HWND, LONG, LONG, DWORD,
                                        DWORD) {
  for (ForegroundSignal* signal : Signals())
    if (signal->hook_ == hook) SetEvent(signal->event_.Get());
}

}  // namespace karvo::ui
