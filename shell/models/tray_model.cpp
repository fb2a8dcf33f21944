#include "shell/models/tray_model.h"

namespace karvo {

std::string TrayEventName(unsigned message) {
  static const char* const kNames[] = {
      "MOUSEMOVE",   "LBUTTONDOWN", "LBUTTONUP",     "LBUTTONDBLCLK", "RBUTTONDOWN",
      "RBUTTONUP",   "RBUTTONDBLCLK", "MBUTTONDOWN", "MBUTTONUP",     "MBUTTONDBLCLK"};
  if (message >= 512 && message <= 521) return kNames[message - 512];
  return "OTHER....: " + std::to_string(message);
}

std::string TrayMenuAboutCaption(const std::string& executable_name) {
  return "About " + executable_name;
}

TrayHostAction TrayHostActionFor(unsigned message) {
  if (message == kTrayLeftDoubleClick) return TrayHostAction::kRestoreServedWindow;
  if (message == kTrayRightUp) return TrayHostAction::kShowMenu;
  return TrayHostAction::kNone;
}

ShieldTrayAction ShieldTrayActionFor(unsigned message) {
  if (message == kTrayLeftDoubleClick) return ShieldTrayAction::kShowMainWindow;
  // The menu opens once per right click, on the release: opening it on the
  // press as well would show it a second time when the release follows.
  if (message == kTrayRightUp) return ShieldTrayAction::kShowMenu;
  return ShieldTrayAction::kNone;
}

bool TrayHostModel::Load(TrayGate& gate) {
  tray_flag = true;
  const bool add = tray_flag && gate.open;
  gate.open = false;
  icon_added = icon_added || add;
  return add;
}

TrayHostAction TrayHostModel::Mouse(unsigned message) {
  last_event = TrayEventName(message);
  const TrayHostAction action = TrayHostActionFor(message);
  if (action == TrayHostAction::kRestoreServedWindow) tray_flag = false;
  return action;
}

}  // namespace karvo
