// The program's one message loop. There is one user-interface thread and
// no worker thread: the program's main loop, every yield of a long walk
// (DoEvents) and the loop of every window that waits for the user (the
// message box) are this loop, so whichever of them runs, the timers fire,
// the windows answer and the loop's own work (the shield's directory
// monitor) goes on. Every handler may therefore run in the middle of
// another's work, and must be safe there.
#pragma once

#include <windows.h>

#include <functional>

namespace karvo::ui {

// Work the loop does besides dispatching messages: wait on `wait_handle`
// (none: nothing to wait on) for at most `timeout_ms` (INFINITE: only the
// event counts), and call `service` when the event is set or the time is
// up. The work answers a null handle and INFINITE while it is busy, so a
// loop running inside its own service waits for messages only.
struct LoopWork {
  std::function<HANDLE()> wait_handle;
  std::function<DWORD()> timeout_ms;
  std::function<void()> service;
};

// The loop's work for the rest of the program's life (the program sets its
// directory monitor once at start-up); an empty LoopWork removes it.
void SetLoopWork(LoopWork work);

// Looks at a message before it is dispatched; true when it was handled
// (it is then not dispatched).
using MessageFilter = std::function<bool(const MSG& msg)>;

// One pass of the loop: with `wait`, waits until a message or the work is
// due; lets the work run when it is due (from a yield, at most every
// kYieldServiceMs, so a long walk that yields per item is not slowed by a
// busy monitor); dispatches every message queued. False when the program's
// quit request came: it is posted again, for the outermost loop to end on,
// unless `quit_code` takes it (the outermost loop).
inline constexpr DWORD kYieldServiceMs = 50;
bool PumpMessages(bool wait, const MessageFilter& filter = {}, int* quit_code = nullptr);

// The loop of a window that waits for the user: passes until `done` says
// so. False when the quit request came first (posted again).
bool RunUntil(const std::function<bool()>& done, const MessageFilter& filter = {});

}  // namespace karvo::ui
