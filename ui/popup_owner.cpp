/*
 * Creates the hidden tool window on the first Get and returns it from then on; a failed Create
 * gives null.
 */
#include "ui/popup_owner.h"

namespace karvo::ui {

HWND PopupOwner::Get() {
  if (hwnd()) return hwnd();
  const WindowClass cls = ClassOf<PopupOwner>("KARVO_PopupOwner", nullptr, nullptr);
  Create(cls, {.caption = "", .style = WS_POPUP, .ex_style = WS_EX_TOOLWINDOW});
  return hwnd();
}

}  // namespace karvo::ui
