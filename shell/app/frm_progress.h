// FrmProgress: the small animated popup in the work area's bottom-right
// corner. Shown once when the splash closes and whenever the mouse moves
// over the shield's icon. Its left picture opens the main window; its right
// picture stops the animation and hides it.
#pragma once

#include <windows.h>

namespace karvo::frm_progress {

inline constexpr char kClassName[] = "FrmProgress";
inline constexpr int kWidthTwips = 3120;
inline constexpr int kHeightTwips = 1095;

// Shows the popup with its animation playing (restarted from one frame
// back when `restart`); loads it first when needed.
void Show(bool restart);
void Hide();
HWND Handle();
bool Playing();

}  // namespace karvo::frm_progress
