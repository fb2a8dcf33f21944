// The hidden window that owns a popup so that the popup gets no taskbar
// button. Windows gives a button to a visible top-level window that has no
// owner and is no tool window; Wine's taskbar gives one to a tool window
// too. An owned window gets none on either, whatever its own styles, and
// keeps its look. The owner is never shown; it is made at its first use.
#pragma once

#include <windows.h>

#include "ui/window.h"

namespace karvo::ui {

class PopupOwner : public Window {
 public:
  PopupOwner() = default;
  ~PopupOwner() { Destroy(); }

  // The owner's window, made when asked for the first time (null when it
  // cannot be made: the popup is then made without an owner).
  HWND Get();

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) { return Default(msg, wp, lp); }
};

}  // namespace karvo::ui
