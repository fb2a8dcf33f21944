// The program's one message loop. There is one user-interface thread and
// no worker thread: the program's main loop, every yield of a long walk
// (DoEvents) and the loop of every window that waits for the user (the
// message box) are this loop, so whichever of them runs, the timers fire,
// the windows answer and the loop's own work (the shield's directory
// monitor, the periodic sweep, the process watcher) goes on. Every handler
// may therefore run in the middle of another's work, and must be safe
// there.
//
// The loop's work comes from sources. One wait covers them all: the
// message queue, every handle a source gives (a change notification, a
// directory read's event) and the earliest time a source is due, so a
// program with nothing to do sleeps until something happens.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

namespace karvo::ui {

// Work the loop does besides dispatching messages.
struct LoopSource {
  // Adds the handles whose signal makes the source due (none: only its
  // time counts). A source answers none while it is busy, so a loop
  // running inside its own service waits for messages only.
  std::function<void(std::vector<HANDLE>& handles)> handles;
  // Milliseconds until the source is due by time: 0 now, INFINITE only by
  // a signal.
  std::function<DWORD()> due_in_ms;
  // The source's work: a handle of it was signalled, or its time came.
  std::function<void()> service;
};

// Adds a source for the rest of the program's life, or until it is
// removed; returns its number (never 0).
int AddLoopSource(LoopSource source);
void RemoveLoopSource(int id);

// Looks at a message before it is dispatched; true when it was handled
// (it is then not dispatched).
using MessageFilter = std::function<bool(const MSG& msg)>;

// One pass of the loop: with `wait`, waits until a message comes or a
// source is due; lets the sources that are due work (from a yield, at most
// every kYieldServiceMs, so a long walk that yields per item is not slowed
// by busy sources); dispatches every message queued. False when the
// program's quit request came: it is posted again, for the outermost loop
// to end on, unless `quit_code` takes it (the outermost loop).
inline constexpr DWORD kYieldServiceMs = 50;
bool PumpMessages(bool wait, const MessageFilter& filter = {}, int* quit_code = nullptr);

// The loop of a window that waits for the user: passes until `done` says
// so. False when the quit request came first (posted again).
bool RunUntil(const std::function<bool()>& done, const MessageFilter& filter = {});

}  // namespace karvo::ui
