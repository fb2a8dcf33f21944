// FrmSysTray: the hidden tray host that "MIN" creates. Each host adds its
// own minimise icon (through the add gate), flashes it every second, opens
// the main window on a left double click and shows its menu on a right
// click. Hosts live until the main window unloads.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "shell/models/tray_model.h"

namespace karvo::sys_tray {

inline constexpr char kClassName[] = "FrmSysTray";
inline constexpr int kMenuOpen = 401;
inline constexpr int kMenuAbout = 402;
inline constexpr int kMenuExit = 403;
inline constexpr int kMenuHide = 404;

// The add gate shared by the hosts.
TrayGate& Gate();

// The main window's "MIN": hides the main window and creates a new host,
// which adds its icon. Returns the host's window.
HWND MinimizeToTray();

// The served window unloads: every host removes its icon and unloads.
void ServedWindowUnloaded();

size_t HostCount();
// The last tray event a host raised ("LBUTTONDBLCLK", "OTHER....: 600").
std::string LastEvent(HWND host);

}  // namespace karvo::sys_tray
