// The program's hidden anchor window (class "KARVO_AV_Program"): it adds
// the notification icons again after Explorer restarts ("TaskbarCreated")
// names the program's windows (window properties "MainWindow" and
// "ShieldWindow") for whoever looks for them, and takes a close request
// (WM_CLOSE) from outside, as the uninstaller and the installer's upgrade
// send it, as a request to end the program cleanly.
#pragma once

#include <windows.h>

#include <functional>

#include "ui/window.h"

namespace karvo {

class ProgramAnchor : public ui::Window {
 public:
  static constexpr char kClassName[] = "KARVO_AV_Program";

  ~ProgramAnchor() { Destroy(); }

  bool Create();
  // Names the windows on the anchor (a null window is left unnamed).
  void NameWindows(HWND main_window, HWND shield_window);
  // What a close request runs (the EXIT button's end of program); without
  // one the request is ignored and the program goes on.
  void OnCloseRequest(std::function<void()> end) { end_ = std::move(end); }

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);

 private:
  std::function<void()> end_;
};

}  // namespace karvo
