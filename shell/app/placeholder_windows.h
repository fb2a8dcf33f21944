// A stand-in for the shield window FrmTest, used until that window is
// installed (ModMain::InstallShieldWindow). It owns the shield's tray icon,
// answers its mouse messages and shows the shield menu, and does nothing
// more: the protection itself is the shield work's.
#pragma once

#include <windows.h>

#include <memory>

#include "shell/app/shell_ports.h"

namespace karvo {

inline constexpr char kShieldWindowStandInClass[] = "KARVO_FrmTest_StandIn";
// Shield menu items.
inline constexpr int kShieldMenuShowScan = 611;
inline constexpr int kShieldMenuAbout = 612;
inline constexpr int kShieldMenuHide = 613;
inline constexpr int kShieldMenuExit = 614;

std::unique_ptr<ShieldWindowPort> MakeShieldWindowStandIn();

}  // namespace karvo
