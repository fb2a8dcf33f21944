#include "ui/message_loop.h"

#include <utility>

namespace karvo::ui {
namespace {

struct LoopState {
  LoopWork work;
  DWORD last_yield_service = 0;
};

// The one loop of the one user-interface thread: a process-wide setting,
// made once at start-up.
LoopState& State() {
  static LoopState state;
  return state;
}

LoopWork& Work() { return State().work; }

HANDLE WaitHandle() { return Work().wait_handle ? Work().wait_handle() : nullptr; }
DWORD TimeoutMs() { return Work().timeout_ms ? Work().timeout_ms() : INFINITE; }

}  // namespace

void SetLoopWork(LoopWork work) { Work() = std::move(work); }

bool PumpMessages(bool wait, const MessageFilter& filter, int* quit_code) {
  bool due = false;
  if (wait) {
    HANDLE event = WaitHandle();
    const DWORD result = MsgWaitForMultipleObjects(event ? 1 : 0, event ? &event : nullptr, FALSE,
                                                   TimeoutMs(), QS_ALLINPUT);
    due = (event && result == WAIT_OBJECT_0) || result == WAIT_TIMEOUT;
  } else if (Work().service && GetTickCount() - State().last_yield_service >= kYieldServiceMs) {
    // A yield asks the work only now and then: walks yield once per item.
    State().last_yield_service = GetTickCount();
    HANDLE event = WaitHandle();
    due = TimeoutMs() == 0 || (event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0);
  }
  if (due && Work().service) {
    // A copy: the service may replace the work.
    const std::function<void()> service = Work().service;
    service();
  }
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      if (quit_code) {
        *quit_code = static_cast<int>(msg.wParam);
      } else {
        PostQuitMessage(static_cast<int>(msg.wParam));
      }
      return false;
    }
    if (filter && filter(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

bool RunUntil(const std::function<bool()>& done, const MessageFilter& filter) {
  while (!done()) {
    if (!PumpMessages(true, filter)) return false;
  }
  return true;
}

}  // namespace karvo::ui
