// The notification-area icons and the tray host FrmSysTray, without the
// windows: tips, callback numbers, event names, the menu and the add gate.
#pragma once

#include <string>

namespace karvo {

// The icons' callback message: the mouse-move message, whose low word of
// lParam carries the real mouse message number (512 to 521).
inline constexpr unsigned kTrayCallbackMessage = 512;
inline constexpr unsigned kTrayMouseMove = 512;
inline constexpr unsigned kTrayLeftDoubleClick = 515;
inline constexpr unsigned kTrayRightDown = 516;
inline constexpr unsigned kTrayRightUp = 517;
inline constexpr unsigned kTrayRightDoubleClick = 518;

inline constexpr char kShieldIconTip[] = "Real Time Scanning - KARVO Guard";
inline constexpr char kQuarantineIconTip[] = "Quarantine - KARVO Guard";
inline constexpr unsigned kMinimiseIconId = 1;
inline constexpr unsigned kTrayFlashIntervalMs = 1000;

// The program's executable name as the tray host shows it (no extension).
inline constexpr char kExecutableName[] = "KARVO_AV";

// The name of the tray event raised for a mouse message: "MOUSEMOVE" ...
// "MBUTTONDBLCLK" for 512 to 521, "OTHER....: " and the number otherwise.
std::string TrayEventName(unsigned message);

// The tray host's menu.
inline constexpr char kTrayMenuOpen[] = "Open KARVO Anti Virus";
inline constexpr char kTrayMenuExit[] = "&Exit";
inline constexpr char kTrayMenuHide[] = "&Hide";
// "&About" is captioned "About " followed by the executable name.
std::string TrayMenuAboutCaption(const std::string& executable_name);

// What a tray host does on a mouse message, besides raising its event.
enum class TrayHostAction { kNone, kRestoreServedWindow, kShowMenu };
TrayHostAction TrayHostActionFor(unsigned message);

// What the shield window does on its icon's mouse message, besides showing
// the animated popup (every message, once the shield has loaded).
enum class ShieldTrayAction { kNone, kShowMainWindow, kShowMenu };
ShieldTrayAction ShieldTrayActionFor(unsigned message);

// The minimise icon's add gate: "MIN" sets it, the host's load adds the
// icon only while its tray flag and the gate are both set, and clears the
// gate.
struct TrayGate {
  bool open = false;
};

struct TrayHostModel {
  bool tray_flag = false;
  bool icon_added = false;
  int picture = 0;  // which of the host's two icon pictures shows
  std::string tip = kExecutableName;
  std::string last_event;

  // The load: sets the tray flag and adds the icon through the gate.
  // Returns true when the icon is to be added.
  bool Load(TrayGate& gate);
  // The flash timer: the other picture.
  void Flash() { picture = 1 - picture; }
  // A mouse message: the event name is kept; returns the action.
  TrayHostAction Mouse(unsigned message);
};

}  // namespace karvo
