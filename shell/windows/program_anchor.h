// The program's hidden anchor window (class "KARVO_AV_Program"): it adds
// the notification icons again after Explorer restarts ("TaskbarCreated")
// names the program's windows (window properties "MainWindow" and
// "ShieldWindow") for whoever looks for them, takes a close request
// (WM_CLOSE) from outside, as the uninstaller and the installer's upgrade
// send it, as a request to end the program cleanly, and answers the
// registered message "KARVO_AV_SweepCount" with the number of periodic
// sweeps run (wParam 0) or the microseconds spent in one of their steps
// (wParam 1 to 15).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "ui/window.h"

namespace karvo {

class ProgramAnchor : public ui::Window {
 public:
  static constexpr char kClassName[] = "KARVO_AV_Program";
  static constexpr wchar_t kSweepCountMessage[] = L"KARVO_AV_SweepCount";

  ~ProgramAnchor() { Destroy(); }

  bool Create();
  // Names the windows on the anchor (a null window is left unnamed).
  void NameWindows(HWND main_window, HWND shield_window);
  // What a close request runs (the EXIT button's end of program); without
  // one the request is ignored and the program goes on.
  void OnCloseRequest(std::function<void()> end) { end_ = std::move(end); }
  // What "TaskbarCreated" runs (the icons added again).
  void OnTaskbarCreated(std::function<void()> added_again) { taskbar_created_ = std::move(added_again); }
  // The answer to "KARVO_AV_SweepCount" for its wParam.
  void OnSweepCount(std::function<uint64_t(WPARAM)> count) { sweep_count_ = std::move(count); }

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);

 private:
  std::function<void()> end_;
  std::function<void()> taskbar_created_;
  std::function<uint64_t(WPARAM)> sweep_count_;
};

}  // namespace karvo
