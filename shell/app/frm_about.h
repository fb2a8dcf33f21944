// The About window ("About KARVO"): the product, its makers and their
// addresses, a small animation and "Close".
#pragma once

#include <windows.h>

namespace karvo::frm_about {

inline constexpr char kClassName[] = "FrmAbout";
inline constexpr char kCaption[] = "About KARVO";
inline constexpr char kWebSite[] = "http://www.karvo.example/";
inline constexpr int kWebSiteId = 301;
inline constexpr int kCloseId = 302;

// Starts the animation and shows the window, centred on the screen.
void Show();
// "Close": stops the animation and hides the window.
void Hide();
HWND Handle();

}  // namespace karvo::frm_about
