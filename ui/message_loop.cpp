#include "ui/message_loop.h"

#include <algorithm>
#include <utility>

namespace karvo::ui {
namespace {

struct Entry {
  int id = 0;
  LoopSource source;
};

struct LoopState {
  std::vector<Entry> sources;
  int next_id = 1;
  DWORD last_yield_service = 0;
};

// The one loop of the one user-interface thread: a process-wide setting,
// its sources added at start-up.
LoopState& State() {
  static LoopState state;
  return state;
}

// What one wait looks at: every source's handles (each handle's owner
// beside it) and the earliest time one is due.
struct WaitList {
  std::vector<HANDLE> handles;
  std::vector<int> owners;
  DWORD timeout = INFINITE;
};

WaitList Gather() {
  WaitList list;
  std::vector<HANDLE> handles;
  for (const Entry& entry : State().sources) {
    handles.clear();
    if (entry.source.handles) entry.source.handles(handles);
    for (HANDLE h : handles) {
      // One wait takes MAXIMUM_WAIT_OBJECTS less one (the message queue).
      if (!h || list.handles.size() + 1 >= MAXIMUM_WAIT_OBJECTS) continue;
      list.handles.push_back(h);
      list.owners.push_back(entry.id);
    }
    if (entry.source.due_in_ms) list.timeout = std::min(list.timeout, entry.source.due_in_ms());
  }
  return list;
}

// Runs the sources named, and those whose time came; each looked up afresh
// (a service may add or remove sources).
void Serve(std::vector<int> signalled) {
  std::vector<int> due = std::move(signalled);
  for (const Entry& entry : State().sources) {
    if (entry.source.due_in_ms && entry.source.due_in_ms() == 0) due.push_back(entry.id);
  }
  std::sort(due.begin(), due.end());
  due.erase(std::unique(due.begin(), due.end()), due.end());
  for (int id : due) {
    auto it = std::find_if(State().sources.begin(), State().sources.end(),
                           [id](const Entry& e) { return e.id == id; });
    if (it == State().sources.end() || !it->source.service) continue;
    // A copy: the service may change the sources.
    const std::function<void()> service = it->source.service;
    service();
  }
}

// The sources whose handles are signalled now.
std::vector<int> SignalledNow(const WaitList& list) {
  std::vector<int> signalled;
  for (size_t i = 0; i < list.handles.size(); ++i) {
    if (WaitForSingleObject(list.handles[i], 0) == WAIT_OBJECT_0)
      signalled.push_back(list.owners[i]);
  }
  return signalled;
}

}  // namespace

int AddLoopSource(LoopSource source) {
  LoopState& state = State();
  const int id = state.next_id++;
  state.sources.push_back({id, std::move(source)});
  return id;
}

void RemoveLoopSource(int id) {
  std::erase_if(State().sources, [id](const Entry& e) { return e.id == id; });
}

bool PumpMessages(bool wait, const MessageFilter& filter, int* quit_code) {
  if (wait) {
    const WaitList list = Gather();
    const DWORD result = MsgWaitForMultipleObjects(static_cast<DWORD>(list.handles.size()),
                                                   list.handles.empty() ? nullptr
                                                                        : list.handles.data(),
                                                   FALSE, list.timeout, QS_ALLINPUT);
    std::vector<int> signalled;
    if (result < WAIT_OBJECT_0 + list.handles.size()) {
      // The first one set; any other set at once is seen as well.
      signalled = SignalledNow(list);
    }
    Serve(std::move(signalled));
  } else if (!State().sources.empty() &&
             GetTickCount() - State().last_yield_service >= kYieldServiceMs) {
    // A yield asks the sources only now and then: walks yield once per item.
    State().last_yield_service = GetTickCount();
    Serve(SignalledNow(Gather()));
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
