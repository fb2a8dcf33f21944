// The notification-area icons: the shield's and the quarantine's (owned by
// the shield window) and the tray hosts' minimise icons.
//
// The records are the Unicode NOTIFYICONDATA in its first size (152 bytes
// in a 32-bit process), which every Windows from XP on takes, so a tip
// shows in any script; flags message, icon and tip; callback
// kTrayCallbackMessage. A tip longer than the record's 63 characters is
// cut there (never inside a character).
#pragma once

#include <windows.h>

#include <string>

namespace karvo::tray {

inline constexpr UINT kShieldIconId = 100;
inline constexpr UINT kQuarantineIconId = 101;

// Adds, changes or removes one icon; true when the shell took the request.
bool AddIcon(HWND owner, UINT id, HICON icon, const std::string& tip);
bool ModifyIcon(HWND owner, UINT id, HICON icon, const std::string& tip);
bool RemoveIcon(HWND owner, UINT id);

// The shield's icon: hides the shield window and the main window (loading
// them when they are not loaded yet, the shield first) and adds the icon
// with the tip "Real Time Scanning - KARVO Guard". An icon already present
// is only refreshed.
bool AddShieldIcon();
bool RemoveShieldIcon();

// The quarantine's icon: hides the quarantine window and adds the icon
// "Quarantine - KARVO Guard" (owner: the shield window).
bool AddQuarantineIcon(HWND quarantine_window);
bool RemoveQuarantineIcon();

// After Explorer restarts ("TaskbarCreated") the icons are added again.
UINT TaskbarCreatedMessage();
void AddAgainAfterTaskbarRestart();

// Removes every icon the program added (before the process ends, so no
// dead icon stays in the notification area).
void RemoveAllIcons();

// What the shield window does with its icon's mouse message: shows the
// animated popup (once the shield has loaded), opens the main window on a
// left double click, and returns true when the shield's menu is to be
// shown (right button released).
bool HandleShieldTrayMessage(UINT mouse_message);

}  // namespace karvo::tray
