// What the taskbar of the test display shows. Wine's taskbar (its
// explorer's "Shell_TrayWnd", drawn once a notification icon is there)
// holds a button for each window it gives an entry: a visible top-level
// window without an owner, a tool window included (Windows leaves tool
// windows out). An owned window gets none on either.
#pragma once

#include <windows.h>

namespace karvo::test {

// A notification icon of a hidden window of this process, while it lives:
// Wine draws its taskbar then.
class TaskbarShown {
 public:
  TaskbarShown();
  ~TaskbarShown();
  TaskbarShown(const TaskbarShown&) = delete;
  TaskbarShown& operator=(const TaskbarShown&) = delete;
  bool Shown() const { return added_; }

 private:
  HWND window_ = nullptr;
  bool added_ = false;
};

// The taskbar's visible buttons (its Start button among them); -1 when no
// taskbar is shown.
int VisibleTaskbarButtons();

// Owned and without WS_EX_APPWINDOW: no taskbar button on Windows or Wine.
bool KeptOffTheTaskbar(HWND window);

}  // namespace karvo::test
